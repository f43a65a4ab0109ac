// The picture file: a frame written as a PNG with no display at all, the
// same pixels as -root -quit leaves on a server of that size for that
// seed, the same bytes for the same seed and settings; and its refusals,
// each one line with nothing left behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/confine.h"
#include "support/png_pixels.h"
#include "support/xvfb.h"

namespace {

// Takes its first list by value and appends to that copy, so a case's args stay unchanged and can
// go into both the picture run and the root run.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The names in a folder, to see that nothing half-written stays there.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder. Names
    // starting with a dot are skipped, which drops "." and "..".
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, so two listings of the same folder compare equal only once
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// Pixels that differ, and the first of them.
std::string differences(const Pixels& a, const Pixels& b) {
    // The sizes must match before the loop below, which reads b at a's coordinates.
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) +
               "x" + std::to_string(b.height);
    long count = 0;
    std::string first;
    // The && runs count++ only for a pixel that differs, so the position is noted once, in row
    // order. Differences at 5,0 and 2,1 give "2 pixels differ, first at 5,0".
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
    // Empty means equal, so a test can compare with "" and have the count and position printed
    // when it fails.
    return count ? std::to_string(count) + " pixels differ," + first : "";
}

// The size is kept apart from args because the two runs take it differently: the picture run as
// -geometry, the root run as the size of its server's screen.
struct Still {
    const char* name;
    int width, height;
    std::vector<std::string> args;
};

TEST(PictureFile, AFrameWrittenWithNoDisplayIsWhatTheRootShowsAndTheSameBytesEachTime) {
    const Still cases[] = {
        {"the defaults", 640, 480, {"-seed", "5"}},
        {"wide lines and large circles", 333, 200,
         {"-seed", "9", "-lines", "200", "-line-thickness", "30", "-circle-size", "60"}},
        {"a background by number and a small cell", 800, 600, {"-seed", "11", "-bg", "#204080", "-size", "40"}},
        {"a background by name, in other letters", 1000, 700, {"-seed", "13", "-bg", "Sky Blue"}},
        {"a background of one digit a channel", 300, 200, {"-seed", "3", "-bg", "#f80"}},
    };
    // One folder serves all the cases, so each case after the first writes over the still.png of
    // the one before.
    const std::string folder = temp_dir("picture");
    for (const Still& c : cases) {
        SCOPED_TRACE(c.name);
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        std::string path = folder + "/still.png";
        RunResult written = run_program("", with(c.args, {"-picture", path, "-geometry", size}));
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.err, "");
        std::optional<Pixels> picture = read_png(path);
        ASSERT_TRUE(picture) << "no RGB PNG at " << path;
        // Read before the second run, which writes to the same path.
        const std::string bytes = read_file(path);
        ASSERT_EQ(run_program("", with(c.args, {"-picture", path, "-geometry", size})).status, 0);
        EXPECT_EQ(read_file(path), bytes) << "the same seed and settings give other bytes";

        // A new server for each case, since the root is as large as the screen and must match the
        // picture pixel for pixel.
        XvfbServer server(c.width, c.height);
        RunResult root = run_program(server.name(), with(c.args, {"-root", "-quit"}));
        ASSERT_EQ(root.status, 0) << root.err;
        Display* dpy = server.connection();
        // The program has ended by now; what is grabbed is the background it left on the root.
        Pixels shown = grab(dpy, DefaultRootWindow(dpy), c.width, c.height);
        EXPECT_EQ(differences(*picture, shown), "");
    }
}

TEST(PictureFile, AFrameLaterIsAnotherPictureAndTheSameEachTime) {
    const std::string folder = temp_dir("picture-later");
    const std::vector<std::string> args = {"-seed", "21", "-geometry", "400x300"};
    ASSERT_EQ(run_program("", with(args, {"-picture", folder + "/first.png"})).status, 0);
    for (const char* name : {"/third.png", "/third-again.png"}) {
        RunResult run = run_program("", with(args, {"-picture", folder + name, "-picture-frame", "3"}));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(read_file(folder + "/third.png"), read_file(folder + "/third-again.png"));
    // Without this check, a -picture-frame that changed nothing would still pass the comparison
    // above.
    EXPECT_NE(read_file(folder + "/third.png"), read_file(folder + "/first.png")) << "the picture did not move on";
}

// One refusal: words need only occur somewhere in the error line. In the cases below, status 2
// goes with options turned down and 1 with a run that fails later.
struct Refused {
    const char* name;
    std::vector<std::string> args;  // besides -picture and the path, which is `path` in the folder
    const char* path;
    int status;
    const char* words;
    rlim_t memory = 0;  // an address-space limit, 0 for none
};

// One line and the status, and the folder as it was (a plain file and a
// folder in it, to name as the picture's path or its folder).
void expect_refused(const Refused& c) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp_dir("picture-refused");
    write_file(folder + "/plain.txt", "a file\n");
    mkdir((folder + "/folder").c_str(), 0755);
    // Listed after plain.txt and folder are made, so the comparison at the end expects both to be
    // there still.
    const std::vector<std::string> before = names_in(folder);
    std::vector<std::string> args = with(c.args, {"-picture", folder + "/" + c.path});
    rlim_t limit = c.memory;
    ProgramRun program("", args, "", {}, XPRISMOIRE_BINARY, [limit] {
        if (limit) limit_address_space(limit);
    });
    RunResult run = program.wait(60);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    // rfind from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(run.err.rfind("xprismoire: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(names_in(folder), before) << "something was left in the folder";
}

TEST(PictureFile, RefusedWithOneLineAndNothingLeftBehind) {
    const Refused cases[] = {
        {"a folder that is not there", {}, "missing/x.png", 1, "cannot write the picture file"},
        {"a folder that is a file", {}, "plain.txt/x.png", 1, "cannot write the picture file"},
        {"a name that is a folder", {}, "folder", 1, "cannot write the picture file"},
        {"the root", {"-root"}, "x.png", 2, "-root needs a display"},
        {"someone else's window", {"-window-id", "0x400001"}, "x.png", 2, "-window-id needs a display"},
        {"a display named", {"-display", ":5"}, "x.png", 2, "-display needs a display"},
        {"a colour nobody knows", {"-bg", "no-such-colour"}, "x.png", 2, "no such colour"},
        {"no frame 0", {"-picture-frame", "0"}, "x.png", 2, "-picture-frame"},
        {"-quit before the frame asked for", {"-quit", "-picture-frame", "2"}, "x.png", 1,
         "the run ended before frame 2"},
    };
    for (const Refused& c : cases) expect_refused(c);
}

TEST(PictureFile, APictureTooLargeForTheMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so the limited run below is not started in such a build.
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
    // 30000x30000 is 900,000,000 pixels, 2.7 GB even at three bytes each, above the limit of
    // 2,147,483,648 bytes. The cast comes before the shift because 2 << 30 does not fit in a
    // 32-bit int.
    expect_refused({"a size too large for the memory", {"-geometry", "30000x30000"}, "x.png", 1,
                    "does not fit in this machine's memory", rlim_t(2) << 30});
}

}  // namespace
