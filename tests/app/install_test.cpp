// The install step: program, animation file and manual page under the
// prefix, and the installed program finding its animation file there; and
// the program of the build tree finding the repository's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animation/store.h"

#include "support/xvfb.h"

namespace {

bool is_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int install_into(const std::string& prefix, const std::string& destdir = "") {
    std::string command = (destdir.empty() ? "" : "DESTDIR='" + destdir + "' ") + "cmake --install '" +
                          XPRISMOIRE_BUILD_DIR + "' --prefix '" + prefix + "' >/dev/null";
    return std::system(command.c_str());
}

const char* const installed_files[] = {"/bin/xprismoire", "/lib/X11/XPrismoire/animation.dat",
                                       "/share/man/man1/xprismoire.1"};

}  // namespace

TEST(Install, PrefixHoldsEverythingAndTheProgramFindsItsAnimations) {
    std::string prefix = temp_dir("prefix");
    ASSERT_EQ(install_into(prefix), 0);
    for (const char* file : installed_files) EXPECT_TRUE(is_file(prefix + file)) << file;

    // Run the installed copy from an empty folder: an -animation-fix beyond
    // the loaded animations is refused only when the file was found.
    XvfbServer server(320, 240);
    std::string empty = temp_dir("empty");
    std::string command = "cd '" + empty + "' && DISPLAY=" + server.name() + " '" + prefix +
                          "/bin/xprismoire' -quit -animation-fix 999 2>'" + empty + "/err'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string err;
    {
        std::ifstream in(empty + "/err");
        std::getline(in, err);
    }
    EXPECT_EQ(err.rfind("xprismoire: -animation-fix 999", 0), 0u) << err;
}

TEST(Install, DestdirStagesUnderItsRoot) {
    std::string stage = temp_dir("stage");
    ASSERT_EQ(install_into("/opt/xprismoire", stage), 0);
    for (const char* file : installed_files) EXPECT_TRUE(is_file(stage + "/opt/xprismoire" + file)) << file;
}

TEST(Install, DataDirectoryBesideTheProgram) {
    struct Case {
        const char* program;
        const char* data_dir;
    };
    for (const Case& c : std::vector<Case>{{"/usr/bin/xprismoire", "/usr/lib/X11/XPrismoire/"},
                                           {"/opt/p/bin/xprismoire", "/opt/p/lib/X11/XPrismoire/"},
                                           {"/work/build/xprismoire", ""},
                                           {"xprismoire", ""}})
        EXPECT_EQ(data_dir_beside(c.program), c.data_dir) << c.program;
}

// Run from the top of the source tree or of the build tree, the build's
// program reads data/animation.dat (six animations: an -animation-fix
// beyond them is refused); from any other folder it does not look there.
TEST(Install, TheBuildTreesProgramReadsTheRepositorysFile) {
    XvfbServer server(320, 240);
    std::string dir = XPRISMOIRE_DATA_DIR;
    if (dir.back() != '/') dir += '/';
    const bool installed = is_file(dir + "animation.dat");
    struct Case {
        std::string workdir;
        bool finds;
    };
    for (const Case& c : std::vector<Case>{{XPRISMOIRE_SOURCE_DIR, true},
                                           {XPRISMOIRE_BUILD_DIR, true},
                                           {temp_dir("elsewhere"), false}}) {
        SCOPED_TRACE(c.workdir);
        if (!c.finds && installed) continue;  // the installed file would be found
        RunResult run = run_program(server.name(), {"-quit", "-animation-fix", "6"}, 20, c.workdir);
        if (c.finds) {
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_NE(run.err.find("from 0 to 5"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "xprismoire: no animation file found (tried: animation.dat, " + dir + "animation.dat)\n");
        }
    }
}
