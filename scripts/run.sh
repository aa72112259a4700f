#!/usr/bin/env bash
# Installs what is missing, builds Vandolin and starts it on its embedded data.
# Extra arguments go to the program (for example: local).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" --target vandolin
exec "$root/build/bin/vandolin" "$@"
