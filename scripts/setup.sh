#!/usr/bin/env bash
# Installs the Debian packages Ledgerwick needs to build, run and test, and clang with its
# sanitizer and libFuzzer runtimes (libclang-rt-14-dev) for the sanitizer configuration and
# fuzz/. Quiet and quick when everything is there already; runs as root without a terminal.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ binutils qt6-base-dev qt6-base-dev-tools libqt6printsupport6
          qt6-qpa-plugins libcups2-dev libsqlite3-dev sqlite3 cups printer-driver-cups-pdf poppler-utils
          xvfb xauth x11-utils fonts-dejavu fonts-liberation python3-fonttools
          clang libclang-rt-14-dev util-linux)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
