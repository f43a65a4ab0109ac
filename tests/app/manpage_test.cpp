#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "display/composer.h"

namespace {

const std::string man_page = XPRISMOIRE_SOURCE_DIR "/man/xprismoire.1";

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Roff source to the words a reader sees: "\-" is the hyphen of an option
// word; font changes and the no-hyphenation mark disappear.
std::string plain_text(std::string line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[i + 1];
        if (next == '-') {
            out += '-';
            ++i;
        } else if (next == '%' || next == '&') {
            ++i;
        } else if (next == 'f' && i + 2 < line.size()) {
            i += 2;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The option words that head the entries of the OPTIONS section: the line
// after each .TP, split at blanks, commas and quotes.
std::set<std::string> documented_options(const std::vector<std::string>& lines) {
    std::set<std::string> words;
    bool in_options = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(".SH", 0) == 0) {
            in_options = lines[i] == ".SH OPTIONS";
            continue;
        }
        if (!in_options || lines[i].rfind(".TP", 0) != 0 || i + 1 == lines.size())
            continue;
        std::string tag = plain_text(lines[i + 1]);
        for (char& c : tag)
            if (c == ',' || c == '"') c = ' ';
        std::istringstream split(tag);
        for (std::string word; split >> word;)
            if (word.size() > 1 && word[0] == '-') words.insert(word);
    }
    return words;
}

TEST(ManPage, FormatsWithoutAnyWarning) {
    ASSERT_EQ(man_page.find('\''), std::string::npos) << "cannot quote " << man_page;
    const std::string command = "LC_ALL=C groff -man -ww -z '" + man_page + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << command << "\n" << output;
    EXPECT_EQ(output, "") << command;
}

TEST(ManPage, DocumentsEveryProgramOption) {
    const auto lines = read_lines(man_page);
    ASSERT_FALSE(lines.empty()) << "cannot read " << man_page;
    // Kept here on purpose instead of taken from the option table, so that a
    // new option shows up as a test to update together with the page.
    const char* const option_words[] = {
        "-h",        "-help",           "-root",          "-noroot",
        "-quit",     "-noquit",         "-lines",         "-circles",
        "-line-thickness", "-circle-size", "-size",       "-speed",
        "-change",   "-wait",           "-animation-fix", "-animation-file",
        "-window-id", "-seed",
    };
    const auto documented = documented_options(lines);
    for (const char* word : option_words)
        EXPECT_EQ(documented.count(word), 1u) << word << " has no entry under OPTIONS";
}

// The composers' table is the one source of -compose's words: the man page's
// entry and the README's row name every one of them, and nothing else.
TEST(ManPage, ComposeNamesEveryWordOfTheComposersTable) {
    const auto lines = read_lines(man_page);
    std::set<std::string> man_words;
    bool in_entry = false;
    for (const std::string& line : lines) {
        if (line.rfind(".BI \\-compose", 0) == 0) {
            in_entry = true;
            continue;
        }
        if (in_entry && (line.rfind(".TP", 0) == 0 || line.rfind(".SH", 0) == 0)) break;
        // A word of its own is set in bold: .B word or .BR word,
        if (in_entry && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
            std::istringstream split(line);
            std::string macro, word;
            split >> macro >> word;
            while (!word.empty() && (word.back() == ',' || word.back() == '.' || word.back() == ';')) word.pop_back();
            if (word.rfind("\\-", 0) != 0) man_words.insert(word);  // not an option word
        }
    }
    std::ifstream readme_file(XPRISMOIRE_SOURCE_DIR "/README.md");
    std::string readme_row;
    for (std::string line; std::getline(readme_file, line);)
        if (line.rfind("| `-compose W`", 0) == 0) readme_row = line;
    ASSERT_FALSE(readme_row.empty()) << "no -compose row in the README's table";
    const std::vector<std::string> words = composer_words();
    for (const std::string& word : words) {
        EXPECT_EQ(man_words.count(word), 1u) << word << " is not in the man page's -compose entry";
        EXPECT_NE(readme_row.find("`" + word + "`"), std::string::npos) << word << " is not in the README";
    }
    for (const std::string& word : man_words)
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word << " is no composer";
}

}  // namespace
