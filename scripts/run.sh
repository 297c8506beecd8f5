#!/usr/bin/env bash
# Installs what is missing, builds, seeds the user's data folder from starter/ when it is
# missing (the job an installer does) and starts Ledgerwick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${LEDGERWICK_BUILD_DIR:-$top/build}

"$top/scripts/seed-data-folder.sh" "$build/starter"
exec "$build/app/ledgerwick" "$@"
