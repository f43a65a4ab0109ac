// The frame cases, each in a case process of its own (case.cpp): the first
// table, the copies' graphics exposures, and every composer on the same
// cases in interleaved rounds.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench.h"
#include "x11/compose/composer.h"

// An absent key gives NaN, not zero, so a figure that was not reported can't pass for a measured
// one. NaN makes each of <, > and == false and != true; the checks below lean on this, so keep
// their form when changing them.
double get(const Results& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? std::nan("") : it->second;
}

// One run without the key makes the whole mean NaN, so a gap shows in the table instead of pulling
// the average down. No runs at all give NaN too.
double mean_of(const std::vector<Results>& runs, const char* key) {
    double sum = 0;
    for (const Results& r : runs) sum += get(r, key);
    return runs.empty() ? std::nan("") : sum / double(runs.size());
}

// Turns a case and the way to run it into one argument list: the words before "--" steer the
// measuring, those after it are the program's own command line. Nothing is judged here; callers
// pass the returned figures to check_case.
Results run_case(const BenchRun& run, const BenchCase& one, const CaseRun& how) {
    const bool smoke = run.options.smoke;
    const Server& on = how.on ? *how.on : run.server;
    // The case's frame count is a base that the scale option stretches, with a floor of 10: 60
    // frames at scale 0.1 come to 6 and are raised to 10. Warm-up is a tenth of the result but at
    // least 5, so 1500 frames warm up for 150. Smoke runs ignore the scale.
    int frames = smoke ? 4 : std::max(10, int(one.frames * run.options.scale));
    // The exposure rounds belong to the run with no composer named. A case marked for them still
    // gets 0 rounds when how.compose is set.
    bool exposures = one.exposures && how.compose.empty();
    std::vector<std::string> args = {
        "--run-case", "--result-fd", "3", "--server-pid", std::to_string(on.pid),
        "--warmup", std::to_string(smoke ? 2 : std::max(5, frames / 10)),
        "--frames", std::to_string(frames),
        "--bound-frames", std::to_string(how.bound ? frames : 0),
        "--lag-frames", std::to_string(smoke ? 6 : frames),
        "--rounds", std::to_string(smoke ? 1 : 4),
        "--exposure-rounds", std::to_string(exposures ? (smoke ? 1 : 3) : 0)};
    // Only this build's case process knows the floor.
    if (how.floor) args.insert(args.end(), {"--floor-frames", std::to_string(frames)});
    args.insert(args.end(), {"--", "xprismoire"});
    args.insert(args.end(), one.options.begin(), one.options.end());
    // Frames back to back: the composers' own speed, not the display's
    // refresh; without a word, the server composer, whose requests the bare
    // loop sends.
    args.insert(args.end(), {"-compose", how.compose.empty() ? "server" : how.compose});
    // An empty binary takes the option without asking; a named one gets it just when run.other
    // says it knows the word.
    if (how.binary.empty() || run.other.knows_novsync) args.push_back("-novsync");
    args.push_back("-geometry");
    args.push_back(std::to_string(one.width) + "x" + std::to_string(one.height));
    return run_bench_mode(args, on, how.binary);
}

