// This build against another: the other build's benchmark binary runs its
// own case processes on this benchmark's server, in turn with this one's,
// and the other build's program, beside its benchmark, runs in a window.
#include <algorithm>
#include <cstdio>

#include "bench.h"
#include "x11/compose/composer.h"

void meet_other_build(BenchRun& run) {
    run.other.bench = run.options.against;
    run.other.program = run.other.bench.substr(0, run.other.bench.rfind('/') + 1) + "xprismoire";
    // Builds from before frames were paced at the refresh know no -novsync:
    // their frames are back to back without it.
    std::optional<bool> knows = program_knows_option(run.other.program, "-novsync", run.server.name);
    if (!knows) run.fail("the other build's program " + run.other.program + " could not be run");
    run.other.knows_novsync = knows.value_or(true);
    if (!run.other.knows_novsync)
        std::printf("The other build knows no -novsync: its frames are back to back without it.\n\n");
}

// Every frame case run by the other build's benchmark and by this one, in
// turn on the same server: other, this; this, other; ... Ratios are this
// one over the other, of the same round.
void compare_against(BenchRun& run) {
    const MarkdownTable table({"case", "stages", "requests/frame other / this", "frames/s other", "frames/s this",
                               "this/other", "client ms/frame other", "client ms/frame this", "this/other",
                               "server ms/frame other", "server ms/frame this", "achieved/bound other / this"});
    for (const BenchCase& one : frame_cases()) {
        const RoundRuns<Results> runs =
            run_rounds<Results>(run.options.rounds, 1, 2, [&](std::size_t, std::size_t which) {
                Results r = run_case(run, one, {.binary = which == 0 ? run.other.bench : ""});
                check_case(run, one, r);
                return r;
            });
        const std::vector<Results>&theirs = runs[0][0], &ours = runs[0][1];
        auto fps = [](const Results& r) { return get(r, "fps"); };
        auto client = [](const Results& r) { return get(r, "client_cpu"); };
        table.row({one.name, cell("%.0f", mean_of(ours, "stages")),
                   cell("%.0f / %.0f", mean_of(theirs, "requests"), mean_of(ours, "requests")),
                   cell("%.1f", mean_of(theirs, "fps")), cell("%.1f", mean_of(ours, "fps")),
                   median_text(each_round_over(ours, theirs, fps)),
                   cell("%.3f", mean_of(theirs, "client_cpu") * 1e3), cell("%.3f", mean_of(ours, "client_cpu") * 1e3),
                   median_text(each_round_over(ours, theirs, client)),
                   cell("%.2f", mean_of(theirs, "server_cpu") * 1e3), cell("%.2f", mean_of(ours, "server_cpu") * 1e3),
                   cell("%.2f / %.2f", mean_of(theirs, "fps") / mean_of(theirs, "bound_fps"),
                        mean_of(ours, "fps") / mean_of(ours, "bound_fps"))});
    }
}

namespace {

std::vector<BenchCase> floor_cases() {
    return {
        {"defaults 1920x1080", 1920, 1080, {}, 200, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"defaults 3840x2160", 3840, 2160, {}, 90, false},
        {"-size 1000, 1920x1080", 1920, 1080, {"-size", "1000"}, 200, false},
    };
}

// One case process of this build's composer `words[which]` (the floor
// beside the client composer's), or of the other build's client composer
// where `which` is past the words.
Results floor_run(BenchRun& run, const BenchCase& one, const std::vector<std::string>& words, std::size_t which,
                  std::size_t client) {
    if (which == words.size()) {
        Results r = run_case(run, one, {.binary = run.other.bench, .compose = "client", .bound = false});
        check_case(run, one, r, false);
        return r;
    }
    Results r = run_case(run, one, {.compose = words[which], .bound = false, .floor = which == client});
    check_case(run, one, r, false);
    if (which == client && !(get(r, "floor_fps") > 0)) run.fail(one.name + ": no figure for the floor");
    return r;
}

// The floor's two rows, then one for each composer: ratios of the same round.
void print_floor_rows(const MarkdownTable& table, const BenchCase& one, const std::vector<std::string>& words,
                      const std::vector<std::vector<Results>>& runs, std::size_t client) {
    const std::vector<Results>& floors = runs[client];
    auto figure = [](const char* key, double times = 1) {
        return [key, times](const Results& r) { return get(r, key) * times; };
    };
    auto ms = [&](const std::vector<Results>& list, const char* key) {
        return median_text(each_round(list, figure(key, 1e3)));
    };
    table.row({one.name, "floor", median_text(each_round(floors, figure("floor_fps"))), "1", "-",
               ms(floors, "floor_client_cpu"), ms(floors, "floor_server_cpu")});
    table.row({one.name, "floor, frame written", median_text(each_round(floors, figure("floor_written_fps"))),
               median_text(each_round(floors, [](const Results& r) {
                   return get(r, "floor_written_fps") / get(r, "floor_fps");
               })),
               "-", ms(floors, "floor_written_client_cpu"), ms(floors, "floor_written_server_cpu")});
    for (std::size_t w = 0; w <= words.size(); ++w) {
        const std::vector<Results>& mine = runs[w];
        std::vector<double> x_floor;
        for (std::size_t k = 0; k < mine.size() && k < floors.size(); ++k)
            x_floor.push_back(get(mine[k], "fps") / get(floors[k], "floor_fps"));
        table.row({one.name, w < words.size() ? words[w] : "client, other build",
                   median_text(each_round(mine, figure("fps"))), median_text(x_floor),
                   median_text(each_round_over(mine, runs[0], figure("fps"))), ms(mine, "client_cpu"),
                   ms(mine, "server_cpu")});
    }
}

}  // namespace

// Every composer against the floor of an exact frame (measured in this
// build's client composer's case process, in the same rounds as its
// frames), and the other build's client composer, in interleaved rounds.
void floor_against(BenchRun& run) {
    const std::vector<std::string> words = composing_words();
    const std::size_t client = std::size_t(std::find(words.begin(), words.end(), "client") - words.begin());
    std::printf("\nEvery composer against the floor of an exact frame (the cell drawn and read back whole, "
                "a ready frame put from shared memory, one after the other; \"frame written\": the same with "
                "every pixel of the frame written again before each put, on one thread), %d interleaved round(s); "
                "medians with the rounds' range; ratios are of the same round's runs; CPU in ms per frame; "
                "\"x server\" is against this build's server composer:\n\n",
                run.rounds());
    const MarkdownTable table({"case", "composer", "frames/s", "x floor", "x server", "client CPU", "server CPU"});
    for (const BenchCase& one : floor_cases()) {
        // runs[0..words) this build's composers, runs[words] the other build's client composer
        const RoundRuns<Results> runs = run_rounds<Results>(
            run.rounds(), 1, words.size() + 1,
            [&](std::size_t, std::size_t which) { return floor_run(run, one, words, which, client); });
        print_floor_rows(table, one, words, runs[0], client);
    }
}
