// Animation store: the animations read once at start-up from the animation
// file (looked up under its own name, then in the data directory), their
// dump on the d key, and their release on exit. Nothing changes the store
// after loading; playback only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One picture: target positions for the elements, held for hold_seconds.
// A value v stands for v / 100 of the cell's circumradius.
struct Picture {
    std::int64_t hold_seconds;  // how long it is held, widened with its sign
    int lines_number;          // 1 where the file gives 0; negative as read
    int circles_number;        // likewise
    std::int8_t* line_data;    // 4 x lines_number: x1 y1 x2 y2; null when lines_number < 1
    std::int8_t* circle_data;  // 2 x circles_number: x y; null when circles_number < 1
};

struct Animation {
    int pictures_number;  // as read; may be 0 or negative
    Picture* pictures;    // null when pictures_number < 1
};

// Upper bound on what one animation file may make the store allocate
// (records and value arrays). A file asking for more is refused as a whole.
constexpr std::size_t default_animation_memory_budget = std::size_t{64} << 20;

struct Store {
    int animations_number = 0;     // as read; 0 before loading and without a file
    Animation* animations = nullptr;  // null when animations_number < 1
    std::size_t memory_budget = default_animation_memory_budget;
};

// Folder tried, with the file name appended, when the name itself does not
// open. Ends in "/".
extern const char* const animation_data_dir;
// What the budget is charged for one array of that many bytes: the heap's
// own cost of the block, header, alignment and smallest chunk included.
std::uint64_t animation_block_cost(std::uint64_t bytes);

// The data directory of a program installed as PREFIX/bin/NAME:
// PREFIX/lib/X11/XPrismoire/ ("" for a program not under a bin folder).
std::string data_dir_beside(const std::string& program_path);

// The source tree's data folder (SOURCE/data/) for a program that runs from
// the folder it was built in (build_dir) with the top of the source or of
// the build tree as its working directory; "" otherwise, and always when
// build_dir is "" (a build for installing). An installed program never lives
// in its build folder, and a run from any other folder is not touched.
std::string build_tree_data_dir(const std::string& program_path, const std::string& working_dir,
                                const std::string& build_dir, const std::string& source_dir);

// The names tried for the animation file, in order: the name as it stands
// (unless it is ""), then the name in each folder that is not "" (a closing
// slash added where it is missing), each name once.
// An absolute name is tried as it stands only.
std::vector<std::string> animation_candidates(const std::string& name, const std::vector<std::string>& folders);

// The largest animation file read, for a budget: every value the store
// keeps takes at least two characters of text, so a larger file cannot be
// one the budget could hold but for its comments and blanks.
constexpr std::uint64_t largest_animation_file(std::size_t memory_budget) {
    return std::uint64_t{8} * memory_budget;
}

struct AnimationSearch {
    bool found = false;
    std::string refused;  // the line for a name that is there but no file to read, else ""
    std::vector<std::string> tried;  // every name tried, in order
};
// Opens the file of that name, else the same name in the build tree's data
// folder (run from the build tree), in data_dir and in the data directory
// beside the installed program, and reads the first that opens. Without any
// of them there are no animations.
AnimationSearch load_animations(Store& st, const char* name, const char* data_dir = animation_data_dir);
// The line for standard error when no file was found, or the one found was
// refused, else "".
std::string no_file_line(const AnimationSearch& search);

// Fill the store from an open file or from a block of bytes (which may hold
// NUL). Whatever the store held before is released first. name appears in
// the refusal message only.
void read_animations(Store& st, std::FILE* file, const char* name = nullptr);
void read_animations(Store& st, const void* bytes, std::size_t length, const char* name = nullptr);

// Prints the whole store on the stream (standard output for the d key),
// then flushes.
void dump_animations(const Store& st, std::FILE* out = stdout);

// Releases everything the store owns; afterwards animations_number is 0.
void free_animations(Store& st);