// Reports through run.fail and returns nothing, so callers still hold the figures afterwards. The
// bound argument must match the bound that run_case was given: with it false the process was asked
// for 0 bound frames, and there is no bound figure to check.
void check_case(const BenchRun& run, const BenchCase& one, const Results& r, bool bound) {
    const Fail& fail = run.fail;
    if (!r.count("done")) return fail(one.name + ": the case process failed");
    // Written as !(x > 0) rather than x <= 0 so that a missing figure, which is NaN, fails as
    // well. The lag comparison below is negated for the same reason.
    for (const char* key : {"fps", "requests", "bytes", "pixels_copies"})
        if (!(get(r, key) > 0)) return fail(one.name + ": no figure for " + key);
    if (!(get(r, "lag_heard") == get(r, "lag_frames")))
        fail(one.name + ": the server's progress was not heard for every frame");
    // Whole pixmaps are copied, so no copy needs an exposure event; any that
    // come are work for the server and the client for nothing.
    if (get(r, "events") != 0)
        fail(one.name + ": the frames make the server send exposure events");
    if (!bound) return;
    if (!(get(r, "bound_fps") > 0)) return fail(one.name + ": no figure for bound_fps");
    // The bound sends the frame's requests plus one round trip; the program
    // sends the same, with or without a round trip of its own.
    double extra = get(r, "bound_requests") - get(r, "requests");
    // Requests are averages per frame, hence the slack of 0.001. If the program sends 12 a frame,
    // a bound of 12 or 13 passes, while 11 or 14 fails.
    if (extra < -0.001 || extra > 1.001)
        fail(one.name + ": the bare frames do not send the program's requests");
}

// The returned function holds run by reference, so run must outlive it. It measures the client
// composer without the bound, and hands the figures back even when a check has failed.
FloorOf floor_on(const BenchRun& run) {
    return [&run](const Server& on, const BenchCase& one) {
        Results r = run_case(run, one, {.compose = "client", .bound = false, .floor = true, .on = &on});
        check_case(run, one, r, false);
        // A process that did not finish was already reported by check_case, so the missing floor
        // is not reported a second time.
        if (r.count("done") && !(get(r, "floor_fps") > 0)) run.fail(one.name + ": no figure for the floor");
        return r;
    };
}

// Fields are name, width, height, program options, base frame count and whether to run the
// exposure rounds. Frame counts fall as the picture grows, from 1500 at 400x400 to 60 at
// 3840x2160, which keeps the large cases from dominating the running time.
std::vector<BenchCase> frame_cases() {
    return {
        {"defaults 400x400", 400, 400, {}, 1500, true},
        {"defaults 1920x1080", 1920, 1080, {}, 200, true},
        {"defaults 3840x2160", 3840, 2160, {}, 60, true},
        {"-size 20, 1920x1080", 1920, 1080, {"-size", "20"}, 300, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"-lines 500 -circles 200, 1920x1080", 1920, 1080, {"-lines", "500", "-circles", "200"},
         150, false},
    };
}

namespace {

void print_case(const MarkdownTable& table, const BenchCase& one, const Results& r, double raw_rate) {
    double fps = get(r, "fps");
    double copied = get(r, "pixels_copies");
    // Pixels touched per frame: fills, copies and clears together. The copied part is kept apart
    // because the table shows it in brackets beside the sum.
    double pixels = get(r, "pixels_fills") + copied + get(r, "pixels_clear");
    // CPU times are in seconds per frame and become milliseconds in the row. A server time of zero
    // is turned into NaN next, so that the client/server share does not divide by zero.
    double client = get(r, "client_cpu"), srv = get(r, "server_cpu");
    // In a very short run the server's clock ticks (10 ms) may not have moved.
    if (!(srv > 0)) srv = std::nan("");
    // The cells must keep the order of the headings in frame_cases_table. Throughput is pixels per
    // frame times frames per second: 10 million pixels at 60 frames/s print as 600 Mpixel/s, and
    // against a raw_rate of 2.4e9 pixels per second as 25%.
    table.row({one.name, cell("%d", int(get(r, "stages"))), cell("%.1f", fps), cell("%.3f", client * 1e3),
               cell("%.2f", srv * 1e3), cell("%.1f%%", 100 * client / srv), cell("%.0f", get(r, "requests")),
               cell("%.0f", get(r, "bytes")), cell("%.0f", get(r, "events")),
               cell("%.2f (%.2f)", pixels / 1e6, copied / 1e6), cell("%.1f", get(r, "bound_fps")),
               cell("%.2f", fps / get(r, "bound_fps")), cell("%.0f", pixels * fps / 1e6),
               cell("%.0f%%", 100 * pixels * fps / raw_rate),
               cell("%.0f / %.1f / %.1f", get(r, "lag_max"), get(r, "lag_mean"), get(r, "drain_frames")),
               cell("%.0f / %.0f", get(r, "late_max") * 1e3, get(r, "late_mean") * 1e3),
               cell("%.1f", get(r, "rss_kb") / 1024)});
}

}  // namespace

