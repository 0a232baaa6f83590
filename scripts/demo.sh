#!/usr/bin/env bash
# Builds the library and runs zelcfg against the built-in simulated world.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_TARGET=zelcfg bash scripts/build.sh
build=${ZEL_BUILD:-build}
export VELTRIX_REGISTRY=${VELTRIX_REGISTRY:-$PWD/$build/demo-registry.db}
"$build/bin/zelcfg" devices
