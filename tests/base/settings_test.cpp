// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "base/settle.h"
#include "support/command_line.h"

#include <climits>
#include <ostream>
#include <string>
#include <vector>

// In the global namespace, as Settings is: GoogleTest looks for a printer
// only there.
void PrintTo(const Settings& s, std::ostream* os) {
    *os << "root " << s.root << " quit " << s.quit << " lines " << s.lines << " circles " << s.circles
        << " line_thickness " << s.line_thickness << " circle_size " << s.circle_size << " size " << s.size
        << " speed " << s.speed << " change " << s.change << " wait " << s.wait << " animation_fix "
        << s.animation_fix << " animation_file \"" << s.animation_file << "\" window_id \"" << s.window_id
        << "\" max_fps " << s.max_fps << " fps " << s.fps << " desktop " << s.desktop << " compose \""
        << s.compose << "\" vsync " << s.vsync << " monitors " << s.monitors << " seed "
        << (s.seed ? std::to_string(*s.seed) : "none");
}

namespace {

// The words -compose takes; the composers' table gives them to the program.
const std::vector<std::string> compose_words = {"server", "client", "ring", "auto"};

// Expected values start here and parse() starts from the same set_defaults call, so a case that
// expects defaults() shows that the words changed nothing, not what the default values are. Some
// of those are pinned by name in the range and compose tests below.
Settings defaults() {
    Settings s;
    set_defaults(s);
    return s;
}

// Applies one change to fresh defaults, so a case names just the fields it means to alter. The
// parameter is a plain function pointer, so a lambda passed here must capture nothing.
Settings with(void (*change)(Settings&)) {
    Settings s = defaults();
    change(s);
    return s;
}

// The command line parsed and checked as start-up does it, with no
// resources: the settings, what is left for the toolkit, and the refusal.
struct Parsed {
    Settings settings;
    // The words after the program name once the parser has taken out its own, in the order given.
    std::vector<std::string> left;
    // Empty when the command line was accepted, otherwise the refusal that settle_settings
    // returned.
    std::string problem;
    // Whether argv[argc] is a null pointer after words were removed. C ends an argument vector
    // that way, and code that walks it up to the null would run past the end without it.
    bool ends_with_null = false;
};

// The order matters. The defaults go in first, parse_options then gathers what was given without
// touching the settings, and settle_settings lays the given values over the defaults and checks
// them. Setting the defaults last would wipe out what the command line said.
Parsed parse(const std::vector<std::string>& args) {
    CommandLine line(args);
    Parsed out;
    set_defaults(out.settings);
    GivenOptions given;
    parse_options(line.argc, line.argv(), given);
    out.problem = settle_settings(out.settings, given, compose_words);
    out.left.assign(line.argv() + 1, line.argv() + line.argc);
    out.ends_with_null = line.argv()[line.argc] == nullptr;
    return out;
}

}  // namespace

