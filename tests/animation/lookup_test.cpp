// Where load_animations finds its file: the working directory, then the
// data directory, each name tried once and said when nothing opens; and the
// folders the program tries, in order, the build tree's only for the
// program in its build folder.
#include "animation/store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/scratch.h"

namespace {

using scratch::StoreTest;

// Something in the store for a load to replace.
const std::string example_file = scratch::example_animation_file();

// Where load_animations finds its file. Runs in a folder of its own, with
// another folder as the data directory.
class AnimationLookup : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        root_ = scratch::test_dir();
        work_ = root_ / "work";
        data_ = root_ / "data";
        std::filesystem::create_directories(work_);
        std::filesystem::create_directories(data_);
        data_text_ = data_.string() + "/";
        saved_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(work_);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd_);
        StoreTest::TearDown();
    }
    // Which file was read: the count of its one picture tells.
    static std::string file_with_count(int count) {
        return "1 1 " + std::to_string(count) + " 1 1 1 2 3 4 5 6\n";
    }
    // Loads the name as the program does, with the data directory here.
    void load(const char* name) { load_animations(st, name, data_text_.c_str()); }
    std::int64_t loaded_count() const {
        if (st.animations_number != 1 || !st.animations[0].pictures) return -1;
        return st.animations[0].pictures[0].hold_seconds;
    }

    std::filesystem::path root_, work_, data_, saved_cwd_;
    std::string data_text_;
};

TEST_F(AnimationLookup, WorkingDirectoryWinsThenDataDirectory) {
    struct Case {
        const char* what;
        bool in_work;
        bool in_data;
        std::int64_t count;  // -1: nothing loaded
    };
    const std::vector<Case> cases = {
        {"both", true, true, 1},
        {"only the working directory", true, false, 1},
        {"only the data directory", false, true, 2},
        {"neither", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(work_ / "animation.dat");
        std::filesystem::remove(data_ / "animation.dat");
        if (c.in_work) scratch::write_file(work_ / "animation.dat", file_with_count(1));
        if (c.in_data) scratch::write_file(data_ / "animation.dat", file_with_count(2));
        read_text(example_file);  // something to be replaced
        load("animation.dat");
        EXPECT_EQ(loaded_count(), c.count);
        if (c.count < 0) {
            EXPECT_EQ(st.animations_number, 0);
            EXPECT_EQ(st.animations, nullptr);
        }
    }
}

TEST_F(AnimationLookup, SaysWhatItTriedWhenNothingOpens) {
    // A data directory written without its closing slash is the same folder.
    std::string folder = data_.string();
    scratch::write_file(data_ / "found.dat", file_with_count(5));
    AnimationSearch found = load_animations(st, "found.dat", folder.c_str());
    EXPECT_TRUE(found.found);
    EXPECT_EQ(loaded_count(), 5);
    EXPECT_EQ(no_file_line(found), "");

    AnimationSearch missing = load_animations(st, "missing.dat", folder.c_str());
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(st.animations_number, 0);
    ASSERT_GE(missing.tried.size(), 2u);
    EXPECT_EQ(missing.tried[0], "missing.dat");
    EXPECT_EQ(missing.tried[1], folder + "/missing.dat");
    std::string line = no_file_line(missing);
    EXPECT_EQ(line.rfind("xprismoire: no animation file found (tried: missing.dat, " + folder + "/missing.dat", 0),
              0u)
        << line;
    EXPECT_EQ(line.back(), ')');
}

// An absolute name names one file: a file of that name under the data
// directory is not taken for it.
TEST_F(AnimationLookup, AnAbsoluteNameIsTriedAsItStandsOnly) {
    std::string name = "/xprismoire-absent-" + std::to_string(::getpid()) + "/anim.dat";
    ASSERT_FALSE(std::filesystem::exists(name));
    scratch::write_file(data_text_ + name, file_with_count(3));
    load(name.c_str());
    EXPECT_EQ(st.animations_number, 0);
}

TEST_F(AnimationLookup, NamesOfAnyLengthAreNeitherCutNorOverrun) {
    // Over 481 characters, through real folders, found under the data directory.
    std::string name;
    for (int i = 0; i < 6; ++i) name += std::string(100, char('a' + i)) + "/";
    name += "anim.dat";
    ASSERT_GT(name.size(), 481u);
    scratch::write_file(data_text_ + name, file_with_count(4));
    load(name.c_str());
    EXPECT_EQ(loaded_count(), 4);

    // Far longer than any path, found nowhere.
    std::string huge(20000, 'n');
    load(huge.c_str());
    EXPECT_EQ(st.animations_number, 0);
}

// Each folder's name once, whichever way the folder was written: a data
// directory configured without its closing slash is the folder beside an
// installed program all the same.
TEST(AnimationCandidates, EveryFolderOnceInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> folders;
        std::vector<std::string> tried;
    };
    const std::vector<Case> cases = {
        {"no folders", {"", "", ""}, {"a.dat"}},
        {"the data directory", {"", "/usr/lib/X11/XPrismoire/", ""}, {"a.dat", "/usr/lib/X11/XPrismoire/a.dat"}},
        {"installed where it was built for", {"", "/usr/lib/X11/XPrismoire", "/usr/lib/X11/XPrismoire/"},
         {"a.dat", "/usr/lib/X11/XPrismoire/a.dat"}},
        {"installed elsewhere", {"", "/usr/local/lib/X11/XPrismoire/", "/opt/p/lib/X11/XPrismoire/"},
         {"a.dat", "/usr/local/lib/X11/XPrismoire/a.dat", "/opt/p/lib/X11/XPrismoire/a.dat"}},
        {"the build tree first", {"/src/data/", "/usr/local/lib/X11/XPrismoire/", ""},
         {"a.dat", "/src/data/a.dat", "/usr/local/lib/X11/XPrismoire/a.dat"}},
    };
    for (const Case& c : cases) EXPECT_EQ(animation_candidates("a.dat", c.folders), c.tried) << c.what;
    // An empty name is no name of its own; in a folder, it names the folder.
    EXPECT_EQ(animation_candidates("", {"/d/", "/d"}), (std::vector<std::string>{"/d/"}));
}

