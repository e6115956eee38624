#!/usr/bin/env bash
# Builds the program into build/ and starts build/bin/quillet.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
exec build/bin/quillet "$@"
