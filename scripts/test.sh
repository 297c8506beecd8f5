#!/usr/bin/env bash
# Installs what is missing, builds (a compiler warning fails the build), starts CUPS with the
# CheckPDF test queue and runs every test; then builds the sanitizer configuration (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, the libFuzzer targets) in its own folder, runs
# the whole suite again there and runs each fuzz target briefly. Any step that fails stops it
# with a failing status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
export LEDGERWICK_WARNINGS_AS_ERRORS=ON
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

export LEDGERWICK_PDF_OUT=${LEDGERWICK_PDF_OUT:-/var/spool/ledgerwick-checkpdf}
"$top/scripts/cups-test-queue.sh"

# Tests that print share the one CheckPDF queue with anyone else testing on this machine: they
# run one at a time under its lock. Each test's time limit is set where it is registered
# (cmake/LedgerwickTesting.cmake), longer in the sanitizer configuration.
run_suite() {
    (cd "$1" &&
        ctest --output-on-failure --parallel "$(nproc)" -LE printing &&
        flock -o /tmp/ledgerwick-checkpdf.lock ctest --output-on-failure -L printing)
}

run_suite "$build"

sanitize=${LEDGERWICK_SANITIZE_BUILD_DIR:-$top/build-sanitize}
echo "== Sanitizer configuration in $sanitize"
if [ ! -f "$sanitize/build.ninja" ] ||
    ! grep -q "^LEDGERWICK_WARNINGS_AS_ERRORS:BOOL=ON$" "$sanitize/CMakeCache.txt"; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLEDGERWICK_SANITIZE=ON -DLEDGERWICK_FUZZ=ON -DLEDGERWICK_WARNINGS_AS_ERRORS=ON \
        >/dev/null
fi
"$top/scripts/cmake-build.sh" "$sanitize"
run_suite "$sanitize"

LEDGERWICK_FUZZ_BUILD_DIR="$sanitize" "$top/scripts/fuzz.sh" "${LEDGERWICK_CI_FUZZ_SECONDS:-30}"
