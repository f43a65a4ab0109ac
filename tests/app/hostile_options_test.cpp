// Command lines built from the program's option words with junk, missing,
// huge and negative values, run through the real program with -quit on a
// private Xvfb. Each either ends with one clear line and status 2, or runs
// its frame soundly and ends with status 0; none crashes, hangs or grows
// past a bound. The cases of one option run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/xvfb.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long peak_bound_kb = 256 * 1024;  // shadow memory and quarantine
#else
constexpr long peak_bound_kb = 64 * 1024;
#endif

const std::string huge = "99999999999999999999";
const std::string minus_huge = "-99999999999999999999";
const std::string long_name(5000, 'n');

struct Case {
    std::vector<std::string> args;
    int status;        // 0: runs its frame; 2: refused
    std::string err;   // all of standard error
    bool long_pause = false;  // a -wait too long to sit out: ended by SIGINT
};

Case runs(std::vector<std::string> args, std::string err = "") { return {std::move(args), 0, std::move(err)}; }
Case refused(std::vector<std::string> args, const std::string& line) {
    return {std::move(args), 2, "xprismoire: " + line + "\n"};
}
Case pauses(std::vector<std::string> args) { return {std::move(args), 0, "", true}; }
// Runs, saying once that the animation file of that name was not found
// as given nor in the data directory (an absolute name: as given only).
Case finds_no_file(std::vector<std::string> args, const std::string& name) {
    std::string dir = XPRISMOIRE_DATA_DIR;
    if (dir.back() != '/') dir += '/';
    std::string tried = name.empty() ? dir : name.front() == '/' ? name : name + ", " + dir + name;
    return runs(std::move(args), "xprismoire: no animation file found (tried: " + tried + ")\n");
}

struct OptionCases {
    const char* option;
    std::vector<Case> cases;
};

// The refusal of a value: the option and the value as given (a long one cut
// short, an empty one as ""), or that none was given, and the rule.
std::string range(const std::string& option, const std::string& value, const char* rule) {
    std::string given = value.empty() ? "\"\"" : value.size() > 80 ? value.substr(0, 80) + "..." : value;
    return option + " " + given + ": the value must be " + rule;
}
std::string no_value(const std::string& option, const char* rule) {
    return option + " with no value: the value must be " + rule;
}

// A value at or near an end of an option's range (or a number with junk
// after it): the program runs with it, or refuses it with the range's rule.
struct EndValue {
    const char* value;
    bool runs;
};

// The table for an option with a range of whole numbers: what no range
// takes (junk, no value at all, past any number, a negative), then the
// values at its ends.
std::vector<Case> ranged_cases(const std::string& o, const char* rule, const std::vector<EndValue>& ends) {
    std::vector<Case> cases = {refused({o, "junk"}, range(o, "junk", rule)),
                               refused({o}, no_value(o, rule)),
                               refused({o, huge}, range(o, huge, rule)),
                               refused({o, minus_huge}, range(o, minus_huge, rule)),
                               refused({o, "-7"}, range(o, "-7", rule))};
    for (const EndValue& end : ends)
        cases.push_back(end.runs ? runs({o, end.value}) : refused({o, end.value}, range(o, end.value, rule)));
    return cases;
}

// The two element counts.
std::vector<Case> count_cases(const std::string& o) {
    return ranged_cases(o, "from 0 to 10000", {{"12abc", false}, {"0", true}, {"2147483647", false}});
}

// The two bounds of random draws.
std::vector<Case> bound_cases(const std::string& o) {
    return ranged_cases(o, "from 1 to 65536", {{"0", false}, {"65536", true}, {"65537", false}});
}

// A whole number past int is told int's range, not that it is no number.
const char* const int_range = "from -2147483648 to 2147483647";

// Values that any int will do for.
std::vector<Case> free_cases(const std::string& o) {
    const char* rule = "a whole number";
    return {refused({o, "junk"}, range(o, "junk", rule)), refused({o}, no_value(o, rule)),
            refused({o, huge}, range(o, huge, int_range)), refused({o, minus_huge}, range(o, minus_huge, int_range)),
            refused({o, "-2147483649"}, range(o, "-2147483649", int_range)),
            refused({o, "2147483648"}, range(o, "2147483648", int_range)),
            refused({o, "9223372036854775808"}, range(o, "9223372036854775808", int_range)),
            runs({o, "-7"}), runs({o, "0"}), runs({o, "-2147483648"})};
}

std::string fix_rule(const std::string& value) {
    return "-animation-fix " + value +
           ": must be -1 (a random animation) or an animation index from 0 to 1";
}

