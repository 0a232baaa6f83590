#!/usr/bin/env bash
# Builds the library and tries it against the built-in simulated world, on a registry of its
# own that holds what the package's installer would have written.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_TARGET="zelcfg zelreg" bash scripts/build.sh >"${ZEL_BUILD:-build}.demo-build.log" 2>&1 \
  || { tail -30 "${ZEL_BUILD:-build}.demo-build.log"; exit 1; }
build=${ZEL_BUILD:-build}
export VELTRIX_REGISTRY=${VELTRIX_REGISTRY:-$PWD/$build/demo-registry.db}
"$build/bin/zelreg" import tools/zelcfg/demo/install.reg
zelcfg() { echo; echo "\$ zelcfg $*"; "$build/bin/zelcfg" "$@"; }
zelcfg radio
zelcfg devices
zelcfg settings install
zelcfg settings services
zelcfg settings device 02:5a:11:c0:10:01
zelcfg sdp 02:5a:11:c0:10:01
zelcfg info 02:5a:11:c0:10:01
zelcfg --scenario tools/zelcfg/demo/phone-files.json ls 02:5a:11:c0:10:01 /Documents
