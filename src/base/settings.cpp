#include "base/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The rows by kind, so that the table reads as one.
constexpr OptionRow call_row(const char* name, void (*operation)()) {
    return {name, OptionKind::call, nullptr, nullptr, nullptr, nullptr, operation, 0, nullptr, 0, 0};
}
constexpr OptionRow flag_row(const char* name, OptionKind kind, bool Settings::*flag) {
    return {name, kind, flag, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 1};
}
constexpr OptionRow integer_row(const char* name, int Settings::*number, int default_number, int minimum,
                                int maximum) {
    return {name, OptionKind::integer, nullptr, number, nullptr, nullptr, nullptr, default_number, nullptr,
            minimum, maximum};
}
constexpr OptionRow optional_number_row(const char* name, std::optional<std::uint32_t> Settings::*number,
                                        long long minimum, long long maximum) {
    return {name, OptionKind::optional_number, nullptr, nullptr, number, nullptr, nullptr, 0, nullptr, minimum,
            maximum};
}
constexpr OptionRow string_row(const char* name, std::string Settings::*text, const char* default_text) {
    return {name, OptionKind::string, nullptr, nullptr, nullptr, text, nullptr, 0, default_text, 0, 0};
}
constexpr OptionKind on = OptionKind::flag_on, off = OptionKind::flag_off;

// The option table. Each row takes all of its occurrences out before the
// next row looks, so a later row wins over an earlier one (-noroot over
// -root). Every word is also taken with two hyphens (--root), as programs
// that start others often write them. Integers: word, field, default,
// smallest and largest value accepted; optional numbers the same without
// the default.
const OptionRow option_table[] = {
    call_row("-h", print_help),
    call_row("-help", print_help),
    call_row("-version", print_version),
    flag_row("-root", on, &Settings::root),
    flag_row("-noroot", off, &Settings::root),
    flag_row("-quit", on, &Settings::quit),
    flag_row("-noquit", off, &Settings::quit),
    integer_row("-lines", &Settings::lines, 50, 0, max_elements),
    integer_row("-circles", &Settings::circles, 20, 0, max_elements),
    // Widths and diameters travel in 16 bits: up to 65535.
    integer_row("-line-thickness", &Settings::line_thickness, 5, 1, max_drawn_size),
    integer_row("-circle-size", &Settings::circle_size, 10, 1, max_drawn_size),
    // The cell size divides random draws and sizes the 16-bit levels.
    integer_row("-size", &Settings::size, 80, 1, max_cell_size),
    integer_row("-speed", &Settings::speed, 128, no_minimum, no_maximum),
    integer_row("-change", &Settings::change, 1000, no_minimum, no_maximum),
    integer_row("-wait", &Settings::wait, 0, 0, no_maximum),
    // Checked once the animations are loaded: it must name one of them.
    integer_row("-animation-fix", &Settings::animation_fix, -1, no_minimum, no_maximum),
    string_row("-animation-file", &Settings::animation_file, "animation.dat"),
    string_row("-window-id", &Settings::window_id, ""),
    integer_row("-max-fps", &Settings::max_fps, 0, 0, max_frame_rate),
    flag_row("-fps", on, &Settings::fps),
    flag_row("-nofps", off, &Settings::fps),
    flag_row("-desktop", on, &Settings::desktop),
    flag_row("-nodesktop", off, &Settings::desktop),
    // One of the composers' words.
    string_row("-compose", &Settings::compose, "auto"),
    flag_row("-vsync", on, &Settings::vsync),
    flag_row("-novsync", off, &Settings::vsync),
    // monitors_each or monitors_span.
    string_row("-monitors", &Settings::monitors, monitors_each),
    // No default here: without it start-up seeds the sequence from the clock.
    optional_number_row("-seed", &Settings::seed, 0, max_seed),
    string_row("-picture", &Settings::picture, ""),
    integer_row("-picture-frame", &Settings::picture_frame, 1, 1, no_maximum),
    {},
};

int option_rows_number() { return static_cast<int>(std::size(option_table)) - 1; }

