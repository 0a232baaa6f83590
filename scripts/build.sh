#!/usr/bin/env bash
# Configures and builds into ${ZEL_BUILD:-build}; ZEL_SANITIZE=ON builds with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${ZEL_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZEL_BUILD_TYPE:-RelWithDebInfo}" \
  -DZEL_SANITIZE="${ZEL_SANITIZE:-OFF}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" ${ZEL_TARGET:+--target $ZEL_TARGET}
