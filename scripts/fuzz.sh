#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it for a bounded time (default
# 60 s) on a working corpus: the seeds of fuzz/corpus, the installed
# animation file and every kept regression case. A crash, a sanitizer report,
# a time-out or too much memory fails the run and leaves the input under
# build-fuzz/artifacts/; keep it in tests/animation/fuzz_regressions/ so that
# the normal test suite reads it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXPRISMOIRE_FUZZ=ON -DXPRISMOIRE_TESTS=OFF >/dev/null
cmake --build "$dir" --target fuzz_animation_file -j"$(nproc)"

corpus=$dir/corpus
mkdir -p "$corpus" "$dir/artifacts"
cp fuzz/corpus/* "$corpus/"
cp data/animation.dat "$corpus/installed-animation.dat"
if compgen -G "tests/animation/fuzz_regressions/*" >/dev/null; then
  cp tests/animation/fuzz_regressions/* "$corpus/"
fi

# close_fd_mask=2: the reader's refusal lines stay out of the log; libFuzzer
# and the sanitizers still report on a stream of their own.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$dir/fuzz_animation_file" -max_total_time="$seconds" -rss_limit_mb=256 -timeout=10 \
    -max_len=4096 -dict=fuzz/animation.dict -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$corpus"
