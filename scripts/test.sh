#!/usr/bin/env bash
# Installs what is missing, builds, starts CUPS with the CheckPDF test queue and runs every test;
# then builds the sanitizer configuration (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# the libFuzzer targets) in its own folder, runs the whole suite again there and runs each fuzz
# target briefly.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

export LEDGERWICK_PDF_OUT=${LEDGERWICK_PDF_OUT:-/var/spool/ledgerwick-checkpdf}
"$top/scripts/cups-test-queue.sh"

# Tests that print share the one CheckPDF queue with anyone else testing on this machine: they
# run one at a time under its lock.
run_suite() {
    (cd "$1" &&
        ctest --output-on-failure --parallel "$(nproc)" --timeout "$2" -LE printing &&
        flock /tmp/ledgerwick-checkpdf.lock ctest --output-on-failure --timeout "$2" -L printing)
}

run_suite "$build" 600

sanitize=${LEDGERWICK_SANITIZE_BUILD_DIR:-$top/build-sanitize}
echo "== Sanitizer configuration in $sanitize"
if [ ! -f "$sanitize/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLEDGERWICK_SANITIZE=ON -DLEDGERWICK_FUZZ=ON >/dev/null
fi
cmake --build "$sanitize" --parallel "$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
test "${PIPESTATUS[0]}" -eq 0
run_suite "$sanitize" 900

LEDGERWICK_FUZZ_BUILD_DIR="$sanitize" "$top/scripts/fuzz.sh" "${LEDGERWICK_CI_FUZZ_SECONDS:-30}"
