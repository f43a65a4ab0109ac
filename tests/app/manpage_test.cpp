#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "x11/compose/composer.h"
#include "support/shell.h"
#include "support/xvfb.h"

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
        } else if (line.compare(i, 4, "\\(aq") == 0 || line.compare(i, 4, "\\(dq") == 0) {
            out += line[i + 2] == 'a' ? '\'' : '"';
            i += 3;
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

// What man shows a reader, at the widths of common terminals: a table or a
// line wider than the page is a warning there, which groff alone at its
// own width does not see.
TEST(ManPage, ManShowsItWithoutAnyWarningAt80And100Columns) {
    for (int width : {80, 100}) {
        SCOPED_TRACE(width);
        ShellResult shown = shell("LC_ALL=C MANWIDTH=" + std::to_string(width) + " man --warnings -l " +
                                  quoted(man_page) + " 2>&1 >/dev/null");
        EXPECT_EQ(shown.status, 0) << shown.out;
        EXPECT_EQ(shown.out, "");
    }
}

// The SYNOPSIS as a reader sees it: the alternatives in a bracket are
// joined by a bare bar, with no blank on either side, as in [-root|-noroot].
TEST(ManPage, TheSynopsisJoinsAlternativesWithABareBar) {
    ShellResult shown = shell("LC_ALL=C MANWIDTH=100 man -l " + quoted(man_page) +
                              " 2>/dev/null | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' | tr -s ' \\n' ' '");
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("[-monitors each|span]"), std::string::npos) << shown.out;
    for (std::size_t open = shown.out.find('['); open != std::string::npos; open = shown.out.find('[', open + 1)) {
        std::string group = shown.out.substr(open, shown.out.find(']', open) - open + 1);
        if (group.find('|') == std::string::npos) continue;
        EXPECT_EQ(group.find(" |"), std::string::npos) << group;
        EXPECT_EQ(group.find("| "), std::string::npos) << group;
    }
}

// The page's transcripts: a "$ xprismoire ..." line in an example, and the
// lines under it up to the next such line or the example's end, which are
// all that the program says on standard error.
struct Transcript {
    std::vector<std::string> args;
    std::string err;
};

// Words split at blanks, as the shell does with words in single quotes.
std::vector<std::string> shell_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted_text = false;
    for (char c : line) {
        if (c == '\'') {
            quoted_text = !quoted_text;
            in_word = true;
        } else if (c == ' ' && !quoted_text) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

std::vector<Transcript> page_transcripts(const std::vector<std::string>& lines) {
    const std::string prompt = "$ xprismoire";
    std::vector<Transcript> transcripts;
    bool in_example = false, in_transcript = false;
    for (const std::string& line : lines) {
        if (line.rfind(".EX", 0) == 0) in_example = true;
        if (line.rfind(".EE", 0) == 0) in_example = in_transcript = false;
        if (!in_example || line.rfind(".", 0) == 0) continue;
        const std::string text = plain_text(line);
        if (text.rfind(prompt, 0) == 0) {
            transcripts.push_back({shell_words(text.substr(prompt.size())), ""});
            in_transcript = true;
        } else if (in_transcript) {
            transcripts.back().err += text + "\n";
        }
    }
    return transcripts;
}

// What the page shows of refused and taken values is what the program does:
// each transcript run (with -quit before its words, so that a command line
// that is taken draws one frame and ends) says exactly the lines shown and
// ends with status 2, or says nothing and ends with status 0.
TEST(ManPage, TheTranscriptsOfThePageAreWhatTheProgramSays) {
    const auto transcripts = page_transcripts(read_lines(man_page));
    int refused = 0, taken = 0;
    for (const Transcript& t : transcripts) (t.err.empty() ? taken : refused) += 1;
    ASSERT_GE(refused, 4) << "the page shows refused values";
    ASSERT_GE(taken, 1) << "the page shows values that are taken";
    XvfbServer server(320, 240);
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (const Transcript& t : transcripts) {
        std::vector<std::string> args = {"-quit"};
        args.insert(args.end(), t.args.begin(), t.args.end());
        // From the top of the source tree, where the build's program finds
        // the repository's animation file and says nothing of it.
        runs.push_back(std::make_unique<ProgramRun>(server.name(), args, XPRISMOIRE_SOURCE_DIR));
    }
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        std::string command = "xprismoire";
        for (const std::string& word : transcripts[i].args) command += " " + word;
        SCOPED_TRACE(command);
        RunResult run = runs[i]->wait(20);
        EXPECT_EQ(run.status, transcripts[i].err.empty() ? 0 : 2);
        EXPECT_EQ(run.err, transcripts[i].err);
    }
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
