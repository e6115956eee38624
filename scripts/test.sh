#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/test/ and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUILLET_SANITIZE=ON -DQUILLET_BUILD_BENCH=OFF >/dev/null
cmake --build build/test --parallel "$(nproc)"
cd build/test
# GUI tests draw offscreen; Qt wants a private runtime folder.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$PWD/xdg-runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
# Temporary folders of this build's own, so that suites of several checkouts
# running at once never share a test's folder.
export TMPDIR="$PWD/tmp"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
ctest --output-on-failure --parallel "$(nproc)" --no-tests=error "$@"
