#!/usr/bin/env bash
# Configures (once) and builds Vandolin into a build folder (default: build/).
# Builds are serialised with a lock so that two never compete for the machine's cores.
# Usage: scripts/build.sh [build-dir] [cmake --build arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
exec 9>/tmp/vandolin-build.lock
flock 9
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" "$@"
