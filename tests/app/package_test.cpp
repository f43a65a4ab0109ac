// The Debian package, built once from this build tree with CPack: its control
// fields, the files it holds and how, and the program run from the unpacked
// tree as it runs once installed. Nothing is installed on the machine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/xvfb.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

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
    {"./usr/share/applications/xprismoire.desktop", "-rw-r--r--"},
    {"./usr/share/icons/hicolor/48x48/apps/xprismoire.png", "-rw-r--r--"},
    {"./usr/share/xscreensaver/config/xprismoire.xml", "-rw-r--r--"},
};

}  // namespace

TEST(DebianPackage, ControlFilesAndTheUnpackedProgram) {
    // Built in a folder of its own so that a `make package` at the same time
    // does not share CPack's staging folder.
    const std::string out = temp_dir("deb");
    ShellResult built = shell("cd " + quoted(out) + " && cpack -G DEB --config " +
                              quoted(std::string(XPRISMOIRE_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                              quoted(out) + " 2>&1");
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
        ShellResult page = shell("gzip -dc " + quoted(root + "/usr/share/man/man1/xprismoire.1.gz"));
        EXPECT_EQ(page.status, 0);
        EXPECT_EQ(page.out, read_file(XPRISMOIRE_SOURCE_DIR "/man/xprismoire.1"));
        // The menu entry starts the packaged program and shows the packaged icon.
        std::string entry = read_file(root + "/usr/share/applications/xprismoire.desktop");
        std::string exec = desktop_value(entry, "Exec");
        EXPECT_TRUE(exists(root + "/usr/bin/" + exec.substr(0, exec.find(' ')))) << exec;
        EXPECT_TRUE(exists(root + "/usr/share/icons/hicolor/48x48/apps/" + desktop_value(entry, "Icon") + ".png"));
    }

    // The program found by name through PATH, from an empty folder, as a
    // user runs it once the package is installed. Refusing an -animation-fix
    // beyond the loaded animations with "from 0 to 5" shows that it read the
    // six packaged animations from beside its bin folder.
    if (exists(XPRISMOIRE_DATA_DIR "animation.dat"))
        GTEST_SKIP() << "an animation file is installed in " XPRISMOIRE_DATA_DIR
                        ", which the program reads first: the run could not tell which one it found";
    XvfbServer server(320, 240);
    const std::string empty = temp_dir("empty");
    struct Run {
        const char* options;
        int status;
        const char* message;  // expected on standard error, or "" for nothing
    };
    for (const Run& run : {Run{"-root -quit", 0, ""},
                           Run{"-root -quit -animation-fix 6", 2, "from 0 to 5"}}) {
        ShellResult result = shell("cd " + quoted(empty) + " && env PATH=" + quoted(root + "/usr/bin:/usr/bin:/bin") +
                                   " DISPLAY=" + server.name() + " xprismoire " + run.options + " 2>&1");
        EXPECT_EQ(result.status, run.status) << run.options << "\n" << result.out;
        if (*run.message)
            EXPECT_NE(result.out.find(run.message), std::string::npos) << run.options << "\n" << result.out;
        else
            EXPECT_EQ(result.out, "") << run.options;
    }
}
