#!/usr/bin/env bash
# Builds everything with ThreadSanitizer into ${ZEL_TSAN_BUILD:-build-tsan} and runs every test
# there (ZEL_TSAN_TESTS: a CTest regex for fewer); a test with a ThreadSanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${ZEL_TSAN_BUILD:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_TSAN=ON -DZEL_SANITIZE=OFF -DZEL_BENCH=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)"
# A report makes the test's process exit with 66 when it ends; both stacks of a lock-order
# inversion are printed.
export TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1 history_size=4"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600 ${ZEL_TSAN_TESTS:+-R "$ZEL_TSAN_TESTS"}