const char* const help_text =
    "\n"
    "XPrismoire-" XPRISMOIRE_VERSION "\n"
    "\n"
    "XPrismoire - a kaleidoscope for X\n"
    "\n"
    "Coloured lines and circles, mirrored six-fold in a hexagonal cell,\n"
    "tiled over the window and turning slowly while they drift.\n"
    "\n"
    "You can use all of the standard X-Toolkit options.\n"
    "(x) is default value.\n"
    "-display [displayname]\n"
    "                This option specifies the name of the X server to use.\n"
    "-geometry [geometry]\n"
    "                This option specifies the placement of the window\n"
    "                on the screen.\n"
    "-background [color], -bg [color]\n"
    "                This option specifies the background color.\n"
    "-h, -help       Output this message.\n"
    "-root           Draw a prismoire on the root window.\n"
    "-noroot         Open a new window and draw a prismoire on it. (Default)\n"
    "-quit           Draw a prismoire once and quit.\n"
    "-noquit         Draw a prismoire and repeat it. (Default)\n"
    "-lines [x]      This option specifies the number of lines to draw.\n"
    "                (Default value is 50)\n"
    "-circles [x]    This option specifies the number of circles to draw.\n"
    "                (Default value is 20)\n"
    "-line-thickness [x]\n"
    "                This option specifies the maximum thickness of lines.\n"
    "                (Default value is 5)\n"
    "-circle-size [x]\n"
    "                This option specifies the maximum size of circles.\n"
    "                (Default value is 10)\n"
    "-size [x]       This option specifies the size of the center of\n"
    "                a prismoire. (80)\n"
    "-speed [x]      This option specifies the speed of the rotation. (128)\n"
    "-change [x]     This option specifies the speed of the change. (1000)\n"
    "-wait [x]       This option specifies the wait. (0)\n"
    "-animation-file [filename]\n"
    "                This option specifies the filename for the animation.\n"
    "                (animation.dat)\n"
    "-version        Output the version and quit.\n"
    "-animation-fix [x] This option specifies the animation to play. (-1)\n"
    "-window-id [id] Draw a prismoire on the existing window id.\n"
    "-max-fps [x]    This option specifies the frame rate limit. (0)\n"
    "-fps            Show the frame rate in the top left corner.\n"
    "-nofps          Do not show the frame rate. (Default)\n"
    "-desktop        Open a desktop window and draw a prismoire on it.\n"
    "-nodesktop      Open no desktop window. (Default)\n"
    "-compose [x]    This option specifies who composes the tiling. (auto)\n"
    "-vsync          Show each frame at the display's next refresh. (Default)\n"
    "-novsync        Show the frames back to back.\n"
    "-monitors [x]   A prismoire on each monitor, or one over them all. (each)\n"
    "-seed [x]       This option specifies the seed of the random numbers,\n"
    "                from 0 to 4294967295. (the clock)\n"
    "-picture [file] Write a frame to the PNG file and quit, with no display.\n"
    "-picture-frame [x]\n"
    "                This option specifies the frame written to the file. (1)\n"
    "\n"
    "XPrismoire is free software, distributed under the terms of the\n"
    "MIT licence, with no warranty.\n"
    "\n";

void set_defaults(Settings& s) {
    s = Settings{};
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (row->number) s.*row->number = row->default_number;
        if (row->text) s.*row->text = row->default_text;
    }
}

void remove_argument(int& argc, char** argv, int index) {
    for (int i = index; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
    argv[argc] = nullptr;
}

static bool takes_value(OptionKind kind) {
    return kind == OptionKind::integer || kind == OptionKind::optional_number || kind == OptionKind::string;
}

static bool names_row(const char* word, const OptionRow& row) {
    if (word[0] == '-' && word[1] == '-') ++word;
    return std::strcmp(word, row.name) == 0;
}

// One row's pass: every occurrence leaves the argument list; the value of
// the last occurrence that had one is kept.
static GivenValue take_occurrences(const OptionRow& row, int& argc, char** argv) {
    GivenValue given;
    int i = 1;
    while (i < argc) {
        if (!names_row(argv[i], row)) {
            ++i;
            continue;
        }
        given.by = GivenBy::command_line;
        remove_argument(argc, argv, i);
        if (takes_value(row.kind) && i < argc) {
            given.has_text = true;
            given.text = argv[i];
            remove_argument(argc, argv, i);
        }
    }
    return given;
}

// The toolkit's geometry as the toolkit will take it from what is left of
// the command line: the last word that names it, with the word after it,
// whatever that is; a word with none after it is left to the toolkit's
// report.
static GivenValue toolkit_geometry(int argc, char** argv) {
    GivenValue given;
    for (int i = 1; i + 1 < argc; ++i) {
        std::size_t length = std::strlen(argv[i]);
        if (length < 2 || std::strncmp(argv[i], toolkit_geometry_word, length) != 0) continue;
        given = {GivenBy::command_line, true, argv[i + 1]};
        ++i;
    }
    return given;
}

void parse_options(int& argc, char** argv, GivenOptions& given) {
    given.rows.assign(static_cast<std::size_t>(option_rows_number()), GivenValue{});
    for (const OptionRow* row = option_table; row->name; ++row) {
        GivenValue value = take_occurrences(*row, argc, argv);
        if (row->kind == OptionKind::call && value.by == GivenBy::command_line) row->operation();
        given.rows[static_cast<std::size_t>(row - option_table)] = std::move(value);
    }
    given.geometry = toolkit_geometry(argc, argv);
}

// Whether two rows write one field: a flag and its opposite.
static bool same_field(const OptionRow& a, const OptionRow& b) {
    return (a.flag && a.flag == b.flag) || (a.number && a.number == b.number) ||
           (a.optional_number && a.optional_number == b.optional_number) || (a.text && a.text == b.text);
}

bool given_on_command_line(const GivenOptions& given, const OptionRow& row) {
    for (const OptionRow* other = option_table; other->name; ++other) {
        std::size_t index = static_cast<std::size_t>(other - option_table);
        if (same_field(row, *other) && index < given.rows.size() && given.rows[index].by == GivenBy::command_line)
            return true;
    }
    return false;
}

void print_version() {
    std::fputs("xprismoire " XPRISMOIRE_VERSION "\n", stdout);
    std::fflush(stdout);
    std::exit(0);
}

void print_help() {
    std::fputs(help_text, stdout);
    std::fflush(stdout);
    std::exit(0);
}

void report_unknown_parameters(int& argc, char** argv) {
    while (argc > 1) {
        std::fprintf(stderr, "ERROR : Unknown Parameter : %s\n", argv[1]);
        remove_argument(argc, argv, 1);
    }
}
