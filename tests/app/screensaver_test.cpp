// The screensaver daemon's description of the program's settings: well-formed
// XML with sound sliders and spin buttons within the ranges of the option
// table, and every option word it would put on the command line one the
// program takes, at both ends of its range and at its default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "support/shell.h"
#include "support/xvfb.h"

namespace {

const std::string settings_file = XPRISMOIRE_SOURCE_DIR "/data/xprismoire.xml";

std::string xpath(const std::string& expression) {
    std::string value = shell("xmllint --xpath " + quoted(expression) + " " + quoted(settings_file) + " 2>/dev/null").out;
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// A number the expression gives; 0 for none.
long number(const std::string& expression) { return std::strtol(xpath(expression).c_str(), nullptr, 10); }

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A number of the daemon's: a slider or a spin button.
struct Slider {
    std::string id, option, type;
    long low, high, fallback;
};

std::vector<Slider> sliders() {
    std::vector<Slider> all;
    int count = static_cast<int>(number("count(/screensaver/number)"));
    for (int i = 1; i <= count; ++i) {
        std::string at = "string(/screensaver/number[" + std::to_string(i) + "]/@";
        std::vector<std::string> arg = words(xpath(at + "arg)"));
        std::string type = xpath(at + "type)");
        EXPECT_TRUE(type == "slider" || type == "spinbutton") << i << ": " << type;
        EXPECT_FALSE(xpath(at + "_label)").empty()) << i;
        // One option word and its value, "%" standing for the value.
        EXPECT_EQ(arg.size(), 2u) << i;
        EXPECT_EQ(arg.size() > 1 ? arg[1] : "", "%") << i;
        all.push_back({xpath(at + "id)"), arg.empty() ? "" : arg[0], type, number(at + "low)"), number(at + "high)"),
                       number(at + "default)")});
    }
    return all;
}

// Runs the program as the daemon would with these words after -root, but
// for one frame; fails on a status or a word it does not take.
void expect_taken(const XvfbServer& server, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-root", "-quit"};
    args.insert(args.end(), options.begin(), options.end());
    std::string shown;
    for (const std::string& o : options) shown += " " + o;
    RunResult run = run_program(server.name(), args, 60);
    EXPECT_EQ(run.status, 0) << shown << "\n" << run.err;
    EXPECT_EQ(run.err.find("Unknown Parameter"), std::string::npos) << shown << "\n" << run.err;
}

}  // namespace

TEST(ScreensaverSettings, WellFormed) {
    ShellResult lint = shell("xmllint --noout " + quoted(settings_file) + " 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
    EXPECT_EQ(xpath("string(/screensaver/@name)"), "xprismoire");
    EXPECT_FALSE(xpath("string(/screensaver/@_label)").empty());
    // The daemon's window, at the saver's own rate unless the slider says
    // otherwise (its argument comes after and wins), on black.
    EXPECT_EQ(xpath("string(/screensaver/command/@arg)"), "-root -max-fps 30 -compose auto -bg black");
    EXPECT_FALSE(words(xpath("string(/screensaver/_description)")).empty());
}

TEST(ScreensaverSettings, SlidersAreSoundAndEveryOptionIsTaken) {
    std::vector<Slider> all = sliders();
    ASSERT_FALSE(all.empty());
    // The settings the program offers to the daemon; each must be there.
    std::set<std::string> options, ids;
    for (const Slider& s : all) {
        options.insert(s.option);
        EXPECT_TRUE(ids.insert(s.id).second) << "id used twice: " << s.id;
        // Within the option table's range for the option, and within the
        // whole numbers that the daemon's floats hold exactly.
        const OptionRow* row = option_table;
        while (row->name && s.option != row->name) ++row;
        ASSERT_NE(row->name, nullptr) << s.option << " is no option of the program";
        ASSERT_TRUE(row->kind == OptionKind::integer || row->kind == OptionKind::optional_number) << s.option;
        EXPECT_LE(s.low, s.fallback) << s.id;
        EXPECT_LE(s.fallback, s.high) << s.id;
        EXPECT_GE(s.low, row->minimum) << s.id;
        EXPECT_LE(s.high, row->maximum) << s.id;
        EXPECT_LE(s.high, 1L << 24) << s.id;
        EXPECT_GE(s.low, -(1L << 24)) << s.id;
        if (s.type == "spinbutton") {
            // At its default the daemon gives no word, and the program
            // takes its own: the table's default, or for an option without
            // one (the seed, then the clock's) the low end, as its label says.
            if (row->kind == OptionKind::optional_number) {
                EXPECT_EQ(s.fallback, s.low) << s.id;
            } else {
                EXPECT_EQ(s.fallback, row->default_number) << s.id;
            }
            continue;
        }
        // Well inside: a default in the outer twentieth of its slider would
        // read as the label at that end.
        EXPECT_GT(20 * (s.fallback - s.low), s.high - s.low) << s.id << " starts at its low end";
        EXPECT_GT(20 * (s.high - s.fallback), s.high - s.low) << s.id << " starts at its high end";
    }
    for (const char* wanted : {"-lines", "-circles", "-size", "-speed", "-change", "-max-fps", "-seed"})
        EXPECT_TRUE(options.count(wanted)) << wanted;

    // All sliders on one command line, as the daemon gives them: at their
    // lower ends, at their defaults, at their upper ends.
    XvfbServer server(320, 240);
    for (long Slider::*end : {&Slider::low, &Slider::fallback, &Slider::high}) {
        std::vector<std::string> line;
        for (const Slider& s : all) {
            line.push_back(s.option);
            line.push_back(std::to_string(s.*end));
        }
        expect_taken(server, line);
    }
}

TEST(ScreensaverSettings, EveryCheckBoxIsTaken) {
    int count = static_cast<int>(number("count(/screensaver/boolean)"));
    std::vector<std::string> flags;
    for (int i = 1; i <= count; ++i) {
        std::string at = "string(/screensaver/boolean[" + std::to_string(i) + "]/@";
        EXPECT_FALSE(xpath(at + "_label)").empty()) << i;
        for (const char* attribute : {"arg-set)", "arg-unset)"})
            for (const std::string& word : words(xpath(at + attribute))) flags.push_back(word);
    }
    EXPECT_NE(std::find(flags.begin(), flags.end(), "-fps"), flags.end());
    XvfbServer server(320, 240);
    expect_taken(server, flags);
}

// The saver's own command, with nothing drawn on it: every pixel of the
// daemon's window (here the root) is the black it asks for, not the
// toolkit's white.
TEST(ScreensaverSettings, TheSaverDrawsOnBlack) {
    XvfbServer server(320, 240);
    std::vector<std::string> args = words(xpath("string(/screensaver/command/@arg)"));
    args.insert(args.end(), {"-quit", "-lines", "0", "-circles", "0"});
    RunResult run = run_program(server.name(), args, 60);
    ASSERT_EQ(run.status, 0) << run.err;
    Display* dpy = server.connection();
    Pixels root = grab_window(dpy, DefaultRootWindow(dpy));
    EXPECT_EQ(root.count(named_pixel(dpy, "black")), root.values.size());
}
