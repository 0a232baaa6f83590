#!/usr/bin/env bash
# Makes an installable provider database (providers.bin) from the public mobile broadband
# provider database: converts it to the provider table, then enciphers it with zelcfg.
#   usage: scripts/providers_from_mbpi.sh OUT.bin [SERVICEPROVIDERS_XML]
# zelcfg comes from ${ZEL_BUILD:-build}/bin; the key is this installation's provider key.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: scripts/providers_from_mbpi.sh OUT.bin [SERVICEPROVIDERS_XML]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
out=$1
source=${2:-/usr/share/mobile-broadband-provider-info/serviceproviders.xml}
zelcfg="$root/${ZEL_BUILD:-build}/bin/zelcfg"
[ -x "$zelcfg" ] || { echo "providers_from_mbpi: build zelcfg first ($zelcfg)" >&2; exit 1; }
plain=$(mktemp --suffix=.xml)
trap 'rm -f "$plain"' EXIT
python3 "$root/scripts/providers_from_mbpi.py" "$source" "$plain"
"$zelcfg" providers encrypt "$plain" "$out"
