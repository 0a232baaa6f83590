#!/usr/bin/env bash
# The shared library exports its public interface and nothing else: every defined dynamic
# symbol belongs to orvapiM or is a ZELAPPS_ entry point, and the main ones are there.
set -euo pipefail
lib=$1
symbols=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3-)
stray=$(grep -Ev '^((vtable|typeinfo|typeinfo name) for )?orvapiM::|^ZELAPPS_' <<<"$symbols" || true)
if [[ -n $stray ]]; then
  echo "exported beyond the public interface ($(wc -l <<<"$stray") symbols), for example:"
  head -20 <<<"$stray"
  exit 1
fi
for wanted in 'orvapiM::ZELConfig::Initialize()' 'orvapiM::ZELConfig::ZELConfig(' 'ZELAPPS_Init('; do
  grep -qF "$wanted" <<<"$symbols" || { echo "missing export: $wanted"; exit 1; }
done
echo "$(wc -l <<<"$symbols") public symbols exported"
