// The Debian package, made as `make package` makes it (scripts/package.sh: a
// build of its own for /usr, in build-deb beside this build tree): its control
// fields, the files it holds and how, Debian's own checks of the package and
// of the program's hardening, and the program run from the unpacked tree as
// it runs once installed. Nothing is installed on the machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/xvfb.h"

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The version the program gives in its help text ("XPrismoire-2.0.1").
std::string program_version() {
    ShellResult help = shell(quoted(XPRISMOIRE_BINARY) + " -help 2>&1");
    std::smatch found;
    return std::regex_search(help.out, found, std::regex("XPrismoire-([0-9][0-9.]*[0-9])")) ? found[1].str() : "";
}

// Package names in a Depends field, without versions or alternatives.
std::set<std::string> depended_on(const std::string& field) {
    std::set<std::string> names;
    std::regex name("(^|[,|]) *([a-z0-9][a-z0-9.+-]*)");
    for (std::sregex_iterator i(field.begin(), field.end(), name), end; i != end; ++i) names.insert((*i)[2]);
    return names;
}

struct Entry {
    std::string mode, owner, path;
};

// `dpkg-deb -c`: mode, owner/group, size, date, time, path (a link's
// "-> target" does not occur in this package).
std::vector<Entry> contents(const std::string& deb) {
    std::vector<Entry> entries;
    std::istringstream lines(shell("dpkg-deb -c " + quoted(deb)).out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Entry e;
        std::string size, date, time;
        words >> e.mode >> e.owner >> size >> date >> time >> e.path;
        entries.push_back(e);
    }
    return entries;
}

// A key's value in the [Desktop Entry] file, or "".
std::string desktop_value(const std::string& text, const std::string& key) {
    std::smatch found;
    return std::regex_search(text, found, std::regex("(^|\n)" + key + "=([^\n]*)")) ? found[2].str() : "";
}

const std::map<std::string, std::string> packaged_files = {
    {"./usr/bin/xprismoire", "-rwxr-xr-x"},
    {"./usr/lib/X11/XPrismoire/animation.dat", "-rw-r--r--"},
    {"./usr/share/man/man1/xprismoire.1.gz", "-rw-r--r--"},
    {"./usr/share/doc/xprismoire/copyright", "-rw-r--r--"},
    {"./usr/share/doc/xprismoire/changelog.gz", "-rw-r--r--"},
    {"./usr/share/metainfo/invalid.xprismoire.xprismoire.metainfo.xml", "-rw-r--r--"},
    {"./usr/share/applications/xprismoire.desktop", "-rw-r--r--"},
    {"./usr/share/icons/hicolor/48x48/apps/xprismoire.png", "-rw-r--r--"},
    {"./usr/share/xscreensaver/config/xprismoire.xml", "-rw-r--r--"},
};

// The folder the package's program looks in, as it was built.
const std::string packaged_data_dir = "/usr/lib/X11/XPrismoire/";

