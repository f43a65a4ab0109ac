// Animation store: the animations read once at start-up from the animation
// file (looked up under its own name, then in the data directory), their
// dump on the d key, and their release on exit. Nothing changes the store
// after loading; playback only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One picture: target positions for the elements, held for count seconds.
// A value v stands for v / 100 of the cell's circumradius.
struct Picture {
    std::int64_t count;        // hold time in seconds, widened with its sign
    int lines_number;          // 1 where the file gives 0; negative as read
    int circles_number;        // likewise
    std::int8_t* line_data;    // 4 x lines_number: x1 y1 x2 y2; null when lines_number < 1
    std::int8_t* circle_data;  // 2 x circles_number: x y; null when circles_number < 1
};

struct Animation {
    int pictures_number;  // as read; may be 0 or negative
    Picture* pictures;    // null when pictures_number < 1
};

extern int animations_number;  // as read; 0 before loading and without a file
extern Animation* animations;  // null when animations_number < 1

// Folder tried, with the file name appended, when the name itself does not
// open. Ends in "/". Tests point it elsewhere.
extern const char* animation_data_dir;

// Upper bound on what one animation file may make the store allocate
// (records and value arrays). A file asking for more is refused as a whole.
extern std::size_t animation_memory_budget;
constexpr std::size_t default_animation_memory_budget = std::size_t{64} << 20;
// What the budget is charged for one array of that many bytes: the heap's
// own cost of the block, header, alignment and smallest chunk included.
std::uint64_t animation_block_cost(std::uint64_t bytes);

// The data directory of a program installed as PREFIX/bin/NAME:
// PREFIX/lib/X11/XPrismoire/ ("" for a program not under a bin folder).
std::string data_dir_beside(const std::string& program_path);

// Opens settings.animation_file, else animation_data_dir + that name, else
// the same name in the data directory beside the installed program, and
// reads it. Without either file there are no animations and no message.
void load_animations();

// Fill the store from an open file or from a block of bytes (which may hold
// NUL). Whatever the store held before is released first. name appears in
// the refusal message only.
void read_animations(std::FILE* file, const char* name = nullptr);
void read_animations(const void* bytes, std::size_t length, const char* name = nullptr);

// Prints the whole store on standard output (the d key), then flushes.
void dump_animations();
// The same text on any stream.
void dump_animations(std::FILE* out);

// Releases everything the store owns; afterwards animations_number is 0.
void free_animations();
