// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "base/settle.h"
#include "support/command_line.h"

#include <climits>
#include <ostream>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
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

Settings defaults() {
    Settings s;
    set_defaults(s);
    return s;
}

Settings with(void (*change)(Settings&)) {
    Settings s = defaults();
    change(s);
    return s;
}

// The command line parsed and checked as start-up does it, with no
// resources: the settings, what is left for the toolkit, and the refusal.
struct Parsed {
    Settings settings;
    std::vector<std::string> left;
    std::string problem;
    bool ends_with_null = false;
};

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
    for (const ParseCase& c : cases) {
        Parsed got = parse(c.args);
        EXPECT_EQ(got.problem, "") << c.what;
        EXPECT_EQ(got.settings, c.expected) << c.what;
        EXPECT_EQ(got.left, c.left) << c.what;
        EXPECT_TRUE(got.ends_with_null) << c.what;
    }
}

// A number with anything after it, or none, is refused, naming the word as
// it was given, and so is a value option with no word after it.
TEST(SettingsParse, WordsThatAreNoUsableValueAreRefused) {
    struct RefusedCase {
        std::vector<std::string> args;
        const char* line;
        std::vector<std::string> left;
    };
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
        {{"-change", "2147483648"}, "xprismoire: -change 2147483648: the value must be a whole number", {}},
        {{"-max-fps", "fast"}, "xprismoire: -max-fps fast: the value must be from 0 to 1000", {}},
        {{"-animation-file"}, "xprismoire: -animation-file with no value: the value must be a name", {}},
        {{"-compose"}, "xprismoire: -compose with no value: the value must be server, client, ring or auto",
         {}},
        {{"-seed", "x42"}, "xprismoire: -seed x42: the value must be from 0 to 4294967295", {}},
        {{"-seed"}, "xprismoire: -seed with no value: the value must be from 0 to 4294967295", {}},
        // The first refusal in the table's order is the one reported.
        {{"-size", "0", "-lines", "x"}, "xprismoire: -lines x: the value must be from 0 to 10000", {}},
    };
    for (const RefusedCase& c : cases) {
        Parsed got = parse(c.args);
        EXPECT_EQ(got.problem, c.line) << c.args.front();
        EXPECT_EQ(got.left, c.left) << c.args.front();
    }
}

TEST(SettingsParse, WholeNumbers) {
    struct NumberCase {
        const char* text;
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
        long long value = -99;
        EXPECT_EQ(whole_number(c.text, &value), c.whole) << '"' << c.text << '"';
        if (c.whole) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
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
        const char* option;
        const char* value;
        const char* message;  // empty: accepted
    };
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
        {"-seed", "0", ""},
        {"-seed", "4294967295", ""},
        {"-seed", "4294967296", "xprismoire: -seed 4294967296: the value must be from 0 to 4294967295"},
        {"-seed", "-1", "xprismoire: -seed -1: the value must be from 0 to 4294967295"},
        {"-seed", "1e3", "xprismoire: -seed 1e3: the value must be from 0 to 4294967295"},
    };
    for (const RangeCase& c : cases) EXPECT_EQ(parse({c.option, c.value}).problem, c.message) << c.value;
    EXPECT_EQ(parse({}).problem, "");
    EXPECT_FALSE(defaults().seed.has_value()) << "no seed unless given: start-up takes the clock's";
}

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
        if (!*c.message) {
            EXPECT_EQ(got.settings.compose, c.word);
        }
    }
    EXPECT_EQ(defaults().compose, "auto") << "the quickest exact way by default";
    EXPECT_TRUE(defaults().vsync) << "frames at the display's refresh by default";
    EXPECT_EQ(defaults().monitors, "each") << "a picture per monitor by default";
    EXPECT_EQ(parse({"-monitors", "all"}).problem, "xprismoire: -monitors all: the value must be each or span");
    EXPECT_EQ(parse({"-monitors"}).problem, "xprismoire: -monitors with no value: the value must be each or span");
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
    "-version        Output the version and quit.\n"
    "-animation-fix [x] This option specifies the animation to play. (-1)\n"
    "-window-id [id] Draw a prismoire on the existing window id.\n"
    "-max-fps [x]    This option specifies the frame rate limit. (0)\n"
    "-fps            Show the frame rate in the top left corner.\n"
    "-nofps          Do not show the frame rate. (Default)\n"
    "-desktop        Open a desktop window and draw a prismoire on it.\n"
    "-nodesktop      Open no desktop window. (Default)\n"
    "-compose [x]    This option specifies who composes the tiling. (auto)\n"
    "-vsync          Show each frame at the display's next refresh. (Default)\n"
    "-novsync        Show the frames back to back.\n"
    "-monitors [x]   A prismoire on each monitor, or one over them all. (each)\n"
    "-seed [x]       This option specifies the seed of the random numbers,\n"
    "                from 0 to 4294967295. (the clock)\n"
    "\n"
    "XPrismoire is free software, distributed under the terms of the\n"
    "MIT licence, with no warranty.\n"
    "\n";

