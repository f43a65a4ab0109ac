// The benchmark's command line, read through one table of its options:
// the word, what it takes, what it sets and what it is for. The usage is
// printed from the same table.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench.h"

namespace {

// What a row takes after its word, and the field it sets.
struct OptionRow {
    const char* word;
    const char* takes;  // the value's name in the usage; nullptr: a flag
    // Of the four member pointers from here to path, a row has one set and the others null. The
    // reading code tells the row's kind by which one is set, so a row needs no type tag.
    bool BenchOptions::*flag;
    double BenchOptions::*number;  // more than 0
    int BenchOptions::*count;      // 1 or more
    std::string BenchOptions::*path;
    const char* help;
};

// The row is filled by position, so the nulls in these four helpers must follow the order of
// OptionRow's fields.
constexpr OptionRow flag_row(const char* word, bool BenchOptions::*flag, const char* help) {
    return {word, nullptr, flag, nullptr, nullptr, nullptr, help};
}
constexpr OptionRow number_row(const char* word, const char* takes, double BenchOptions::*number, const char* help) {
    return {word, takes, nullptr, number, nullptr, nullptr, help};
}
constexpr OptionRow count_row(const char* word, const char* takes, int BenchOptions::*count, const char* help) {
    return {word, takes, nullptr, nullptr, count, nullptr, help};
}
constexpr OptionRow path_row(const char* word, const char* takes, std::string BenchOptions::*path, const char* help) {
    return {word, takes, nullptr, nullptr, nullptr, path, help};
}

// Rows are printed by the usage in this order. The defaults in brackets, such as (3), are plain
// text and do not follow a change in BenchOptions.
const OptionRow option_table[] = {
    flag_row("--smoke", &BenchOptions::smoke, "a few frames of everything: it checks that all of it works"),
    number_row("--scale", "F", &BenchOptions::scale, "every frame case's frames times F (1)"),
    count_row("--rounds", "N", &BenchOptions::rounds, "interleaved rounds of the tables that have them (3)"),
    flag_row("--composers", &BenchOptions::composers_only, "only every composer on the same frame cases"),
    flag_row("--pacing", &BenchOptions::pacing_only, "only the frame pacing seen from outside"),
    flag_row("--refresh", &BenchOptions::refresh_only, "only the frames at the refresh against back to back"),
    flag_row("--paced", &BenchOptions::paced_only, "only the paced frames at sizes up to 7680x4320"),
    flag_row("--frame-cost", &BenchOptions::frame_cost_only,
             "only the client composer's CPU a frame beside a one-core fill of its bytes (with --against, both builds)"),
    path_row("--against", "OTHER-BENCH", &BenchOptions::against,
             "the frame cases, the floor and the paced frames, this build against the one whose benchmark "
             "binary is OTHER-BENCH (its program beside it)"),
    flag_row("--floor", &BenchOptions::floor_only, "with --against: leave out the frame cases"),
    path_row("--sizes", "WxH,...", &BenchOptions::sizes,
             "with --paced: only screens of these sizes, without the monitors and XWayland"),
};

// The value of a row from its word; false, said on standard error, if it
// is not one the row takes.
bool take_value(const OptionRow& row, const char* text, BenchOptions& options) {
    // A path is stored as given; whether it can be used is not checked here.
    if (row.path) {
        options.*row.path = text;
        return true;
    }
    char* end = nullptr;
    // strtod and strtol set errno on overflow but do not clear it on success, so an old error
    // would make a good value look bad.
    errno = 0;
    if (row.number) {
        double value = std::strtod(text, &end);
        // Refuses text with no number, a tail as in "2x", an overflow such as "1e999", and "inf"
        // or "nan", which strtod reads without an error.
        if (end != text && *end == 0 && errno == 0 && std::isfinite(value) && value > 0) {
            options.*row.number = value;
            return true;
        }
        std::fprintf(stderr, "xprismoire-bench: %s takes a number above 0, not \"%s\"\n", row.word, text);
        return false;
    }
    // A count is what remains, since flag rows do not come here. Base 10 reads "010" as ten and
    // stops "0x10" at the x, which is then refused as a tail.
    long value = std::strtol(text, &end, 10);
    if (end != text && *end == 0 && errno == 0 && value >= 1 && value <= 1000) {
        // The limit of 1000 checked above keeps this cast from losing anything.
        options.*row.count = int(value);
        return true;
    }
    std::fprintf(stderr, "xprismoire-bench: %s takes a whole number from 1 to 1000, not \"%s\"\n", row.word, text);
    return false;
}

// The match is exact, so "--scale=2" is unknown. The pointer is into the static table and stays
// valid.
const OptionRow* row_of(const std::string& word) {
    for (const OptionRow& row : option_table)
        if (word == row.word) return &row;
    return nullptr;
}

}  // namespace

void print_bench_usage(FILE* to) {
    // These lines are written by hand: a new row appears in the list below them, not here.
    std::fprintf(to, "usage: xprismoire-bench [--smoke] [--scale F] [--rounds N] "
                     "[--composers | --pacing | --refresh | --paced]\n"
                     "       xprismoire-bench --against OTHER-BENCH [--floor] [--smoke] [--scale F] [--rounds N]\n");
    for (const OptionRow& row : option_table) {
        std::string words = std::string(row.word) + (row.takes ? std::string(" ") + row.takes : "");
        std::fprintf(to, "  %-24s %s\n", words.c_str(), row.help);
    }
}

// Reads left to right, so a repeated option's last value holds, and a failure leaves the earlier
// ones set. Options that exclude each other are not refused: run_asked picks by its own order, so
// "--refresh --pacing" runs the pacing.
bool read_bench_options(int argc, char** argv, BenchOptions& options, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            // Words after the help option are not looked at, but a bad one before it has already
            // failed.
            help = true;
            return true;
        }
        const OptionRow* row = row_of(word);
        if (!row) {
            std::fprintf(stderr, "xprismoire-bench: unknown option \"%s\"; the options are these:\n", argv[i]);
            print_bench_usage(stderr);
            return false;
        }
        if (row->flag) {
            options.*row->flag = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "xprismoire-bench: %s takes %s after it\n", row->word, row->takes);
            return false;
        }
        // The step of i takes the value too: with "--rounds 5" at 1 and 2, the loop goes on at 3
        // and does not read "5" as an option.
        if (!take_value(*row, argv[++i], options)) return false;
    }
    return true;
}
