// Settings: every value the user can set. The option table is the one place
// that knows each option: its word, its kind, the field it writes, its
// default and the values it accepts. The parser walks it to take the
// program's own options out of the command line before the toolkit sees
// them, set_defaults walks it for the start values, and settle_settings
// walks it once the command line and the resources are merged, the one place
// a value is checked. Also the help text and the report of the words that
// nobody took.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Settings {
    int width = 400;         // size asked for the window of its own
    int height = 400;
    bool root = false;       // draw on the root window
    bool quit = false;       // one frame, then exit
    int lines = 0;           // number of line elements
    int circles = 0;         // number of circle elements
    int line_thickness = 0;  // line widths are drawn from 0 .. line_thickness - 1
    int circle_size = 0;     // diameters are drawn from 0 .. circle_size - 1
    int size = 0;            // circumradius of the centre cell in pixels
    int speed = 0;           // rotation step per frame, 1/64 degree
    int change = 0;          // drift factor in millionths
    int wait = 0;            // pause after each frame, microseconds
    int animation_fix = 0;   // index of the animation always played, -1: random
    std::string animation_file;
    std::string window_id;   // a window to draw in instead of the root window; empty: none
    int max_fps = 0;         // frames start at most this often a second, 0: no cap
    bool fps = false;        // show the frame rate in a corner
    bool desktop = false;    // a desktop window of the screen's size
    std::string compose;     // who composes the upper levels: a word of the composers' table
    bool vsync = true;       // frames shown at the display's refresh, or back to back
    std::string monitors;    // "each": a picture per monitor on the root and the desktop; "span": one
    std::optional<std::uint32_t> seed;  // of the pseudo-random sequence; none: the clock's, at start-up
    std::string picture;     // a PNG file the frame is written to, with no display; empty: none
    int picture_frame = 0;   // which frame it is, counted from 1

    bool operator==(const Settings&) const = default;
};

enum class OptionKind : std::int16_t {
    flag_on = 1,          // sets its flag
    flag_off = 2,         // clears it
    integer = 3,          // takes the next word, a whole number
    string = 4,           // takes the next word as it is
    call = 5,             // calls its operation
    optional_number = 6,  // takes the next word, a whole number, into a field that is empty unless given
};

// An integer row whose values are not bounded above (or below).
constexpr int no_maximum = INT_MAX;
constexpr int no_minimum = INT_MIN;

struct OptionRow {
    const char* name;                // nullptr ends the table
    OptionKind kind;
    bool Settings::*flag;            // written by flag_on and flag_off
    int Settings::*number;           // written by integer
    std::optional<std::uint32_t> Settings::*optional_number;  // written by optional_number
    std::string Settings::*text;     // written by string
    void (*operation)();             // called by call
    int default_number;              // integers
    const char* default_text;        // strings
    long long minimum, maximum;      // numbers: the values the program can use
};

extern const OptionRow option_table[];
extern const char* const help_text;
// The table's rows, the end row not counted.
int option_rows_number();

// The words of -monitors.
constexpr const char* monitors_each = "each";
constexpr const char* monitors_span = "span";

// Highest frame-rate cap accepted; 0 is no cap.
constexpr int max_frame_rate = 1000;
// Largest element counts accepted: every element costs the server a
// graphics context and six requests per frame.
constexpr int max_elements = 10000;
// Largest bound for line widths and circle diameters, which are drawn from
// 0 to the bound - 1 and which the X protocol carries in 16 bits.
constexpr int max_drawn_size = 65536;
// Largest cell circumradius: the cell is the plan's first level, so this is
// the largest level scale the tiling can carry (max_level_scale, which the
// tiling's tests hold it to).
constexpr int max_cell_size = 12443;
// Largest width and height of the toolkit's geometry: the shell keeps them
// in 16-bit dimensions, where a larger one would wrap round (65536 to 0).
constexpr int max_window_side = 65535;
// The toolkit's option whose width and height are checked with the
// program's values; the toolkit takes any word of two letters or more that
// starts it (-g, -geom).
constexpr const char* toolkit_geometry_word = "-geometry";
// Largest seed: the sequence takes any unsigned 32-bit seed.
constexpr long long max_seed = UINT32_MAX;

// What the command line and the resources said of one row, word for word,
// before anything of it is checked.
enum class GivenBy { nobody, command_line, resource };
struct GivenValue {
    GivenBy by = GivenBy::nobody;
    bool has_text = false;  // false: a flag, or a value option with no word after it
    std::string text;
};
// One per row of option_table, in its order, and the toolkit's geometry,
// which stays on the command line for the toolkit.
struct GivenOptions {
    std::vector<GivenValue> rows;
    GivenValue geometry;
};

// Every field its default, width and height the window's asked size.
void set_defaults(Settings& s);
// Takes the program's options out of the command line; -h, -help and
// -version are acted on at once. The toolkit's geometry is noted and left
// where it is.
void parse_options(int& argc, char** argv, GivenOptions& given);
void remove_argument(int& argc, char** argv, int index);
// Whether the command line gave the row's field, by this row or its opposite.
bool given_on_command_line(const GivenOptions& given, const OptionRow& row);
[[noreturn]] void print_help();
[[noreturn]] void print_version();  // "xprismoire VERSION"
void report_unknown_parameters(int& argc, char** argv);
