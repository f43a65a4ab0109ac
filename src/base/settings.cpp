#include "base/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/numbers.h"

Settings settings;

// The option table. Each row takes all of its occurrences out before the
// next row looks, so a later row wins over an earlier one (-noroot over
// -root). Every word is also taken with two hyphens (--root), as programs
// that start others often write them. Columns: word, kind, field, text field, operation, default,
// default text, smallest and largest value accepted.
const OptionRow option_table[] = {
    {"-h", call, nullptr, nullptr, print_help, 0, nullptr, 0, 0},
    {"-help", call, nullptr, nullptr, print_help, 0, nullptr, 0, 0},
    {"-version", call, nullptr, nullptr, print_version, 0, nullptr, 0, 0},
    {"-root", flag_on, &Settings::root, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-noroot", flag_off, &Settings::root, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-quit", flag_on, &Settings::quit, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-noquit", flag_off, &Settings::quit, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-lines", integer, &Settings::lines, nullptr, nullptr, 50, nullptr, 0, max_elements},
    {"-circles", integer, &Settings::circles, nullptr, nullptr, 20, nullptr, 0, max_elements},
    // Widths and diameters travel in 16 bits: up to 65535.
    {"-line-thickness", integer, &Settings::line_thickness, nullptr, nullptr, 5, nullptr, 1, max_drawn_size},
    {"-circle-size", integer, &Settings::circle_size, nullptr, nullptr, 10, nullptr, 1, max_drawn_size},
    // The cell size divides random draws and sizes the 16-bit levels.
    {"-size", integer, &Settings::size, nullptr, nullptr, 80, nullptr, 1, max_level_scale},
    {"-speed", integer, &Settings::speed, nullptr, nullptr, 128, nullptr, no_minimum, no_maximum},
    {"-change", integer, &Settings::change, nullptr, nullptr, 1000, nullptr, no_minimum, no_maximum},
    {"-wait", integer, &Settings::wait, nullptr, nullptr, 0, nullptr, 0, no_maximum},
    // Checked once the animations are loaded: it must name one of them.
    {"-animation-fix", integer, &Settings::animation_fix, nullptr, nullptr, -1, nullptr, no_minimum, no_maximum},
    {"-animation-file", string, nullptr, &Settings::animation_file, nullptr, 0, "animation.dat", 0, 0},
    {"-window-id", string, nullptr, &Settings::window_id, nullptr, 0, nullptr, 0, 0},
    {"-max-fps", integer, &Settings::max_fps, nullptr, nullptr, 0, nullptr, 0, max_frame_rate},
    {"-fps", flag_on, &Settings::fps, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-nofps", flag_off, &Settings::fps, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-desktop", flag_on, &Settings::desktop, nullptr, nullptr, 0, nullptr, 0, 1},
    {"-nodesktop", flag_off, &Settings::desktop, nullptr, nullptr, 0, nullptr, 0, 1},
    // One of compose_words; checked with the ranges.
    {"-compose", string, nullptr, &Settings::compose, nullptr, 0, "prescribed", 0, 0},
    {nullptr, on_off_word, nullptr, nullptr, nullptr, 0, nullptr, 0, 0},
};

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
    "\n"
    "XPrismoire is free software, distributed under the terms of the\n"
    "MIT licence, with no warranty.\n"
    "\n";

void set_defaults() {
    settings = Settings{};
    settings.width = 400;
    settings.height = 400;
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (row->number) settings.*row->number = row->default_number;
        if (row->text) settings.*row->text = row->default_text;
    }
}

void remove_argument(int& argc, char** argv, int index) {
    for (int i = index; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
    argv[argc] = nullptr;
}

static bool takes_value(OptionKind kind) {
    return kind == on_off_word || kind == integer || kind == string;
}

// One row's pass: every occurrence leaves the argument list; the value of the
// last occurrence that had one is returned (nullptr: none had a value).
static bool names_row(const char* word, const OptionRow& row) {
    if (word[0] == '-' && word[1] == '-') ++word;
    return std::strcmp(word, row.name) == 0;
}

static const char* take_occurrences(const OptionRow& row, int& argc, char** argv,
                                    bool& matched) {
    const char* value = nullptr;
    int i = 1;
    while (i < argc) {
        if (!names_row(argv[i], row)) {
            ++i;
            continue;
        }
        matched = true;
        remove_argument(argc, argv, i);
        if (takes_value(row.kind) && i < argc) {
            value = argv[i];
            remove_argument(argc, argv, i);
        }
    }
    return value;
}

// Which rows the command line gave, by their place in the table.
static bool given_rows[64];
static_assert(std::size(option_table) <= std::size(given_rows), "a flag for every row");

bool given_on_command_line(const OptionRow& row) {
    for (const OptionRow* other = option_table; other->name; ++other) {
        bool same_field = (row.number && other->number == row.number) || (row.text && other->text == row.text);
        if (same_field && given_rows[other - option_table]) return true;
    }
    return false;
}

void parse_options(int& argc, char** argv) {
    for (const OptionRow* row = option_table; row->name; ++row) {
        bool matched = false;
        const char* value = take_occurrences(*row, argc, argv, matched);
        bool& given = given_rows[row - option_table];
        given = takes_value(row->kind) ? value != nullptr : matched;
        switch (row->kind) {
        case flag_on:
            if (matched) settings.*row->number = 1;
            break;
        case flag_off:
            if (matched) settings.*row->number = 0;
            break;
        case call:
            if (matched) row->operation();
            break;
        case integer:
            // As atoi for every value that fits an int; beyond that atoi is
            // undefined, so the value saturates to INT_MAX or INT_MIN, which
            // the range check then names instead of some wrapped number.
            if (value) settings.*row->number = token_value(value);
            break;
        case string:
            if (value) settings.*row->text = value;
            break;
        case on_off_word:
            if (value && (!std::strcmp(value, "on") || !std::strcmp(value, "ON")))
                settings.*row->number = 1;
            else if (value && (!std::strcmp(value, "off") || !std::strcmp(value, "OFF")))
                settings.*row->number = 0;
            break;
        }
    }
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

const char* const compose_words[] = {"prescribed", "client", "ring", "auto", nullptr};

static bool is_compose_word(const char* word) {
    for (const char* const* w = compose_words; *w; ++w)
        if (std::strcmp(word, *w) == 0) return true;
    return false;
}

std::string settings_problem(const Settings& s) {
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (row->kind != integer) continue;
        int value = s.*row->number;
        if (value >= row->minimum && value <= row->maximum) continue;
        char line[160];
        if (row->maximum == no_maximum)
            std::snprintf(line, sizeof line, "xprismoire: %s %d: the value must be at least %d", row->name,
                          value, row->minimum);
        else
            std::snprintf(line, sizeof line, "xprismoire: %s %d: the value must be from %d to %d", row->name,
                          value, row->minimum, row->maximum);
        return line;
    }
    if (s.compose && !is_compose_word(s.compose))
        return std::string("xprismoire: -compose ") + s.compose + ": must be prescribed, client, ring or auto";
    return "";
}

void check_settings() {
    std::string problem = settings_problem(settings);
    if (problem.empty()) return;
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
}