std::string window_rule(const std::string& value, const char* why = "expected a decimal or 0x hexadecimal window id") {
    return "window id \"" + value + "\": " + why;
}
const char* const no_window = "0 is no window; expected a window id from 1 to 0x1fffffff";
const char* const past_ids = "too large for an X id; expected a window id from 1 to 0x1fffffff";

const char* const compose_words = "server, client, ring or auto";
const char* const seed_rule = "from 0 to 4294967295";

// The toolkit's geometry, from the command line or its resource: a width
// or height the shell cannot keep is refused as the program's values are.
std::vector<Case> geometry_cases() {
    auto rule = [](const std::string& given) { return given + ": the width and height must be from 1 to 65535"; };
    const std::string g = "-geometry";
    return {refused({g, "0x0"}, rule("-geometry 0x0")),
            refused({g, "640x0+0+0"}, rule("-geometry 640x0+0+0")),
            refused({g, "65536x100"}, rule("-geometry 65536x100")),
            refused({g, "x-"}, rule("-geometry x-")),
            refused({"-geom", huge + "x1"}, rule("-geometry " + huge + "x1")),
            refused({"-xrm", "*geometry: 0x0"}, rule("resource geometry 0x0")),
            runs({"-xrm", "*geometry: 0x0", g, "320x200"}),
            runs({g, "1x1"}),
            runs({g, "65535x1+0+0"})};
}

// Filled in by the fixture: the animation file the -animation-fix cases load.
std::string two_animations_file;

std::vector<OptionCases> option_cases() {
    const std::string& file = two_animations_file;
    const std::string s = "-size", w = "-wait", f = "-animation-fix", c = "-compose";
    return {
        {"Lines", count_cases("-lines")},
        {"Circles", count_cases("-circles")},
        {"LineThickness", bound_cases("-line-thickness")},
        {"CircleSize", bound_cases("-circle-size")},
        {"Size", ranged_cases(s, "from 1 to 12443", {{"0", false}, {"1", true}})},
        {"Speed", free_cases("-speed")},
        {"Change", free_cases("-change")},
        {"Wait",
         {refused({w, "junk"}, range(w, "junk", "at least 0")), refused({w}, no_value(w, "at least 0")),
          refused({w, huge}, range(w, huge, "from 0 to 2147483647")),
          refused({w, "2147483648"}, range(w, "2147483648", "from 0 to 2147483647")),
          refused({w, minus_huge}, range(w, minus_huge, "at least 0")),
          refused({w, "-7"}, range(w, "-7", "at least 0")), runs({w, "0"}), pauses({w, "2147483647"})}},
        {"AnimationFix",
         {refused({"-animation-file", file, f, "junk"}, range(f, "junk", "a whole number")),
          refused({"-animation-file", file, f}, no_value(f, "a whole number")),
          refused({"-animation-file", file, f, huge}, range(f, huge, int_range)),
          refused({"-animation-file", file, f, "-2147483649"}, range(f, "-2147483649", int_range)),
          refused({"-animation-file", file, f, "2147483647"}, fix_rule("2147483647")),
          refused({"-animation-file", file, f, "-2147483648"}, fix_rule("-2147483648")),
          refused({"-animation-file", file, f, "-7"}, fix_rule("-7")),
          runs({"-animation-file", file, f, "1"}),
          refused({"-animation-file", file, f, "2"}, fix_rule("2")),
          // No animations: there is nothing the index could name.
          finds_no_file({"-animation-file", "/nonexistent/none.dat", f, "2147483647"}, "/nonexistent/none.dat")}},
        {"AnimationFile",
         {finds_no_file({"-animation-file", "junk"}, "junk"),
          refused({"-animation-file"}, no_value("-animation-file", "a name")),
          finds_no_file({"-animation-file", long_name}, long_name), finds_no_file({"-animation-file", ""}, ""),
          // There, but no file to read: one line, and the run goes on.
          runs({"-animation-file", "."}, "xprismoire: animation file . refused: a folder, not a file\n"),
          runs({"-animation-file", "/dev/null"}, "xprismoire: animation file /dev/null refused: not a regular file\n"),
          // A regular file whose read fails (EIO at its first byte).
          runs({"-animation-file", "/proc/self/mem"},
               "xprismoire: animation file /proc/self/mem refused: it cannot be read: Input/output error\n"),
          // -lines takes its word out first, and has no value left.
          refused({"-animation-file", "-lines"}, no_value("-lines", "from 0 to 10000"))}},
        {"WindowId",
         {refused({"-window-id", "junk"}, window_rule("junk")),
          refused({"-window-id"}, no_value("-window-id", "a decimal or 0x hexadecimal window id")),
          refused({"-window-id", huge}, window_rule(huge, past_ids)),
          refused({"-window-id", "-7"}, window_rule("-7")),
          refused({"-window-id", "0"}, window_rule("0", no_window)),
          refused({"-window-id", "0x0"}, window_rule("0x0", no_window)),
          refused({"-window-id", "0xffffffff"}, window_rule("0xffffffff", past_ids)),
          refused({"-window-id", "0x1fffffff"}, "window id 0x1fffffff: no such window on this display")}},
        {"Compose",
         {refused({c, "junk"}, range(c, "junk", compose_words)), refused({c}, no_value(c, compose_words)),
          refused({c, long_name}, range(c, long_name, compose_words)),
          refused({c, ""}, range(c, "", compose_words)), runs({c, "server"}),
          runs({c, "client"}), runs({c, "auto"}),
          runs({c, "ring"})}},
        {"Geometry", geometry_cases()},
        {"Seed",
         {refused({"-seed", "junk"}, range("-seed", "junk", seed_rule)),
          refused({"-seed"}, no_value("-seed", seed_rule)),
          refused({"-seed", huge}, range("-seed", huge, seed_rule)),
          refused({"-seed", "-1"}, range("-seed", "-1", seed_rule)),
          refused({"-seed", "4294967296"}, range("-seed", "4294967296", seed_rule)),
          refused({"-seed", "42x"}, range("-seed", "42x", seed_rule)), runs({"-seed", "0"}),
          runs({"-seed", "4294967295"})}},
        // A value holding a line break or another control is shown escaped,
        // so that its line stays one line, from a resource too.
        {"LineBreaks",
         {refused({s, "1\n2"}, "-size 1\\n2: the value must be from 1 to 12443"),
          refused({"-xrm", "*size: 1\\n2"}, "resource size 1\\n2: the value must be from 1 to 12443"),
          refused({c, "ring\r\x1b[2J"}, "-compose ring\\r\\x1b[2J: the value must be " + std::string(compose_words)),
          refused({"-window-id", "0x1\n"}, window_rule("0x1\\n")),
          refused({"-geometry", "0x0\n"}, "-geometry 0x0\\n: the width and height must be from 1 to 65535"),
          finds_no_file({"-animation-file", "/nonexistent/a\nb"}, "/nonexistent/a\\nb")}},
        {"FlagsWithStrayValues",
         {runs({"-root", "junk"}, "ERROR : Unknown Parameter : junk\n"),
          runs({"-noroot", huge}, "ERROR : Unknown Parameter : " + huge + "\n"),
          runs({"-quit", "-7", "-root", long_name}, "ERROR : Unknown Parameter : -7\n"
                                                     "ERROR : Unknown Parameter : " + long_name + "\n")}},
    };
}

