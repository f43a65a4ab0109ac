// The texts that describe the options, the help text and the man page,
// against the option table: every option named, every default and range
// the same.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"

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
    "-picture [file] Write a frame to the PNG file and quit, with no display.\n"
    "-picture-frame [x]\n"
    "                This option specifies the frame written to the file. (1)\n"
    "\n"
    "XPrismoire is free software, distributed under the terms of the\n"
    "MIT licence, with no warranty.\n"
    "\n";

// Looks a plain option word up by exact match, and gives null for a word the table does not have,
// such as the toolkit's -display. The table ends at a row whose name is null, so there is no size
// to keep in step.
const OptionRow* row_named(const std::string& word) {
    for (const OptionRow* row = option_table; row->name; ++row)
        if (word == row->name) return row;
    return nullptr;
}

// The line breaks are dropped and blank lines are kept as empty strings. A break at the very end
// adds no extra line.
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
    // The entry's lines joined by line breaks, with the indentation kept. A phrase that runs over
    // two lines is therefore not found by a pattern with a plain blank in it.
    std::string text;
};

// Lines that start with neither a hyphen nor a blank, such as the title and the licence, belong to
// no entry.
std::vector<HelpEntry> help_entries() {
    std::vector<HelpEntry> entries;
    for (const std::string& line : lines_of(help_text)) {
        if (!line.empty() && line[0] == '-') {
            HelpEntry entry;
            std::istringstream split(line);
            for (std::string word; split >> word;) {
                // Takes the comma off "-h," so that it matches the table's "-h".
                if (!word.empty() && word.back() == ',') word.pop_back();
                // A hyphen has to come first, so the default "(-1)" on the -animation-fix line is
                // not mistaken for an option. A lone hyphen is no option either.
                if (word.size() > 1 && word[0] == '-') entry.words.push_back(word);
            }
            entry.text = line;
            entries.push_back(entry);
        } else if (!line.empty() && line[0] == ' ' && !entries.empty()) {
            // Needs an entry to add to; an indented line before the first option is dropped.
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

// A page that cannot be opened gives no lines and so an empty result, not an error. Callers have
// to notice that themselves, or their loops would pass without checking anything.
std::vector<ManEntry> man_entries() {
    std::ifstream in(XPRISMOIRE_SOURCE_DIR "/man/xprismoire.1");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<ManEntry> entries;
    bool in_options = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 is a test for a prefix. A section heading switches the collecting
        // on for OPTIONS and off for another section.
        if (lines[i].rfind(".SH", 0) == 0) {
            in_options = lines[i] == ".SH OPTIONS";
            continue;
        }
        if (!in_options) continue;
        // The tag is the line after .TP, so there must be one. As a prefix test this also takes a
        // .TP with an indent after it.
        if (lines[i].rfind(".TP", 0) == 0 && i + 1 < lines.size()) {
            entries.push_back({lines[i + 1], ""});
            // Steps over the tag line, which would otherwise be read again as the first line of
            // the entry's text.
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
    // A blank takes the place of the font change, so words that just a font change separates do
    // not run together: "\fB\-h\fR" becomes " \-h ".
    tag = std::regex_replace(tag, std::regex(R"(\\f[BIRP])"), " ");
    for (char& c : tag)
        if (c == ',' || c == '"') c = ' ';
    std::set<std::string> words;
    std::istringstream split(tag);
    // Keeps the words that start with an escaped hyphen and so drops arguments such as [x].
    for (std::string word; split >> word;)
        if (word.rfind("\\-", 0) == 0) words.insert(word);
    return words;
}

// An option word as the man page writes it: every hyphen as "\-".
std::string roff_word(const std::string& word) {
    std::string out;
    // Turns "-line-thickness" into "\-line\-thickness", the form that tag_words returns, so that
    // the two can be compared as they are.
    for (char c : word) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

}  // namespace

// The expected text takes its version from the same build macro, so a new version number needs no
// edit here. Another change to the help has to be made in both places.
TEST(SettingsTexts, HelpTextIsKeptByteForByte) { EXPECT_STREQ(help_text, expected_help); }

TEST(SettingsTexts, HelpTextAndManPageNameEveryOptionOfTheTable) {
    std::set<std::string> help_words;
    for (const HelpEntry& entry : help_entries()) help_words.insert(entry.words.begin(), entry.words.end());
    std::set<std::string> man_words;
    const std::vector<ManEntry> entries = man_entries();
    // Stops here, because without entries each row of the table would fail below and bury the real
    // cause.
    ASSERT_FALSE(entries.empty()) << "no OPTIONS entries in the man page";
    for (const ManEntry& entry : entries) {
        // Held in a variable because begin() and end() must come from the same set; two calls
        // would give iterators into two different ones.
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
    // This direction is checked for the help text alone. An extra entry in the man page does not
    // fail the test.
    for (const std::string& word : help_words)
        EXPECT_TRUE(row_named(word) || toolkit.count(word)) << word << " is in the help text only";
}

// Compares three things: what the help text says, what the table's row says and, for flags, texts
// and the optional number, what set_defaults really stores.
TEST(SettingsTexts, DefaultsTheHelpTextStatesAreTheTables) {
    Settings start;
    set_defaults(start);
    // Matches both "(Default value is 50)" and the short "(80)" or "(-1)", with the number as the
    // first group.
    const std::regex number(R"(\((?:Default value is )?(-?[0-9]+)\))");
    // Takes one word without blanks, such as "(auto)". The seed's "(the clock)" does not match, as
    // it holds a blank.
    const std::regex word_in_parentheses(R"(\(([^()\s]+)\))");
    const std::regex range(R"(from (-?[0-9]+) to (-?[0-9]+))");
    // The options whose statement was found. A pattern that no longer matched would skip its
    // checks in silence, and the end of the test uses this set to catch that.
    std::set<std::string> stated;
    for (const HelpEntry& entry : help_entries()) {
        // front() on an empty list is undefined, so the test must stop before the next line.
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
            // For -noroot, marked as the default, the kind is flag_off, so the right side is false
            // and start.root must be false as well.
            EXPECT_EQ(start.*row->flag, row->kind == OptionKind::flag_on) << word;
            stated.insert(word);
        } else if (row->kind == OptionKind::string && std::regex_search(entry.text, m, word_in_parentheses)) {
            // Must come before the comparisons, since comparing a std::string with a null pointer
            // is undefined.
            ASSERT_NE(row->default_text, nullptr) << word;
            EXPECT_EQ(m[1].str(), row->default_text) << word;
            EXPECT_EQ(start.*row->text, row->default_text) << word;
            stated.insert(word);
        } else if (row->kind == OptionKind::optional_number && std::regex_search(entry.text, m, range)) {
            // No default in the table: the values it takes instead.
            EXPECT_EQ(std::stoll(m[1].str()), row->minimum) << word;
            // Read as long long because the seed's upper end, 4294967295, does not fit a 32-bit
            // int.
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
    // The loop above does not ask for text options, so this one is named on its own. Its default
    // stands on a continuation line, which also shows that those lines are joined to the entry.
    EXPECT_EQ(stated.count("-animation-file"), 1u);
}

TEST(SettingsTexts, DefaultsAndRangesTheManPageStatesAreTheTables) {
    // The man page writes a minus as "\-", which stoi cannot read, so the sign is a group apart
    // from the digits.
    const std::regex stated_default(R"(Default: (\\-)?([0-9]+))");
    const std::regex stated_range(R"(from (\\-)?([0-9]+) to (\\-)?([0-9]+))");
    int defaults_seen = 0, ranges_seen = 0;
    for (const ManEntry& entry : man_entries()) {
        for (const std::string& word : tag_words(entry.tag)) {
            // Undoes the escaping so that the word can be looked up in the table.
            std::string plain = std::regex_replace(word, std::regex(R"(\\-)"), "-");
            const OptionRow* row = row_named(plain);
            if (!row || (row->kind != OptionKind::integer && row->kind != OptionKind::optional_number)) continue;
            SCOPED_TRACE(plain);
            std::smatch m;
            if (std::regex_search(entry.text, m, stated_default)) {
                EXPECT_EQ(row->kind, OptionKind::integer) << "a default that the table does not have";
                int value = std::stoi(m[2].str());
                // For "Default: \-1" the digits give 1 and the matched sign group turns it into
                // -1.
                EXPECT_EQ(m[1].matched ? -value : value, row->default_number);
                ++defaults_seen;
            }
            // Separate from the default above: an entry may state either, both or neither, and
            // what it does state must agree with the table.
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
    // Lower bounds, so the page may state more. Too few means that the wording has moved away from
    // the patterns and the comparisons no longer run.
    EXPECT_GE(ranges_seen, 6);
}