// Accepted command lines: which words are taken, what they set and what stays for the toolkit.
TEST(SettingsParse, OptionTableRules) {
    struct ParseCase {
        const char* what;
        std::vector<std::string> args;
        Settings expected;              // starts from the defaults, changed by `change`
        std::vector<std::string> left;  // what the toolkit gets after the name
    };
    const std::vector<ParseCase> cases = {
        {"no arguments", {}, defaults(), {}},
        {"values", {"-lines", "30", "-size", "60"}, with([](Settings& s) { s.lines = 30; s.size = 60; }), {}},
        {"last occurrence wins", {"-lines", "5", "-lines", "7"}, with([](Settings& s) { s.lines = 7; }), {}},
        {"earlier value kept when the last has none", {"-lines", "9", "-lines"},
         with([](Settings& s) { s.lines = 9; }), {}},
        {"-noroot beats -root", {"-root", "-noroot"}, defaults(), {}},
        {"-noroot beats -root in either order", {"-noroot", "-root"}, defaults(), {}},
        {"-noquit beats -quit", {"-noquit", "-quit"}, defaults(), {}},
        {"-novsync turns the refresh's pacing off", {"--novsync"}, with([](Settings& s) { s.vsync = false; }), {}},
        {"-novsync beats -vsync", {"-vsync", "-novsync"}, with([](Settings& s) { s.vsync = false; }), {}},
        {"one picture over all monitors", {"-monitors", "span"}, with([](Settings& s) { s.monitors = "span"; }), {}},
        {"toolkit options pass untouched", {"-geometry", "640x300", "-root"},
         with([](Settings& s) { s.root = true; }), {"-geometry", "640x300"}},
        {"the toolkit's last geometry is the one it takes", {"-geometry", "0x0", "-geom", "10x10"}, defaults(),
         {"-geometry", "0x0", "-geom", "10x10"}},
        {"a geometry word's value is its own", {"-geometry", "-g", "0x0"}, defaults(), {"-geometry", "-g", "0x0"}},
        {"other letter case is not ours", {"-ROOT"}, defaults(), {"-ROOT"}},
        {"two hyphens are the same word", {"--root", "--size", "40", "-lines", "3", "--lines", "7"},
         with([](Settings& s) { s.root = true; s.size = 40; s.lines = 7; }), {}},
        {"two hyphens before a toolkit word or none stay", {"--geometry", "10x10", "---root", "--"}, defaults(),
         {"--geometry", "10x10", "---root", "--"}},
        {"file name", {"-animation-file", "figures.dat"},
         with([](Settings& s) { s.animation_file = "figures.dat"; }), {}},
        {"blanks around a number and a sign", {"-change", "  -40 ", "-speed", "+12"},
         with([](Settings& s) { s.change = -40; s.speed = 12; }), {}},
        {"the ends of int", {"-speed", "2147483647", "-change", "-2147483648"},
         with([](Settings& s) { s.speed = 2147483647; s.change = -2147483647 - 1; }), {}},
        {"every value option", {"-circles", "3", "-line-thickness", "2", "-circle-size", "4", "-wait", "10",
                                 "-animation-fix", "1", "-quit", "-window-id", "0x400001", "-max-fps", "30",
                                 "-fps", "-desktop", "-compose", "ring"},
         with([](Settings& s) {
             // The window id is kept as the text that was given, so the expected value is the
             // string "0x400001" and not a number.
             s.circles = 3; s.line_thickness = 2; s.circle_size = 4; s.wait = 10; s.animation_fix = 1; s.quit = true;
             s.window_id = "0x400001"; s.max_fps = 30; s.fps = true; s.desktop = true; s.compose = "ring";
         }),
         {}},
        {"unknown words stay in order", {"one", "-lines", "4", "two"}, with([](Settings& s) { s.lines = 4; }),
         {"one", "two"}},
        {"a seed, the ends of its range too", {"-seed", "42"}, with([](Settings& s) { s.seed = 42; }), {}},
        {"seed 0", {"--seed", " 0 "}, with([](Settings& s) { s.seed = 0; }), {}},
        {"the largest seed", {"-seed", "4294967295"}, with([](Settings& s) { s.seed = 4294967295u; }), {}},
    };
    // These are EXPECT checks, so one broken case does not hide the others, and c.what tells which
    // case failed.
    for (const ParseCase& c : cases) {
        Parsed got = parse(c.args);
        EXPECT_EQ(got.problem, "") << c.what;
        // On a mismatch GoogleTest prints both sides through PrintTo above. A field added to
        // Settings should be added there too, or a difference in it would show two texts that look
        // the same.
        EXPECT_EQ(got.settings, c.expected) << c.what;
        EXPECT_EQ(got.left, c.left) << c.what;
        EXPECT_TRUE(got.ends_with_null) << c.what;
    }
}