// Runs the cases one after another, printing a row as soon as its case is checked, and returns the
// figures paired with their cases so that exposures_table can print from them without running
// anything again.
CaseRuns frame_cases_table(BenchRun& run, double raw_rate) {
    std::printf("Server %s, 3840x2160x24; raw OR-copy rate %.0f Mpixel/s\n\n", run.server.name.c_str(),
                raw_rate / 1e6);
    const MarkdownTable table({"case", "stages", "frames/s", "client ms/frame", "server ms/frame", "client/server",
                               "requests/frame", "bytes/frame", "events/frame", "Mpixel/frame (copied)",
                               "bound frames/s", "achieved/bound", "Mpixel/s", "of raw OR-copy",
                               "lag frames max / mean / at end", "lag ms max / mean", "peak RSS MB"});
    CaseRuns done;
    for (const BenchCase& one : frame_cases()) {
        Results r = run_case(run, one);
        check_case(run, one, r);
        print_case(table, one, r, raw_rate);
        done.emplace_back(one, r);
    }
    return done;
}

void exposures_table(const CaseRuns& done) {
    std::printf("\nThe copies' graphics exposures, on and off in alternating rounds of one process:\n\n");
    const MarkdownTable table({"case", "exposures", "frames/s", "client ms/frame", "server ms/frame", "events/frame"});
    for (const auto& [one, r] : done) {
        // Cases not marked for exposures were run with 0 such rounds, so they have no figures for
        // this table.
        if (!one.exposures) continue;
        for (const char* tag : {"on", "off"}) {
            // The tag is part of the key: "on" gives exposures_on_fps, exposures_on_client_cpu and
            // so on.
            std::string p = std::string("exposures_") + tag + "_";
            table.row({one.name, tag, cell("%.1f", get(r, (p + "fps").c_str())),
                       cell("%.3f", get(r, (p + "client_cpu").c_str()) * 1e3),
                       cell("%.2f", get(r, (p + "server_cpu").c_str()) * 1e3),
                       cell("%.0f", get(r, (p + "events").c_str()))});
        }
    }
}

// ---- every composer on the same frames ----

