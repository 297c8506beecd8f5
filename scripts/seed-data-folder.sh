#!/usr/bin/env bash
# Creates the user's data folder from the built starter files when it does not exist yet (the
# job an installer does). Whose folder: HOME, and XDG_CONFIG_HOME for user-dirs.dirs.
#
#   scripts/seed-data-folder.sh <starter folder>     (the build tree's starter/)
set -euo pipefail
starter=${1:?usage: seed-data-folder.sh <starter folder>}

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
    cp -r "$starter/." "$data/"
    echo "Created your data folder: $data"
fi
