#!/usr/bin/env bash
# Installs what is missing, builds, starts CUPS with the CheckPDF test queue and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

export LEDGERWICK_PDF_OUT=${LEDGERWICK_PDF_OUT:-/var/spool/ledgerwick-checkpdf}
"$top/scripts/cups-test-queue.sh"

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