// The build tree's rule: only the program in its build folder, run from the
// top of the source tree or of the build tree, and never in a build made
// without it.
TEST(AnimationCandidates, BuildTreeDataFolderOnlyForTheBuildTreesProgram) {
    namespace fs = std::filesystem;
    const fs::path root = scratch::test_dir();
    const fs::path source = root / "source", build = source / "build", tests = build / "tests",
                   prefix_bin = root / "prefix" / "bin";
    for (const fs::path& dir : {tests, prefix_bin}) fs::create_directories(dir);
    fs::create_directory_symlink(build, root / "linked-build");
    const std::string data = source.string() + "/data/";
    struct Case {
        const char* what;
        fs::path program, working_dir, build_dir;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"from the top of the source tree", build / "xprismoire", source, build, data},
        {"from the build folder", build / "xprismoire", build, build, data},
        {"the build folder named through a link", build / "xprismoire", source, root / "linked-build", data},
        {"the build folder with a closing slash", build / "xprismoire", source, build.string() + "/", data},
        {"from a folder of the tests", build / "xprismoire", tests, build, ""},
        {"from a folder elsewhere", build / "xprismoire", root, build, ""},
        {"an installed program", prefix_bin / "xprismoire", source, build, ""},
        {"a program in another build folder", tests / "xprismoire", source, build, ""},
        {"a build without the rule", build / "xprismoire", source, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_tree_data_dir(c.program.string(), c.working_dir.string(), c.build_dir.string(),
                                      source.string()),
                  c.expected)
            << c.what;
    EXPECT_EQ(build_tree_data_dir("xprismoire", source.string(), build.string(), source.string()), "")
        << "a name without a folder";
}

TEST_F(AnimationLookup, NoNameMeansNoAnimations) {
    read_text(example_file);
    load(nullptr);
    EXPECT_EQ(st.animations_number, 0);
}

}  // namespace
