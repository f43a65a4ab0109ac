// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "base/settings.h"

#include <climits>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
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
        {"two hyphens are the same word", {"--root", "--size", "40", "-lines", "3", "--lines", "7"},
         with([](Settings& s) { s.root = 1; s.size = 40; s.lines = 7; }), {}},
        {"two hyphens before a toolkit word or none stay", {"--geometry", "10x10", "---root", "--"}, defaults(),
         {"--geometry", "10x10", "---root", "--"}},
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

TEST(SettingsRanges, ComposeTakesOnlyItsFourWords) {
    struct WordCase {
        const char* word;
        const char* message;  // empty: accepted
    };
    const std::vector<WordCase> cases = {
        {"prescribed", ""},
        {"client", ""},
        {"ring", ""},
        {"auto", ""},
        {"", "xprismoire: -compose : must be prescribed, client, ring or auto"},
        {"Client", "xprismoire: -compose Client: must be prescribed, client, ring or auto"},
        {"clients", "xprismoire: -compose clients: must be prescribed, client, ring or auto"},
    };
    for (const WordCase& c : cases) {
        Settings s = defaults();
        s.compose = c.word;
        EXPECT_EQ(settings_problem(s), c.message) << c.word;
    }
    EXPECT_STREQ(defaults().compose, "prescribed");
}

namespace {

// The help text as the program prints it for -h and -help, every byte.
const char* const expected_help =
    "\n"
    "XPrismoire-" XPRISMOIRE_VERSION "\n"
    "\n"
    "XPrismoire - a kaleidoscope for X\n"
    "\n"
    "Coloured lines and circles, mirrored six-fold in a hexagonal cell,\n"
    "tiled over the window and turning slowly while they drift.\n"
    "\n"
    "You can use all of the standard X-Toolkit options.\n"
    "(x) is default value.\n"
    "-display [displayname]\n"
    "                This option specifies the name of the X server to use.\n"
    "-geometry [geometry]\n"
    "                This option specifies the placement of the window\n"
    "                on the screen.\n"
    "-background [color], -bg [color]\n"
    "                This option specifies the background color.\n"
    "-h, -help       Output this message.\n"
    "-root           Draw a prismoire on the root window.\n"
    "-noroot         Open a new window and draw a prismoire on it. (Default)\n"
    "-quit           Draw a prismoire once and quit.\n"
    "-noquit         Draw a prismoire and repeat it. (Default)\n"
    "-lines [x]      This option specifies the number of lines to draw.\n"
    "                (Default value is 50)\n"
    "-circles [x]    This option specifies the number of circles to draw.\n"
    "                (Default value is 20)\n"
    "-line-thickness [x]\n"
    "                This option specifies the maximum thickness of lines.\n"
    "                (Default value is 5)\n"
    "-circle-size [x]\n"
    "                This option specifies the maximum size of circles.\n"
    "                (Default value is 10)\n"
    "-size [x]       This option specifies the size of the center of\n"
    "                a prismoire. (80)\n"
    "-speed [x]      This option specifies the speed of the rotation. (128)\n"
    "-change [x]     This option specifies the speed of the change. (1000)\n"
    "-wait [x]       This option specifies the wait. (0)\n"
    "-animation-file [filename]\n"
    "                This option specifies the filename for the animation.\n"
    "                (animation.dat)\n"
    "\n"
    "XPrismoire is free software, distributed under the terms of the\n"
    "MIT licence, with no warranty.\n"
    "\n";

const OptionRow* row_named(const std::string& word) {
    for (const OptionRow* row = option_table; row->name; ++row)
        if (word == row->name) return row;
    return nullptr;
}

// The options the help text leaves out on purpose, since its text stays as
// it always was: one is checked against the animation file, one is for
// screensaver daemons, the rest came later and are in the man page.
bool unlisted_in_help(const std::string& word) {
    static const std::set<std::string> unlisted = {"-animation-fix", "-window-id", "-version", "-max-fps",
                                                   "-fps", "-nofps", "-desktop", "-nodesktop",
                                                   "-compose"};
    return unlisted.count(word) > 0;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The help text's entries: each line that starts with an option word begins
// one, the indented lines after it continue it. Keyed by every option word
// the entry names ("-h, -help" names two).
struct HelpEntry {
    std::vector<std::string> words;
    std::string text;
};

std::vector<HelpEntry> help_entries() {
    std::vector<HelpEntry> entries;
    for (const std::string& line : lines_of(help_text)) {
        if (!line.empty() && line[0] == '-') {
            HelpEntry entry;
            std::istringstream split(line);
            for (std::string word; split >> word;) {
                if (!word.empty() && word.back() == ',') word.pop_back();
                if (word.size() > 1 && word[0] == '-') entry.words.push_back(word);
            }
            entry.text = line;
            entries.push_back(entry);
        } else if (!line.empty() && line[0] == ' ' && !entries.empty()) {
            entries.back().text += "\n" + line;
        }
    }
    return entries;
}

// The man page's OPTIONS section as entries: the tag line after each .TP
// and the lines up to the next .TP, in roff as written.
struct ManEntry {
    std::string tag, text;
};

std::vector<ManEntry> man_entries() {
    std::ifstream in(XPRISMOIRE_SOURCE_DIR "/man/xprismoire.1");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<ManEntry> entries;
    bool in_options = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(".SH", 0) == 0) {
            in_options = lines[i] == ".SH OPTIONS";
            continue;
        }
        if (!in_options) continue;
        if (lines[i].rfind(".TP", 0) == 0 && i + 1 < lines.size()) {
            entries.push_back({lines[i + 1], ""});
            ++i;
        } else if (!entries.empty()) {
            entries.back().text += lines[i] + "\n";
        }
    }
    return entries;
}

