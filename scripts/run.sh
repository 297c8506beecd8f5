#!/usr/bin/env bash
# Installs what is missing, builds, seeds the user's data folder from starter/ when it is
# missing (the job an installer does) and starts Ledgerwick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || echo "$HOME/Documents")
data="$docs/Brambleton/Ledgerwick"
if [ ! -d "$data" ]; then
    mkdir -p "$data"
    cp -r "$build/starter/." "$data/"
    echo "Created your data folder: $data"
fi
exec "$build/app/ledgerwick" "$@"