// The lines of a checker's report that begin with one of the tags' letters
// and a colon ("E: ...", "W: ...").
std::string tagged_lines(const std::string& report, const std::string& letters) {
    std::string found;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 1 && line[1] == ':' && letters.find(line[0]) != std::string::npos) found += line + "\n";
    return found;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(DebianPackage, ControlFilesAndTheUnpackedProgram) {
    const std::string out = temp_dir("deb");
    ShellResult built = shell("bash " + quoted(XPRISMOIRE_SOURCE_DIR "/scripts/package.sh") + " " +
                              quoted(XPRISMOIRE_SOURCE_DIR "/build-deb") + " " + quoted(out) + " 2>&1");
    ASSERT_EQ(built.status, 0) << built.out;

    const std::string version = program_version();
    ASSERT_FALSE(version.empty());
    const std::string arch = trimmed(shell("dpkg --print-architecture").out);
    const std::string deb = out + "/xprismoire_" + version + "_" + arch + ".deb";
    ASSERT_TRUE(exists(deb)) << deb << "\n" << built.out;

    {
        SCOPED_TRACE("control fields");
        struct Field {
            const char* name;
            std::string value;
        };
        for (const Field& f : std::vector<Field>{{"Package", "xprismoire"},
                                                 {"Version", version},
                                                 {"Architecture", arch},
                                                 {"Section", "x11"},
                                                 {"Priority", "optional"}})
            EXPECT_EQ(trimmed(shell("dpkg-deb -f " + quoted(deb) + " " + f.name).out), f.value) << f.name;

        EXPECT_TRUE(std::regex_match(trimmed(shell("dpkg-deb -f " + quoted(deb) + " Maintainer").out),
                                     std::regex("[^<>]*[^ <>] <[^ <>@]+@[^ <>@]+>")));
        // A summary line under 80 columns, then a longer text.
        std::string description = shell("dpkg-deb -f " + quoted(deb) + " Description").out;
        std::string summary = description.substr(0, description.find('\n'));
        EXPECT_FALSE(summary.empty());
        EXPECT_LT(summary.size(), 80u);
        EXPECT_GT(description.size(), summary.size() + 40) << description;
        // The X libraries the program draws with, computed from the binary.
        std::set<std::string> depends = depended_on(shell("dpkg-deb -f " + quoted(deb) + " Depends").out);
        for (const char* library : {"libc6", "libx11-6", "libxt6", "libxaw7", "libxpm4"})
            EXPECT_TRUE(depends.count(library)) << library;
    }

    {
        SCOPED_TRACE("file list");
        std::set<std::string> files;
        for (const Entry& e : contents(deb)) {
            EXPECT_EQ(e.owner, "root/root") << e.path;
            EXPECT_EQ(e.path.rfind("./usr/", 0), 0u) << e.path;
            if (e.mode[0] == 'd') {
                EXPECT_EQ(e.mode, "drwxr-xr-x") << e.path;
                continue;
            }
            files.insert(e.path);
            auto expected = packaged_files.find(e.path);
            if (expected == packaged_files.end())
                ADD_FAILURE() << "not meant to be in the package: " << e.path;
            else
                EXPECT_EQ(e.mode, expected->second) << e.path;
        }
        for (const auto& [path, mode] : packaged_files) EXPECT_TRUE(files.count(path)) << "missing " << path;
    }

    const std::string root = out + "/root";
    ASSERT_EQ(shell("dpkg-deb -x " + quoted(deb) + " " + quoted(root)).status, 0);

    {
        SCOPED_TRACE("unpacked files");
        EXPECT_EQ(read_file(root + "/usr/lib/X11/XPrismoire/animation.dat"),
                  read_file(XPRISMOIRE_SOURCE_DIR "/data/animation.dat"));
        // The manual page names the folders of the package, not those of the
        // default prefix the source's page is written for.
        ShellResult page = shell("gzip -dc " + quoted(root + "/usr/share/man/man1/xprismoire.1.gz"));
        EXPECT_EQ(page.status, 0);
        EXPECT_EQ(page.out, replaced(read_file(XPRISMOIRE_SOURCE_DIR "/man/xprismoire.1"),
                                     "/usr/local/lib/X11/XPrismoire/", packaged_data_dir));
        EXPECT_EQ(page.out.find("/usr/local"), std::string::npos);
        EXPECT_NE(page.out.find(packaged_data_dir + "animation.dat"), std::string::npos);
        // The changelog's latest entry is this version.
        ShellResult changelog = shell("gzip -dc " + quoted(root + "/usr/share/doc/xprismoire/changelog.gz") +
                                      " | dpkg-parsechangelog -l - -S Version 2>&1");
        EXPECT_EQ(trimmed(changelog.out), version);
        // The menu entry starts the packaged program and shows the packaged icon.
        std::string entry = read_file(root + "/usr/share/applications/xprismoire.desktop");
        std::string exec = desktop_value(entry, "Exec");
        EXPECT_TRUE(exists(root + "/usr/bin/" + exec.substr(0, exec.find(' ')))) << exec;
        EXPECT_TRUE(exists(root + "/usr/share/icons/hicolor/48x48/apps/" + desktop_value(entry, "Icon") + ".png"));
    }

    {
        SCOPED_TRACE("Debian's checks");
        // lintian as strict as it goes; an error, a warning or an info tag
        // fails (only its note that it runs as root goes by).
        ShellResult lintian = shell("lintian --pedantic --display-info --display-experimental " + quoted(deb) + " 2>&1");
        EXPECT_EQ(lintian.status, 0) << lintian.out;
        EXPECT_EQ(tagged_lines(lintian.out, "EWI"), "") << lintian.out;
        // Every hardening of the build, found in the packaged program.
        ShellResult hardening = shell("hardening-check " + quoted(root + "/usr/bin/xprismoire") + " 2>&1");
        EXPECT_EQ(hardening.status, 0) << hardening.out;
        EXPECT_EQ(hardening.out.find(": no"), std::string::npos) << hardening.out;
        // What software centres read.
        ShellResult metainfo = shell("appstreamcli validate --no-net " +
                                     quoted(root + "/usr/share/metainfo/invalid.xprismoire.xprismoire.metainfo.xml") +
                                     " 2>&1");
        EXPECT_EQ(metainfo.status, 0) << metainfo.out;
        EXPECT_EQ(tagged_lines(metainfo.out, "EW"), "") << metainfo.out;
    }

    // The program found by name through PATH, from an empty folder, as a
    // user runs it once the package is installed. Refusing an -animation-fix
    // beyond the loaded animations with "from 0 to 5" shows that it read the
    // six packaged animations from beside its bin folder; a file that is
    // nowhere is looked for in the package's folder first, then beside the
    // program, each once.
    if (exists(packaged_data_dir + "animation.dat"))
        GTEST_SKIP() << "an animation file is installed in " << packaged_data_dir
                     << ", which the program reads first: the run could not tell which one it found";
    XvfbServer server(320, 240);
    const std::string empty = temp_dir("empty");
    char* resolved = realpath(root.c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string beside = std::string(resolved) + "/usr/lib/X11/XPrismoire/";
    std::free(resolved);
    struct Run {
        const char* options;
        int status;
        std::string message;  // expected on standard error, or "" for nothing
        bool whole;           // the message is all of it
    };
    for (const Run& run : {Run{"-root -quit", 0, "", true},
                           Run{"-root -quit -animation-fix 6", 2, "from 0 to 5", false},
                           Run{"-root -quit -animation-file absent.dat", 0,
                               "xprismoire: no animation file found (tried: absent.dat, " + packaged_data_dir +
                                   "absent.dat, " + beside + "absent.dat)\n",
                               true}}) {
        ShellResult result = shell("cd " + quoted(empty) + " && env PATH=" + quoted(root + "/usr/bin:/usr/bin:/bin") +
                                   " DISPLAY=" + server.name() + " xprismoire " + run.options + " 2>&1");
        EXPECT_EQ(result.status, run.status) << run.options << "\n" << result.out;
        if (run.whole)
            EXPECT_EQ(result.out, run.message) << run.options;
        else
            EXPECT_NE(result.out.find(run.message), std::string::npos) << run.options << "\n" << result.out;
    }
}

// CPack in a build made for another data directory (this one, for the
// default prefix) refuses, saying how the package is made, rather than
// packaging a program that looks for its file outside the package.
TEST(DebianPackage, RefusedForABuildNotMadeForUsr) {
    std::string dir = XPRISMOIRE_DATA_DIR;
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    if (dir == "/usr/lib/X11/XPrismoire") GTEST_SKIP() << "this build is made for /usr";
    const std::string out = temp_dir("deb-refused");
    ShellResult built = shell("cd " + quoted(out) + " && cpack -G DEB --config " +
                              quoted(std::string(XPRISMOIRE_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                              quoted(out) + " 2>&1");
    EXPECT_NE(built.status, 0) << built.out;
    EXPECT_NE(built.out.find("scripts/package.sh"), std::string::npos) << built.out;
    EXPECT_EQ(shell("ls " + quoted(out) + "/*.deb 2>/dev/null").out, "");
}
