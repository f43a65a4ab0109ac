// Settings: every value the user can set. The option table is the one place
// that knows each option: its word, its kind, the field it writes, its
// default and the values it accepts. The parser walks it to take the
// program's own options out of the command line before the toolkit sees
// them, set_defaults walks it for the start values, and the range check
// walks it once the command line is read. Also the help text and the report
// of the words that nobody took.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

struct Settings {
    int width;           // size asked for the window of its own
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
    int max_fps;         // frames start at most this often a second, 0: no cap
    int fps;             // 1: show the frame rate in a corner
    int desktop;         // 1: a desktop window of the screen's size
    const char* compose; // who composes the upper levels: prescribed, client, ring or auto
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

// An integer row whose values are not bounded above (or below).
constexpr int no_maximum = INT_MAX;
constexpr int no_minimum = INT_MIN;

struct OptionRow {
    const char* name;             // nullptr ends the table
    OptionKind kind;
    int Settings::*number;        // written by flags and integers
    const char* Settings::*text;  // written by string
    void (*operation)();          // called by call
    int default_number;           // flags and integers
    const char* default_text;     // strings
    int minimum, maximum;         // integers: the values the program can use
};

extern const OptionRow option_table[];
extern const char* const help_text;

// Highest frame-rate cap accepted; 0 is no cap.
constexpr int max_frame_rate = 1000;
// Largest element counts accepted: every element costs the server a
// graphics context and six requests per frame.
constexpr int max_elements = 10000;
// Largest bound for line widths and circle diameters, which are drawn from
// 0 to the bound - 1 and which the X protocol carries in 16 bits.
constexpr int max_drawn_size = 65536;
// Largest cell circumradius: a level's pixmap (2 * scale + 3) and the outer
// outline of its mask (about 1.633 * scale beyond the centre) must stay
// within the 16-bit coordinates of the X protocol.
constexpr int max_level_scale = 12443;

// The words -compose takes, nullptr-terminated.
extern const char* const compose_words[];

void set_defaults();
void parse_options(int& argc, char** argv);
void remove_argument(int& argc, char** argv, int index);
// Whether the last parse_options set the row's field (any row writing it).
bool given_on_command_line(const OptionRow& row);
[[noreturn]] void print_help();
[[noreturn]] void print_version();  // "xprismoire VERSION"
void report_unknown_parameters(int& argc, char** argv);

// The first value that the program cannot use, as one line for standard
// error ("xprismoire: ..."), or an empty string when all are usable.
std::string settings_problem(const Settings& s);
// Refuses unusable values: prints the line and exits with status 2.
void check_settings();
