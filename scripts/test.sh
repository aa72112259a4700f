#!/usr/bin/env bash
# Installs what is missing, builds Vandolin with its test suites and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANDOLIN_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"
cd "$build"
export QT_QPA_PLATFORM=offscreen
# The server backend's tests run against a throw-away PostgreSQL server.  Under CI it must
# start (its tests never skip there); elsewhere they are skipped when PostgreSQL is missing.
if [ -x /usr/lib/postgresql/15/bin/initdb ] || [ "${CI:-}" = "true" ]; then
  exec bash "$root/scripts/pg-test-server.sh" ctest --output-on-failure -j "$(nproc)" --timeout 600
fi
echo "warning: no PostgreSQL test server; its tests are skipped" >&2
ctest --output-on-failure -j "$(nproc)" --timeout 600
