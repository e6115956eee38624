#!/usr/bin/env bash
# Builds every libFuzzer target of tests/fuzz with clang and runs each for
# SECONDS (default 60), one after another, with a corpus of its own kept in
# build/fuzz/corpus/NAME between runs and seeded from the repository.
# Crashes and hangs of this run are collected in build/fuzz/findings/ (the
# run goes on after one) and counted at the end with each target's runs.
#   scripts/fuzz.sh [SECONDS]
# QUILLET_FUZZ_JOBS sets the build's parallel jobs (default 4).
set -euo pipefail

seconds=${1:-60}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
jobs=${QUILLET_FUZZ_JOBS:-4}

# clang (with libFuzzer) from Debian, installed as scripts/setup.sh installs packages.
if ! command -v clang++ >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: clang"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y --no-install-recommends clang
  else
    echo "clang is missing. Install it with:"
    echo "  sudo apt-get install -y --no-install-recommends clang"
    exit 1
  fi
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_FUZZ=ON \
  -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF >/dev/null
targets=(page_decode open_file interchange_read change_import play_script)
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}" quillet-tool

# Seeds: address books and scenario scripts of the tests; card and change
# files made by quillet-tool.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/files" "$seeds/changes"
(
  cd "$seeds/files"
  export XDG_STATE_HOME=$seeds XDG_CONFIG_HOME=$seeds
  tool=$build/bin/quillet-tool
  "$tool" new cards.qlt >/dev/null
  "$tool" sample cards.qlt 40 >/dev/null
  "$tool" new small.qlt >/dev/null
  "$tool" export-changes cards.qlt "$seeds/changes/all.qlt" >/dev/null
  "$tool" export-changes small.qlt "$seeds/changes/none.qlt" >/dev/null
)

declare -A extra=(
  [interchange_read]="-dict=$root/tests/fuzz/vcard.dict $root/tests/interchange/fixtures"
  [open_file]="-detect_leaks=0 $seeds/files"
  [change_import]="$seeds/changes"
  [play_script]="$root/tests/scenarios"
)
rm -rf "$build/findings"
mkdir -p "$build/findings"
summary=()
for name in "${targets[@]}"; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  log=$build/$name.log
  echo "== fuzz_$name for ${seconds}s (log: $log)"
  # One worker that is restarted after a crash, so every target runs its time.
  # shellcheck disable=SC2086
  (cd "$build/findings" && "$build/fuzz_$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -timeout=20 -rss_limit_mb=4096 -max_total_time="$seconds" -artifact_prefix="$build/findings/$name-" \
    "$corpus" ${extra[$name]:-}) >"$log" 2>&1 || true
  runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  crashes=$(find "$build/findings" -maxdepth 1 -name "$name-crash-*" | wc -l)
  timeouts=$(find "$build/findings" -maxdepth 1 -name "$name-timeout-*" | wc -l)
  summary+=("fuzz_$name: ${runs:-0} runs, $crashes crash files, $timeouts timeout files")
done
echo
printf '%s\n' "${summary[@]}"
