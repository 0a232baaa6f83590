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
# A phone with a folder tree, on a copy so that the demo can change it.
world="$build/demo-world"
rm -rf "$world" && mkdir -p "$world/fetched"
cp -r tools/zelcfg/demo/phone-files tools/zelcfg/demo/phone-files.json "$world/"
echo "passport, tickets, charger" >"$world/packing list.txt"
phone=(--scenario "$world/phone-files.json")
zelcfg "${phone[@]}" ls 02:5a:11:c0:10:01 /Documents
zelcfg "${phone[@]}" mkdir 02:5a:11:c0:10:01 /Documents/Trip
zelcfg "${phone[@]}" put 02:5a:11:c0:10:01 "$world/packing list.txt" /Documents/Trip
zelcfg "${phone[@]}" ls 02:5a:11:c0:10:01 /Documents/Trip
zelcfg "${phone[@]}" get 02:5a:11:c0:10:01 /Photos/market.jpg "$world/fetched"
zelcfg "${phone[@]}" rm 02:5a:11:c0:10:01 /Documents/Trip
zelcfg "${phone[@]}" ls 02:5a:11:c0:10:01 /Documents
# Audio and HID: connect the headset, then type on the phone as its keyboard (the reports it gets).
audio=(--scenario tools/zelcfg/demo/audio-hid.json)
zelcfg "${audio[@]}" audio 02:5a:11:c0:20:01 connect headset
zelcfg "${audio[@]}" hid 02:5a:11:c0:10:01 type "Hi"
# Dial-up: the installed provider database made from the demo's table, a phone's modem, the ports,
# and an Internet connection with the access point found in that table.
(
  export VELTRIX_ROOT="$PWD/$build/demo-root"
  mkdir -p "$VELTRIX_ROOT/Program Files/Veltrix"
  zelcfg providers encrypt tools/zelcfg/demo/providers.xml "$VELTRIX_ROOT/Program Files/Veltrix/providers.bin"
  zelcfg providers find 20416
  zelcfg --scenario tools/zelcfg/demo/phone-modem.json modem 02:5a:11:c0:10:01
  zelcfg --scenario tools/zelcfg/demo/phone-modem.json ports
  # Onto the Internet through the phone: the accounts of its network are tried until one
  # connects (the phone refuses the table's first); then hang up.
  zelcfg --scenario tools/zelcfg/demo/phone-internet.json dialup 02:5a:11:c0:10:01 --hangup
)
# A phone with IrMC sync: back its contacts and calendar up into a dated folder (kept inside
# the build folder), then push one contact back.
(
  export XDG_DATA_HOME="$PWD/$build/demo-data"
  pim=(--scenario tools/zelcfg/demo/pim-phone.json)
  zelcfg "${pim[@]}" backup 02:5a:11:c0:10:01 | tee "$build/demo-backup.log"
  folder=$(sed -n 's/^backed up .* objects to //p' "$build/demo-backup.log")
  zelcfg "${pim[@]}" restore 02:5a:11:c0:10:01 "$folder/pb/0001.vcf"
)