// The option words of a tag line, in roff: font changes (\fB, \fR, \fP,
// \fI) dropped, split at blanks, commas and quotes; each hyphen stays "\-".
std::set<std::string> tag_words(std::string tag) {
    tag = std::regex_replace(tag, std::regex(R"(\\f[BIRP])"), " ");
    for (char& c : tag)
        if (c == ',' || c == '"') c = ' ';
    std::set<std::string> words;
    std::istringstream split(tag);
    for (std::string word; split >> word;)
        if (word.rfind("\\-", 0) == 0) words.insert(word);
    return words;
}

// An option word as the man page writes it: every hyphen as "\-".
std::string roff_word(const std::string& word) {
    std::string out;
    for (char c : word) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

}  // namespace

TEST(SettingsTexts, HelpTextIsKeptByteForByte) { EXPECT_STREQ(help_text, expected_help); }

TEST(SettingsTexts, HelpTextAndManPageNameEveryOptionOfTheTable) {
    std::set<std::string> help_words;
    for (const HelpEntry& entry : help_entries()) help_words.insert(entry.words.begin(), entry.words.end());
    std::set<std::string> man_words;
    const std::vector<ManEntry> entries = man_entries();
    ASSERT_FALSE(entries.empty()) << "no OPTIONS entries in the man page";
    for (const ManEntry& entry : entries) {
        std::set<std::string> words = tag_words(entry.tag);
        man_words.insert(words.begin(), words.end());
    }
    for (const OptionRow* row = option_table; row->name; ++row) {
        const std::string word = row->name;
        if (unlisted_in_help(word)) {
            EXPECT_EQ(help_words.count(word), 0u) << word << " is left out of the help text";
        } else {
            EXPECT_EQ(help_words.count(word), 1u) << word << " is missing from the help text";
        }
        EXPECT_EQ(man_words.count(roff_word(word)), 1u) << word << " has no entry in the man page";
    }
    // And the other way round: the help text lists nothing but the table's
    // options and the toolkit's.
    const std::set<std::string> toolkit = {"-display", "-geometry", "-background", "-bg"};
    for (const std::string& word : help_words)
        EXPECT_TRUE(row_named(word) || toolkit.count(word)) << word << " is in the help text only";
}

TEST(SettingsTexts, DefaultsTheHelpTextStatesAreTheTables) {
    const Settings start = defaults();
    const std::regex number(R"(\((?:Default value is )?(-?[0-9]+)\))");
    const std::regex word_in_parentheses(R"(\(([^()\s]+)\))");
    std::set<std::string> stated;
    for (const HelpEntry& entry : help_entries()) {
        ASSERT_FALSE(entry.words.empty()) << entry.text;
        const std::string& word = entry.words.front();
        const OptionRow* row = row_named(word);
        if (!row) continue;  // a toolkit option
        SCOPED_TRACE(entry.text);
        std::smatch m;
        if (std::regex_search(entry.text, m, number)) {
            ASSERT_EQ(row->kind, integer) << word;
            EXPECT_EQ(std::stoi(m[1].str()), row->default_number) << word;
            stated.insert(word);
        } else if (entry.text.find("(Default)") != std::string::npos) {
            // A flag marked as the default: the setting starts as it sets it.
            ASSERT_TRUE(row->kind == flag_on || row->kind == flag_off) << word;
            EXPECT_EQ(start.*row->number, row->kind == flag_on ? 1 : 0) << word;
            stated.insert(word);
        } else if (row->kind == string && std::regex_search(entry.text, m, word_in_parentheses)) {
            ASSERT_NE(row->default_text, nullptr) << word;
            EXPECT_EQ(m[1].str(), row->default_text) << word;
            EXPECT_STREQ(start.*row->text, row->default_text) << word;
            stated.insert(word);
        }
    }
    // Every number option the help text lists states its default.
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (row->kind == integer && !unlisted_in_help(row->name)) {
            EXPECT_EQ(stated.count(row->name), 1u) << row->name << ": no default in the help text";
        }
    }
    EXPECT_EQ(stated.count("-animation-file"), 1u);
}

TEST(SettingsTexts, DefaultsAndRangesTheManPageStatesAreTheTables) {
    const std::regex stated_default(R"(Default: (\\-)?([0-9]+))");
    const std::regex stated_range(R"(from (\\-)?([0-9]+) to (\\-)?([0-9]+))");
    int defaults_seen = 0, ranges_seen = 0;
    for (const ManEntry& entry : man_entries()) {
        for (const std::string& word : tag_words(entry.tag)) {
            std::string plain = std::regex_replace(word, std::regex(R"(\\-)"), "-");
            const OptionRow* row = row_named(plain);
            if (!row || row->kind != integer) continue;
            SCOPED_TRACE(plain);
            std::smatch m;
            if (std::regex_search(entry.text, m, stated_default)) {
                int value = std::stoi(m[2].str());
                EXPECT_EQ(m[1].matched ? -value : value, row->default_number);
                ++defaults_seen;
            }
            if (std::regex_search(entry.text, m, stated_range)) {
                int low = std::stoi(m[2].str()), high = std::stoi(m[4].str());
                EXPECT_EQ(m[1].matched ? -low : low, row->minimum);
                EXPECT_EQ(m[3].matched ? -high : high, row->maximum);
                ++ranges_seen;
            }
        }
    }
    // -lines, -circles, -line-thickness, -circle-size and -size give both.
    EXPECT_GE(defaults_seen, 5);
    EXPECT_GE(ranges_seen, 5);
}
