// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "base/settings.h"

#include <climits>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    const char* what;
    std::vector<std::string> args;
    Settings expected;  // starts from the defaults, changed by `change`
    std::vector<std::string> left;  // what the toolkit gets after the name
};

Settings defaults() {
    set_defaults();
    return settings;
}

Settings with(void (*change)(Settings&)) {
    Settings s = defaults();
    change(s);
    return s;
}

void expect_same(const Settings& a, const Settings& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.root, b.root);
    EXPECT_EQ(a.quit, b.quit);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.circles, b.circles);
    EXPECT_EQ(a.line_thickness, b.line_thickness);
    EXPECT_EQ(a.circle_size, b.circle_size);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.change, b.change);
    EXPECT_EQ(a.wait, b.wait);
    EXPECT_EQ(a.animation_fix, b.animation_fix);
    EXPECT_STREQ(a.animation_file, b.animation_file);
}

}  // namespace

TEST(SettingsParse, OptionTableRules) {
    const std::vector<ParseCase> cases = {
        {"no arguments", {}, defaults(), {}},
        {"values", {"-lines", "30", "-size", "60"}, with([](Settings& s) { s.lines = 30; s.size = 60; }), {}},
        {"last occurrence wins", {"-lines", "5", "-lines", "7"}, with([](Settings& s) { s.lines = 7; }), {}},
        {"value missing at the end", {"-lines"}, defaults(), {}},
        {"earlier value kept when the last has none", {"-lines", "9", "-lines"},
         with([](Settings& s) { s.lines = 9; }), {}},
        {"-noroot beats -root", {"-root", "-noroot"}, defaults(), {}},
        {"-noroot beats -root in either order", {"-noroot", "-root"}, defaults(), {}},
        {"-noquit beats -quit", {"-noquit", "-quit"}, defaults(), {}},
        {"toolkit options pass untouched", {"-geometry", "640x300", "-root"},
         with([](Settings& s) { s.root = 1; }), {"-geometry", "640x300"}},
        {"other letter case is not ours", {"-ROOT"}, defaults(), {"-ROOT"}},
        {"a name takes the next word whatever it is", {"-lines", "-circles", "5"},
         with([](Settings& s) { s.lines = 0; }), {"5"}},
        {"file name", {"-animation-file", "figures.dat"},
         with([](Settings& s) { s.animation_file = "figures.dat"; }), {}},
        {"not a number is 0", {"-wait", "soon"}, with([](Settings& s) { s.wait = 0; }), {}},
        {"digits then letters", {"-speed", "12abc"}, with([](Settings& s) { s.speed = 12; }), {}},
        {"leading blanks and a sign", {"-change", "  -40"}, with([](Settings& s) { s.change = -40; }), {}},
        {"values beyond int saturate", {"-lines", "99999999999999999999", "-wait", "-2147483649",
                                        "-speed", "2147483647", "-change", "-2147483648"},
         with([](Settings& s) { s.lines = INT_MAX; s.wait = INT_MIN; s.speed = INT_MAX; s.change = INT_MIN; }),
         {}},
        {"every value option", {"-circles", "3", "-line-thickness", "2", "-circle-size", "4", "-wait", "10",
                                 "-animation-fix", "1", "-quit"},
         with([](Settings& s) {
             s.circles = 3; s.line_thickness = 2; s.circle_size = 4; s.wait = 10; s.animation_fix = 1; s.quit = 1;
         }),
         {}},
        {"unknown words stay in order", {"one", "-lines", "4", "two"}, with([](Settings& s) { s.lines = 4; }),
         {"one", "two"}},
    };
    for (const ParseCase& c : cases) {
        std::vector<std::string> words = {"xprismoire"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        set_defaults();
        parse_options(argc, argv.data());
        expect_same(settings, c.expected, c.what);
        std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(argv[argc], nullptr) << c.what;
    }
}

TEST(SettingsParse, UnknownWordsReportedInOrderAndRemoved) {
    std::string a = "xprismoire", b = "-ROOT", c = "5";
    char* argv[] = {a.data(), b.data(), c.data(), nullptr};
    int argc = 3;
    testing::internal::CaptureStderr();
    report_unknown_parameters(argc, argv);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR : Unknown Parameter : -ROOT\nERROR : Unknown Parameter : 5\n");
    EXPECT_EQ(argc, 1);
}

TEST(SettingsRanges, RefusedValuesNameOptionValueAndRange) {
    struct RangeCase {
        int Settings::*field;
        int value;
        const char* message;  // empty: accepted
    };
    const std::vector<RangeCase> cases = {
        {&Settings::size, 1, ""},
        {&Settings::size, 12443, ""},
        {&Settings::size, 0, "xprismoire: -size 0: the value must be from 1 to 12443"},
        {&Settings::size, 12444, "xprismoire: -size 12444: the value must be from 1 to 12443"},
        {&Settings::size, -5, "xprismoire: -size -5: the value must be from 1 to 12443"},
        {&Settings::line_thickness, 0, "xprismoire: -line-thickness 0: the value must be from 1 to 65536"},
        {&Settings::circle_size, -1, "xprismoire: -circle-size -1: the value must be from 1 to 65536"},
        {&Settings::line_thickness, 1, ""},
        {&Settings::circle_size, 65536, ""},
        {&Settings::line_thickness, 65537, "xprismoire: -line-thickness 65537: the value must be from 1 to 65536"},
        {&Settings::lines, 0, ""},
        {&Settings::lines, 10000, ""},
        {&Settings::lines, -1, "xprismoire: -lines -1: the value must be from 0 to 10000"},
        {&Settings::circles, 10001, "xprismoire: -circles 10001: the value must be from 0 to 10000"},
        {&Settings::wait, -1, "xprismoire: -wait -1: the value must be at least 0"},
        {&Settings::wait, 2147483647, ""},
        {&Settings::speed, -2147483647 - 1, ""},
        {&Settings::change, 2147483647, ""},
    };
    for (const RangeCase& c : cases) {
        Settings s = defaults();
        s.*c.field = c.value;
        EXPECT_EQ(settings_problem(s), c.message) << c.value;
    }
    EXPECT_EQ(settings_problem(defaults()), "");
}
