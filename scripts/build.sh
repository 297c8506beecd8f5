#!/usr/bin/env bash
# Configures and builds Ledgerwick into build/ (or $LEDGERWICK_BUILD_DIR). With
# LEDGERWICK_WARNINGS_AS_ERRORS=ON (as the test command sets it) a warning fails the build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LEDGERWICK_BUILD_DIR:-$top/build}
werror=${LEDGERWICK_WARNINGS_AS_ERRORS:-OFF}
if [ ! -f "$build/build.ninja" ] ||
    ! grep -q "^LEDGERWICK_WARNINGS_AS_ERRORS:BOOL=$werror$" "$build/CMakeCache.txt"; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLEDGERWICK_WARNINGS_AS_ERRORS="$werror" "$@" >/dev/null
fi
"$top/scripts/cmake-build.sh" "$build"