namespace {

std::vector<BenchCase> composer_cases() {
    return {
        {"defaults 400x400", 400, 400, {}, 1500, false},
        {"defaults 1920x1080", 1920, 1080, {}, 200, false},
        {"-size 20, 1920x1080", 1920, 1080, {"-size", "20"}, 300, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"defaults 3840x2160", 3840, 2160, {}, 90, false},
    };
}

// One case process of a composer, checked.
Results composer_run(BenchRun& run, const BenchCase& one, const std::vector<std::string>& words, std::size_t which) {
    // Index 0 is the server composer, whose requests the bare loop sends. The bound is therefore
    // measured and checked for it alone; other composers send different requests and could not be
    // compared with it.
    bool on_server = which == 0;
    Results r = run_case(run, one, {.compose = words[which], .bound = on_server});
    // A renamed copy, so that a failure names the composer as well as the case.
    BenchCase named = one;
    named.name = one.name + ", -compose " + words[which];
    check_case(run, named, r, on_server);
    // The process reports its composer as a number, which must equal the position of the word in
    // the list. This catches a program that quietly fell back to another composer, whose figures
    // would otherwise stand under the wrong name.
    if (r.count("done") && get(r, "composer") != double(which))
        run.fail(named.name + ": the program composed with another composer");
    return r;
}

// Unlike mean_of, this passes over a missing figure: std::max keeps its first argument when the
// second is NaN. With no runs, or none that has the key, the result is 0.
double largest(const std::vector<Results>& runs, const char* key) {
    double most = 0;
    for (const Results& r : runs) most = std::max(most, get(r, key));
    return most;
}

// Both run lists must be of the same case and in the same order of rounds, since the ratios pair a
// run with the base run of its own round.
void print_composer_row(const MarkdownTable& table, const std::string& name, const std::string& word,
                        const std::vector<Results>& mine, const std::vector<Results>& base, bool is_base) {
    auto fps = [](const Results& r) { return get(r, "fps"); };
    // Client and server time are added because composers split the work differently between the
    // two; either one alone would flatter a composer that moves its work to the other side.
    auto cpu = [](const Results& r) { return get(r, "client_cpu") + get(r, "server_cpu"); };
    double client = mean_of(mine, "client_cpu"), srv = mean_of(mine, "server_cpu");
    // The thread count is raised to at least 1, which also covers a process that reports none.
    // Achieved/bound is a dash except for the base, the one composer with a bound_fps.
    table.row({name, word, cell("%.0f", std::max(1.0, mean_of(mine, "client_threads"))),
               range_text(mean_of(mine, "fps"), each_round(mine, fps), "%.1f"),
               is_base ? "1" : median_text(each_round_over(mine, base, fps)), cell("%.3f", client * 1e3),
               cell("%.2f", srv * 1e3), cell("%.2f", (client + srv) * 1e3),
               is_base ? "1" : median_text(each_round_over(mine, base, cpu)), cell("%.0f", mean_of(mine, "requests")),
               cell("%.0f", mean_of(mine, "bytes")),
               is_base ? cell("%.2f", mean_of(mine, "fps") / mean_of(mine, "bound_fps")) : "-",
               cell("%.0f / %.1f / %.1f", largest(mine, "lag_max"), mean_of(mine, "lag_mean"),
                    mean_of(mine, "drain_frames")),
               cell("%.0f / %.0f", largest(mine, "late_max") * 1e3, mean_of(mine, "late_mean") * 1e3),
               cell("%.1f", mean_of(mine, "rss_kb") / 1024), cell("%.1f", mean_of(mine, "pixmaps_bytes") / 1e6),
               cell("%.1f", mean_of(mine, "client_buffers_bytes") / 1e6)});
}

}  // namespace

// Each frame case with each composer of the composers' table, the first
// row's (the server composer) first; ratios are against the server
// composer's run of the same case in the same round.
void compare_composers(BenchRun& run) {
    const std::vector<BenchCase> list = composer_cases();
    const std::vector<std::string> words = composing_words();
    // The results are indexed by case, then composer, and hold one entry per round. The function
    // passed in works on references to run, list and words.
    const RoundRuns<Results> runs = run_rounds<Results>(
        run.rounds(), list.size(), words.size(),
        [&](std::size_t c, std::size_t which) { return composer_run(run, list[c], words, which); });
    std::printf("\nEvery composer on the same cases, %d round(s), a fresh process for each run, the "
                "composers' order turned from round to round. Means over the rounds; \"x server\" is "
                "the median of the rounds' ratios to the server composer's run of the same round, with their "
                "range; frames/s has the rounds' range too:\n\n",
                run.rounds());
    const MarkdownTable table({"case", "composer", "threads", "frames/s", "frames/s x server", "client ms/frame",
                               "server ms/frame", "client+server ms/frame", "CPU/frame x server", "requests/frame",
                               "bytes/frame", "achieved/bound", "lag frames max / mean / at end", "lag ms max / mean",
                               "peak RSS MB", "level pixmaps MB (server)", "client composer's buffers MB"});
    // runs[c][0] serves as the base of every row of a case, so the server composer has to stay
    // first in composing_words.
    for (std::size_t c = 0; c < list.size(); ++c)
        for (std::size_t which = 0; which < words.size(); ++which)
            print_composer_row(table, list[c].name, words[which], runs[c][which], runs[c][0], which == 0);
}
