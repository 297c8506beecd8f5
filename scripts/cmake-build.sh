#!/usr/bin/env bash
# Builds a configured build folder, leaving out ninja's progress lines, and exits with the
# build's own status: a build that fails stops whoever called this.
#
#   scripts/cmake-build.sh <build folder> [more cmake --build arguments]
#
# LEDGERWICK_BUILD_JOBS caps the parallel jobs (default: one per core), for machines that
# build several trees at once.
set -uo pipefail
build=${1:?usage: cmake-build.sh <build folder> [cmake --build arguments]}
shift
cmake --build "$build" --parallel "${LEDGERWICK_BUILD_JOBS:-$(nproc)}" "$@" 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
exit "${PIPESTATUS[0]}"
