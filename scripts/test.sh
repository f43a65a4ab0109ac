#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite three ways:
# the released build (then the unit tests of the worker pool built with
# ThreadSanitizer); the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, leak checking on, which also covers the program
# that the integration tests run as a child; and the fuzz target for the
# token reader and the animation file reader, for a bounded time. Any
# failure, sanitizer report or fuzzer crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
started=$SECONDS

bash scripts/install-deps.sh --test

echo "== released build"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== thread sanitizer"
# Only the unit tests of what runs on several threads, the worker pool and
# the composition it shares: a race there is reported and fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DXPRISMOIRE_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target xprismoire_unit_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  build-tsan/tests/xprismoire_unit_tests --gtest_filter='WorkerPool*:PooledRaster*'

echo "== sanitized build"
# float-cast-overflow is not part of gcc's undefined set; a double beyond
# int converted to int is as undefined as the rest.
bash scripts/build.sh build-asan -DXPRISMOIRE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=float-cast-overflow -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=float-cast-overflow
# Every report goes to a file of its own as well as failing the process that
# made it, so that a report from a child whose status a test does not look
# at (a program killed on purpose, a server that went away) still counts.
reports=$root/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
status=0
# allocator_may_return_null: a request that cannot be met gives null, as the
# C library's does, so the out-of-memory path is what gets tested.
asan="abort_on_error=1:halt_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
ASAN_OPTIONS="detect_leaks=1:$asan" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=$?
unset LSAN_OPTIONS UBSAN_OPTIONS
# A report is an error or a runtime error; a warning alone (a request too
# large to be met, given null as asked) is not.
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  if grep -qE 'ERROR: |runtime error:|SUMMARY: ' "$report"; then
    echo "--- sanitizer report $report" >&2
    cat "$report" >&2
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "the sanitized suite failed" >&2
  exit "$status"
fi

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== all passed in $((SECONDS - started)) s"
