#!/usr/bin/env bash
# Builds everything and runs every test; CTest prints the summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir "${ZEL_BUILD:-build}" -j "$(nproc)" --output-on-failure --timeout 300