const OptionRow* row_named(const std::string& word) {
    for (const OptionRow* row = option_table; row->name; ++row)
        if (word == row->name) return row;
    return nullptr;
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
        EXPECT_EQ(help_words.count(word), 1u) << word << " is missing from the help text";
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
    const std::regex range(R"(from (-?[0-9]+) to (-?[0-9]+))");
    std::set<std::string> stated;
    for (const HelpEntry& entry : help_entries()) {
        ASSERT_FALSE(entry.words.empty()) << entry.text;
        const std::string& word = entry.words.front();
        const OptionRow* row = row_named(word);
        if (!row) continue;  // a toolkit option
        SCOPED_TRACE(entry.text);
        std::smatch m;
        if (std::regex_search(entry.text, m, number)) {
            ASSERT_EQ(row->kind, OptionKind::integer) << word;
            EXPECT_EQ(std::stoi(m[1].str()), row->default_number) << word;
            stated.insert(word);
        } else if (entry.text.find("(Default)") != std::string::npos) {
            // A flag marked as the default: the setting starts as it sets it.
            ASSERT_TRUE(row->kind == OptionKind::flag_on || row->kind == OptionKind::flag_off) << word;
            EXPECT_EQ(start.*row->flag, row->kind == OptionKind::flag_on) << word;
            stated.insert(word);
        } else if (row->kind == OptionKind::string && std::regex_search(entry.text, m, word_in_parentheses)) {
            ASSERT_NE(row->default_text, nullptr) << word;
            EXPECT_EQ(m[1].str(), row->default_text) << word;
            EXPECT_EQ(start.*row->text, row->default_text) << word;
            stated.insert(word);
        } else if (row->kind == OptionKind::optional_number && std::regex_search(entry.text, m, range)) {
            // No default in the table: the values it takes instead.
            EXPECT_EQ(std::stoll(m[1].str()), row->minimum) << word;
            EXPECT_EQ(std::stoll(m[2].str()), row->maximum) << word;
            EXPECT_FALSE(start.*row->optional_number) << word;
            stated.insert(word);
        }
    }
    // Every number option states its default, or its range, in the help text.
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (row->kind == OptionKind::integer || row->kind == OptionKind::optional_number) {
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
            if (!row || (row->kind != OptionKind::integer && row->kind != OptionKind::optional_number)) continue;
            SCOPED_TRACE(plain);
            std::smatch m;
            if (std::regex_search(entry.text, m, stated_default)) {
                EXPECT_EQ(row->kind, OptionKind::integer) << "a default that the table does not have";
                int value = std::stoi(m[2].str());
                EXPECT_EQ(m[1].matched ? -value : value, row->default_number);
                ++defaults_seen;
            }
            if (std::regex_search(entry.text, m, stated_range)) {
                long long low = std::stoll(m[2].str()), high = std::stoll(m[4].str());
                EXPECT_EQ(m[1].matched ? -low : low, row->minimum);
                EXPECT_EQ(m[3].matched ? -high : high, row->maximum);
                ++ranges_seen;
            }
        }
    }
    // -lines, -circles, -line-thickness, -circle-size and -size give both,
    // -seed its range.
    EXPECT_GE(defaults_seen, 5);
    EXPECT_GE(ranges_seen, 6);
}
