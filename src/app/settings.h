// Settings: every value the user can set, its default, the option table that
// takes the program's own options out of the command line before the toolkit
// sees it, the help text, the report of words nobody took, and the range
// check of the values that the rest of the program relies on.
#pragma once

#include <cstdint>
#include <string>

struct Settings {
    int width;           // drawing area, follows the real size
    int height;
    int root;            // 1: draw on the root window
    int quit;            // 1: one frame, then exit
    int lines;           // number of line elements
    int circles;         // number of circle elements
    int line_thickness;  // line widths are drawn from 0 .. line_thickness - 1
    int circle_size;     // diameters are drawn from 0 .. circle_size - 1
    int size;            // circumradius of the centre cell in pixels
    int speed;           // rotation step per frame, 1/64 degree
    int change;          // drift factor in millionths
    int wait;            // pause after each frame, microseconds
    int animation_fix;   // index of the animation always played, -1: random
    const char* animation_file;
    const char* window_id;  // a window to draw in instead of the root window
};

extern Settings settings;

enum OptionKind : std::int16_t {
    on_off_word = 0,
    flag_on = 1,
    flag_off = 2,
    integer = 3,
    string = 4,
    call = 5,
};

struct OptionSpec {
    const char* name;      // nullptr ends the table
    OptionKind kind;
    int Settings::*field;  // written by every kind but call
    const char* Settings::*text;  // written by string
    void (*operation)();   // called by call
};

extern const OptionSpec option_table[];
extern const char* const help_text;

// Largest element counts accepted: every element costs the server a
// graphics context and six requests per frame.
constexpr int max_elements = 10000;
// Largest bound for line widths and circle diameters, which are drawn from
// 0 to the bound - 1 and which the X protocol carries in 16 bits.
constexpr int max_drawn_size = 65536;

void set_defaults();
void parse_options(int& argc, char** argv);
void remove_argument(int& argc, char** argv, int index);
[[noreturn]] void print_help();
void report_unknown_parameters(int& argc, char** argv);

// The first value that the program cannot use, as one line for standard
// error ("xprismoire: ..."), or an empty string when all are usable.
std::string settings_problem(const Settings& s);
// Refuses unusable values: prints the line and exits with status 2.
void check_settings();