// A number with anything after it, or none, is refused, naming the word as
// it was given, and so is a value option with no word after it.
TEST(SettingsParse, WordsThatAreNoUsableValueAreRefused) {
    // A refusal does not stop the parsing: left holds what remains in argv even then. A refused
    // table option and its value are taken out, while the toolkit's geometry stays.
    struct RefusedCase {
        std::vector<std::string> args;
        const char* line;
        std::vector<std::string> left;
    };
    // A value option takes the next word even when that word is an option itself: "-lines -circles
    // 5" refuses "-circles" as a number and leaves "5" behind. The range named depends on the side
    // that was missed: -wait below 0 is told "at least 0", but 2147483648 is told 0 to 2147483647.
    // Control characters are escaped in the message alone; the geometry word left for the toolkit
    // keeps its real line break.
    const std::vector<RefusedCase> cases = {
        {{"-lines"}, "xprismoire: -lines with no value: the value must be from 0 to 10000", {}},
        {{"-lines", "-circles", "5"}, "xprismoire: -lines -circles: the value must be from 0 to 10000", {"5"}},
        {{"-wait", "soon"}, "xprismoire: -wait soon: the value must be at least 0", {}},
        {{"-speed", "12abc"}, "xprismoire: -speed 12abc: the value must be a whole number", {}},
        {{"-lines", "1e3"}, "xprismoire: -lines 1e3: the value must be from 0 to 10000", {}},
        {{"-size", "abc"}, "xprismoire: -size abc: the value must be from 1 to 12443", {}},
        {{"-size", ""}, "xprismoire: -size \"\": the value must be from 1 to 12443", {}},
        {{"-size", "-"}, "xprismoire: -size -: the value must be from 1 to 12443", {}},
        {{"-lines", "99999999999999999999"},
         "xprismoire: -lines 99999999999999999999: the value must be from 0 to 10000", {}},
        // A whole number past int is told int's range, not that it is no
        // whole number; beyond long long as well.
        {{"-change", "2147483648"}, "xprismoire: -change 2147483648: the value must be from -2147483648 to 2147483647",
         {}},
        {{"-change", "-2147483649"},
         "xprismoire: -change -2147483649: the value must be from -2147483648 to 2147483647", {}},
        {{"-speed", "9223372036854775808"},
         "xprismoire: -speed 9223372036854775808: the value must be from -2147483648 to 2147483647", {}},
        {{"-speed", "-99999999999999999999"},
         "xprismoire: -speed -99999999999999999999: the value must be from -2147483648 to 2147483647", {}},
        {{"-animation-fix", "-2147483649"},
         "xprismoire: -animation-fix -2147483649: the value must be from -2147483648 to 2147483647", {}},
        {{"-wait", "2147483648"}, "xprismoire: -wait 2147483648: the value must be from 0 to 2147483647", {}},
        {{"-wait", "-99999999999999999999"}, "xprismoire: -wait -99999999999999999999: the value must be at least 0",
         {}},
        {{"-window-id"},
         "xprismoire: -window-id with no value: the value must be a decimal or 0x hexadecimal window id",
         {}},
        // A value holding line breaks or other controls stays on the line.
        {{"-size", "1\n2"}, "xprismoire: -size 1\\n2: the value must be from 1 to 12443", {}},
        {{"-compose", "\r\tring\x1b[2J"},
         "xprismoire: -compose \\r\\tring\\x1b[2J: the value must be server, client, ring or auto", {}},
        {{"-geometry", "0x0\n"}, "xprismoire: -geometry 0x0\\n: the width and height must be from 1 to 65535",
         {"-geometry", "0x0\n"}},
        {{"-max-fps", "fast"}, "xprismoire: -max-fps fast: the value must be from 0 to 1000", {}},
        {{"-animation-file"}, "xprismoire: -animation-file with no value: the value must be a name", {}},
        {{"-compose"}, "xprismoire: -compose with no value: the value must be server, client, ring or auto",
         {}},
        {{"-seed", "x42"}, "xprismoire: -seed x42: the value must be from 0 to 4294967295", {}},
        {{"-seed"}, "xprismoire: -seed with no value: the value must be from 0 to 4294967295", {}},
        // The first refusal in the table's order is the one reported.
        {{"-size", "0", "-lines", "x"}, "xprismoire: -lines x: the value must be from 0 to 10000", {}},
        // The toolkit's geometry stays for the toolkit, and is checked on
        // the root window too; the table's values come first.
        {{"-root", "-geometry", "0x0"}, "xprismoire: -geometry 0x0: the width and height must be from 1 to 65535",
         {"-geometry", "0x0"}},
        {{"-geometry", "0x0", "-size", "0"}, "xprismoire: -size 0: the value must be from 1 to 12443",
         {"-geometry", "0x0"}},
    };
    for (const RefusedCase& c : cases) {
        Parsed got = parse(c.args);
        // The label is the first word of the case, so front() needs at least one argument in each
        // row. Several rows share a first word, and the expected line tells those apart.
        EXPECT_EQ(got.problem, c.line) << c.args.front();
        EXPECT_EQ(got.left, c.left) << c.args.front();
    }
}