std::string shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (a.size() > 40 ? a.substr(0, 20) + "..." : a) + " ";
    return text;
}

class HostileOptions : public testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite() {
        std::string dir = temp_dir("hostile-options");
        two_animations_file = dir + "/two.dat";
        write_file(two_animations_file, "2  1 1 1 1  1 2 3 4  5 6  1 1 1 1  6 5 4 3  2 1\n");
    }
};

}  // namespace

TEST_P(HostileOptions, EveryValueIsRefusedWithOneLineOrRunsSoundly) {
    const OptionCases table = option_cases()[GetParam()];
    XvfbServer server(640, 480);
    struct Running {
        const Case* c;
        std::unique_ptr<ProgramRun> program;
        long peak_kb = -1;
        bool interrupted = false;
    };
    std::vector<Running> running;
    for (const Case& c : table.cases) {
        // -quit first: an option given last must stay without its value.
        std::vector<std::string> args = {"-quit"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        running.push_back({&c, std::make_unique<ProgramRun>(server.name(), args)});
    }
    // All side by side; the peak is read while each one lives.
    wait_until([&] {
        bool any = false;
        for (Running& r : running) {
            if (!r.program->running()) continue;
            any = true;
            r.peak_kb = std::max(r.peak_kb, process_status_kb(r.program->pid(), "VmHWM"));
            if (r.c->long_pause && !r.interrupted && r.program->seconds_since_start() > 3) {
                r.program->signal(SIGINT);
                r.interrupted = true;
            }
        }
        return !any;
    }, 40);
    for (Running& r : running) {
        SCOPED_TRACE(shown(r.c->args));
        RunResult run = r.program->wait(1);
        EXPECT_EQ(run.status, r.c->status) << run.err;
        EXPECT_EQ(run.err, r.c->err);
        EXPECT_LE(r.peak_kb, peak_bound_kb) << "peak memory, kB";
        if (r.c->status == 0) {
            EXPECT_GT(r.peak_kb, 0) << "it ran long enough to be seen";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Option, HostileOptions, testing::Range<std::size_t>(0, option_cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& run) {
                             return std::string(option_cases()[run.param].option);
                         });
