// A new user's first run: scripts/run.sh in a fresh copy of the repository's
// files, nothing built, no display. It builds the program, runs it on a
// private Xvfb with an animation started, saves a screenshot and says
// where, and ends with status 0; where convert cannot convert, the X window
// dump is the screenshot, and scripts/screenshots.sh keeps its dumps too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/shell.h"
#include "support/xvfb.h"

namespace {

// A script of the copy run as a user runs it, without a display, with a
// folder put first on PATH when one is given.
ShellResult run_script(const std::string& copy, const std::string& script, const std::string& options,
                       const std::string& first_on_path = "") {
    std::string path = first_on_path.empty() ? "" : "PATH=" + quoted(first_on_path) + ":\"$PATH\" ";
    return shell("cd " + quoted(copy) + " && env -u DISPLAY " + path + "bash " + script + " " + options +
                 " </dev/null 2>&1");
}

// The share of a picture's pixels that have its commonest colour: the
// background, where nothing is drawn.
double background_share(const std::string& picture) {
    ShellResult rgb = shell("convert " + quoted(picture) + " -depth 8 rgb:-");
    if (rgb.status != 0 || rgb.out.size() < 3) return -1;
    std::map<std::string, long> counts;
    long most = 0;
    for (std::size_t i = 0; i + 3 <= rgb.out.size(); i += 3) most = std::max(most, ++counts[rgb.out.substr(i, 3)]);
    return static_cast<double>(most) / static_cast<double>(rgb.out.size() / 3);
}

bool is_png(const std::string& path) { return read_file(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// An X window dump: its header's version field, big-endian, is 7.
bool is_xwd(const std::string& path) { return read_file(path).substr(4, 4) == std::string("\0\0\0\7", 4); }

}  // namespace

TEST(FirstRun, RunShFromAFreshCopyWithoutADisplay) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the scripts build a plain program of their own; the released suite runs them";
#endif
    const std::string source = XPRISMOIRE_SOURCE_DIR;
    if (shell("git -C " + quoted(source) + " rev-parse --is-inside-work-tree 2>/dev/null").status != 0)
        GTEST_SKIP() << "not a git work tree: no list of the repository's files";
    // The repository's files as they stand, as a clone would have them.
    const std::string copy = temp_dir("fresh-copy");
    ShellResult copied = shell("cd " + quoted(source) + " && git ls-files -z | tar --null -T - --ignore-failed-read " +
                               "-cf - 2>/dev/null | tar -C " + quoted(copy) + " -xf - 2>&1");
    ASSERT_EQ(copied.status, 0) << copied.out;
    ASSERT_FALSE(exists(copy + "/build"));

    const std::string png = copy + "/build/screenshot.png", xwd = copy + "/build/screenshot.xwd";
    {
        SCOPED_TRACE("the animation file found from the build tree: a figure forms");
        ShellResult run = run_script(copy, "scripts/run.sh", "-animation-fix 0");
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("screenshot saved to " + png + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("no animation file found"), std::string::npos) << run.out;
        ASSERT_TRUE(is_png(png));
        EXPECT_FALSE(exists(xwd));
        const double with_file = background_share(png);

        SCOPED_TRACE("the same without the file: no figure");
        run = run_script(copy, "scripts/run.sh", "-animation-fix 0 -animation-file tests/support/no-animations.dat");
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(is_png(png));
        const double without_file = background_share(png);
        // The figure gathers every line and circle on a few strokes; without
        // it they lie scattered over the cell.
        EXPECT_GT(with_file, 0.6);
        EXPECT_GT(with_file, without_file + 0.2) << "with the file " << with_file << ", without " << without_file;
    }

    // A convert first on the PATH that cannot convert anything.
    const std::string stand_in = copy + "/stand-in";
    std::filesystem::create_directories(stand_in);
    write_file(stand_in + "/convert", "#!/bin/sh\necho 'convert: no decode delegate for this image format' >&2\nexit 1\n");
    std::filesystem::permissions(stand_in + "/convert", std::filesystem::perms::owner_all);
    {
        SCOPED_TRACE("run.sh keeps the dump");
        ShellResult run = run_script(copy, "scripts/run.sh", "", stand_in);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("screenshot saved to " + xwd + "\n"), std::string::npos) << run.out;
        EXPECT_TRUE(is_xwd(xwd));
        EXPECT_FALSE(exists(png)) << "an older screenshot left as if it were this one";
    }
    {
        SCOPED_TRACE("screenshots.sh keeps its dumps and leaves the README's pictures alone");
        ShellResult run = run_script(copy, "scripts/screenshots.sh", "", stand_in);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("build/window.xwd build/stacked.xwd build/figure.xwd\n"), std::string::npos)
            << run.out;
        for (const char* name : {"window", "stacked", "figure"}) {
            EXPECT_TRUE(is_xwd(copy + "/build/" + name + ".xwd")) << name;
            const std::string picture = std::string("/docs/") + name + ".png";
            EXPECT_EQ(read_file(copy + picture), read_file(source + picture)) << name;
        }
    }
    if (!HasFailure()) std::filesystem::remove_all(copy);
}