// The strict reading: true just for a decimal number that fits long long, with an optional sign
// and blanks around it. Both ends of long long are tried, and the first value past each.
TEST(SettingsParse, WholeNumbers) {
    struct NumberCase {
        const char* text;
        // Where this is false the value column is a filler and is not compared.
        bool whole;
        long long value;
    };
    // Beyond int too, for the seed; each row's range is checked after.
    const std::vector<NumberCase> cases = {
        {"0", true, 0},       {"-0", true, 0},     {"+7", true, 7},    {" 12\t", true, 12},
        {"-2147483648", true, -2147483647 - 1},  {"2147483647", true, 2147483647},
        {"2147483648", true, 2147483648}, {"4294967296", true, 4294967296}, {"-2147483649", true, -2147483649},
        {"9223372036854775807", true, LLONG_MAX}, {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", false, 0}, {"-9223372036854775809", false, 0},
        {"99999999999999999999", false, 0}, {"", false, 0}, {" ", false, 0},
        {"+", false, 0},      {"1 2", false, 0},   {"0x10", false, 0}, {"1.0", false, 0},
        {"--1", false, 0},    {"1-", false, 0},
    };
    for (const NumberCase& c : cases) {
        // No row expects -99, so a call that returned true without storing its number would fail
        // the comparison below.
        long long value = -99;
        EXPECT_EQ(whole_number(c.text, &value), c.whole) << '"' << c.text << '"';
        // What the variable holds after a refused text is left open here; callers should not read
        // it then.
        if (c.whole) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

// A number too large for long long is still a number, at the end of long
// long on its side, so that its refusal tells the range, not the form.
TEST(SettingsParse, NumbersBeyondLongLongStandAtItsEnds) {
    // number_text tells apart three outcomes where whole_number has two: a number that fits, a
    // number too large, and no number.
    struct TextCase {
        const char* text;
        NumberText kind;
        long long value;
    };
    // The form is judged over the whole text, so twenty nines followed by x are not_a_number even
    // though the digits alone would be beyond. 9223372036854775807 is still whole, and one more is
    // beyond with the same stored value, so the kind is what separates them.
    const std::vector<TextCase> cases = {
        {"9223372036854775807", NumberText::whole, LLONG_MAX},
        {"9223372036854775808", NumberText::beyond, LLONG_MAX},
        {" +99999999999999999999 ", NumberText::beyond, LLONG_MAX},
        {"-9223372036854775809", NumberText::beyond, LLONG_MIN},
        {"-99999999999999999999999999999999", NumberText::beyond, LLONG_MIN},
        {"99999999999999999999x", NumberText::not_a_number, 0},
        {"1e30", NumberText::not_a_number, 0},
        {"-", NumberText::not_a_number, 0},
    };
    for (const TextCase& c : cases) {
        // The start value equals the value column of the not_a_number rows, so those pass whether
        // the function leaves the variable alone or stores 0.
        long long value = 0;
        EXPECT_EQ(number_text(c.text, &value), c.kind) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(SettingsParse, UnknownWordsReportedInOrderAndRemoved) {
    // argv needs writable char pointers, which string literals cannot give, so the words live in
    // strings. These must outlast the call, as argv points into their buffers.
    std::string a = "xprismoire", b = "-ROOT", c = "5";
    char* argv[] = {a.data(), b.data(), c.data(), nullptr};
    // Counts the name and the two words but not the closing null.
    int argc = 3;
    // The capture has to begin before the call, or the report would go to the real standard error
    // and the captured text would be empty.
    testing::internal::CaptureStderr();
    report_unknown_parameters(argc, argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR : Unknown Parameter : -ROOT\nERROR : Unknown Parameter : 5\n");
    // The count is lowered through the reference to the program name alone, so a word is not left
    // behind once it has been reported.
    EXPECT_EQ(argc, 1);
}

// The limits from both sides: the last value accepted and the first one refused, for instance
// 12443 and 12444 for -size.
TEST(SettingsRanges, RefusedValuesNameOptionValueAndRange) {
    struct RangeCase {
        const char* option;
        const char* value;
        const char* message;  // empty: accepted
    };
    // A geometry with no width or height in it, such as +10+10 or junk, has nothing to check and
    // passes. The large sizes guard against wrapping: 65536 would become 0 in 16 bits, and
    // 4294967297 would become 1 in 32 bits and look usable. A short form such as -g is reported
    // under the full word -geometry.
    const std::vector<RangeCase> cases = {
        {"-size", "1", ""},
        {"-size", "12443", ""},
        {"-size", "0", "xprismoire: -size 0: the value must be from 1 to 12443"},
        {"-size", "12444", "xprismoire: -size 12444: the value must be from 1 to 12443"},
        {"-size", "-5", "xprismoire: -size -5: the value must be from 1 to 12443"},
        {"-line-thickness", "0", "xprismoire: -line-thickness 0: the value must be from 1 to 65536"},
        {"-circle-size", "-1", "xprismoire: -circle-size -1: the value must be from 1 to 65536"},
        {"-line-thickness", "1", ""},
        {"-circle-size", "65536", ""},
        {"-line-thickness", "65537", "xprismoire: -line-thickness 65537: the value must be from 1 to 65536"},
        {"-lines", "0", ""},
        {"-lines", "10000", ""},
        {"-lines", "-1", "xprismoire: -lines -1: the value must be from 0 to 10000"},
        {"-circles", "10001", "xprismoire: -circles 10001: the value must be from 0 to 10000"},
        {"-wait", "-1", "xprismoire: -wait -1: the value must be at least 0"},
        {"-wait", "2147483647", ""},
        {"-max-fps", "1000", ""},
        {"-max-fps", "1001", "xprismoire: -max-fps 1001: the value must be from 0 to 1000"},
        {"-speed", "-2147483648", ""},
        {"-change", "2147483647", ""},
        // The toolkit's geometry: a width or height it gives must fit the
        // shell's 16 bits and not be 0; the rest is the toolkit's to read.
        {"-geometry", "640x300+0+0", ""},
        {"-geometry", "=1x65535-5-5", ""},
        {"-geometry", "+10+10", ""},
        {"-geometry", "x200", ""},
        {"-geometry", "junk", ""},
        {"-geometry", "0x0", "xprismoire: -geometry 0x0: the width and height must be from 1 to 65535"},
        {"-geometry", "640x0", "xprismoire: -geometry 640x0: the width and height must be from 1 to 65535"},
        {"-geometry", "0x300+0+0", "xprismoire: -geometry 0x300+0+0: the width and height must be from 1 to 65535"},
        {"-geometry", "x-5", "xprismoire: -geometry x-5: the width and height must be from 1 to 65535"},
        // A sign with no digits after it is a height of 0 to the toolkit.
        {"-geometry", "x-", "xprismoire: -geometry x-: the width and height must be from 1 to 65535"},
        {"-geometry", "10x+", "xprismoire: -geometry 10x+: the width and height must be from 1 to 65535"},
        {"-geometry", "65536x100", "xprismoire: -geometry 65536x100: the width and height must be from 1 to 65535"},
        {"-geometry", "100X4294967297",
         "xprismoire: -geometry 100X4294967297: the width and height must be from 1 to 65535"},
        {"-g", "0x0", "xprismoire: -geometry 0x0: the width and height must be from 1 to 65535"},
        {"-seed", "0", ""},
        {"-seed", "4294967295", ""},
        {"-seed", "4294967296", "xprismoire: -seed 4294967296: the value must be from 0 to 4294967295"},
        {"-seed", "-1", "xprismoire: -seed -1: the value must be from 0 to 4294967295"},
        {"-seed", "1e3", "xprismoire: -seed 1e3: the value must be from 0 to 4294967295"},
    };
    // The label gives the value alone; the option can be read from the expected message, or found
    // in the table when that is empty.
    for (const RangeCase& c : cases) EXPECT_EQ(parse({c.option, c.value}).problem, c.message) << c.value;
    // With no words given the defaults go through the same checks, so a default outside its own
    // range would fail here.
    EXPECT_EQ(parse({}).problem, "");
    EXPECT_FALSE(defaults().seed.has_value()) << "no seed unless given: start-up takes the clock's";
}

// The words are matched whole and with their letter case: "Client" and "clients" are both refused.
// An empty value counts as given, and shows as a pair of quotes in the message.
TEST(SettingsRanges, ComposeTakesOnlyTheComposersWords) {
    struct WordCase {
        const char* word;
        const char* message;  // empty: accepted
    };
    const std::vector<WordCase> cases = {
        {"server", ""},
        {"client", ""},
        {"ring", ""},
        {"auto", ""},
        {"", "xprismoire: -compose \"\": the value must be server, client, ring or auto"},
        {"Client", "xprismoire: -compose Client: the value must be server, client, ring or auto"},
        {"clients", "xprismoire: -compose clients: the value must be server, client, ring or auto"},
        // The server composer's word of old is no word of the table's.
        {"prescribed", "xprismoire: -compose prescribed: the value must be server, client, ring or auto"},
    };
    for (const WordCase& c : cases) {
        Parsed got = parse({"-compose", c.word});
        EXPECT_EQ(got.problem, c.message) << c.word;
        // An empty message marks an accepted word, and just then is the setting compared. For a
        // refused word the test does not fix what compose holds.
        if (!*c.message) {
            EXPECT_EQ(got.settings.compose, c.word);
        }
    }
    EXPECT_EQ(defaults().compose, "auto") << "the quickest exact way by default";
    EXPECT_TRUE(defaults().vsync) << "frames at the display's refresh by default";
    EXPECT_EQ(defaults().monitors, "each") << "a picture per monitor by default";
    // The words for -monitors are not passed in by parse() as the compose words are, yet the
    // refusal lists them in the same form.
    EXPECT_EQ(parse({"-monitors", "all"}).problem, "xprismoire: -monitors all: the value must be each or span");
    EXPECT_EQ(parse({"-monitors"}).problem, "xprismoire: -monitors with no value: the value must be each or span");
}
