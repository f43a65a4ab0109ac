// The benchmark's way with runs that it sets side by side: every variant
// run once a round, over N rounds, their order turned from round to round
// so that a change in the machine's load falls on all alike; and each
// figure given as the median of the rounds with their range, a ratio taken
// between runs of the same round.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Calls run(group, variant) for every round; in each round every group in
// its order, and the variants of a group in an order that starts further
// on each round: by one where there are no more variants than rounds, else
// by as many as spread the starts evenly over the rounds.
void interleave_rounds(int rounds, std::size_t groups, std::size_t variants,
                       const std::function<void(std::size_t group, std::size_t variant)>& run);

// The runs of interleave_rounds kept: runs[group][variant][round].
template <class Run>
using RoundRuns = std::vector<std::vector<std::vector<Run>>>;

template <class Run>
RoundRuns<Run> run_rounds(int rounds, std::size_t groups, std::size_t variants,
                          const std::function<Run(std::size_t group, std::size_t variant)>& run) {
    RoundRuns<Run> runs(groups, std::vector<std::vector<Run>>(variants));
    interleave_rounds(rounds, groups, variants,
                      [&](std::size_t g, std::size_t v) { runs[g][v].push_back(run(g, v)); });
    return runs;
}

// A figure of each round's run.
template <class Run, class Figure>
std::vector<double> each_round(const std::vector<Run>& runs, Figure figure) {
    std::vector<double> values;
    for (const Run& r : runs) values.push_back(double(figure(r)));
    return values;
}

// The figure of each round's run over the same figure of the same round's
// run of `base`.
template <class Run, class Figure>
std::vector<double> each_round_over(const std::vector<Run>& runs, const std::vector<Run>& base, Figure figure) {
    std::vector<double> values;
    for (std::size_t k = 0; k < runs.size() && k < base.size(); ++k)
        values.push_back(double(figure(runs[k])) / double(figure(base[k])));
    return values;
}

// The median of the rounds' figures, those that are numbers; 0 for none.
double median(std::vector<double> v);
// "M (L to H)": the median with the rounds' range, "-" where no round
// gave a number. Rounds that failed (not a number, or infinite) are left out.
std::string median_text(std::vector<double> v, const char* format = "%.2f");
// The same about another centre (the mean of the rounds, say).
std::string range_text(double centre, std::vector<double> v, const char* format = "%.2f");
