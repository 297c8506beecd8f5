#!/usr/bin/env bash
# Installs what is missing, builds, seeds the user's data folder from starter/ when it is
# missing (the job an installer does) and starts Ledgerwick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

# The documents folder as Qt finds it: XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents.
docs="$HOME/Documents"
user_dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
if [ -f "$user_dirs" ]; then
    configured=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$user_dirs" | sed "s|\$HOME|$HOME|")
    [ -n "$configured" ] && docs="$configured"
fi
data="$docs/Brambleton/Ledgerwick"
if [ ! -d "$data" ]; then
    mkdir -p "$data"
    cp -r "$build/starter/." "$data/"
    echo "Created your data folder: $data"
fi
exec "$build/app/ledgerwick" "$@"
