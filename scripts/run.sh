#!/usr/bin/env bash
# Builds the program into build/ and starts build/bin/quillet.
#
#   scripts/run.sh           the program with your own profile and card files
#   scripts/run.sh --demo    the program on a card file of 300 sample cards,
#                            with a configuration folder of its own
#                            (build/demo/), so your own profile is never touched
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [[ "${1:-}" == "--demo" ]]; then
  demo=1
  shift
fi
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
if [[ $demo == 0 ]]; then
  exec build/bin/quillet "$@"
fi

# The demo: its profile, transaction control file and card file all live in
# build/demo/. The card file is made once and kept, with what you changed.
demo_dir="$PWD/build/demo"
cards="$demo_dir/sample.qlt"
mkdir -p "$demo_dir/config/quillet" "$demo_dir/state"
export XDG_CONFIG_HOME="$demo_dir/config" XDG_STATE_HOME="$demo_dir/state"
if [[ ! -f "$cards" ]]; then
  build/bin/quillet-tool new "$cards"
  build/bin/quillet-tool sample "$cards" 300 --seed 7
fi
# Named on the command line, the card file becomes the one in use; the rest
# of the demo's profile (the window's size) is kept.
exec build/bin/quillet "$cards" "$@"
