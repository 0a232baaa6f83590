#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for ZEL_FUZZ_SECONDS (default 20)
# from its folder's seed corpus and dictionary; any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_FUZZ=ON bash scripts/deps.sh
build=${ZEL_FUZZ_BUILD:-build-fuzz}
seconds=${ZEL_FUZZ_SECONDS:-20}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_FUZZ=ON -DZEL_TESTS=OFF \
  -DZEL_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target $(awk '{print $1}' "$build/fuzz_targets.txt")
while read -r target folder; do
  corpus=$(mktemp -d)
  [ -d "$folder/corpus" ] && cp -r "$folder/corpus/." "$corpus/"
  dict=()
  for d in "$folder"/*.dict; do [ -f "$d" ] && dict=("-dict=$d"); done
  echo "fuzz: $target for ${seconds}s"
  "$build/fuzz-bin/$target" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1 \
    || { tail -40 "$build/$target.log"; echo "fuzz: $target failed"; exit 1; }
  rm -rf "$corpus"
done <"$build/fuzz_targets.txt"
