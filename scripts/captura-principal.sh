#!/usr/bin/env bash
# Starts the program under a virtual X server, in a fresh home and XDG folders, and saves a
# screenshot of its main window.  The program is started twice: the first start sets up the
# user folder (sample data, settings, first-run notices) and is ended with SIGTERM, which the
# program takes as an orderly close; the second start is the one photographed.
# Usage: scripts/captura-principal.sh [build-dir] [output.png] [seconds to wait]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
salida=$(realpath -m "${2:-$build/captura-principal.png}")
espera=${3:-7}
programa=$build/bin/vandolin

[ -x "$programa" ] || { echo "Build the program first: scripts/build.sh $build --target vandolin" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/install-deps.sh" >&2; exit 1; }
[ -x /usr/bin/import ] || { echo "ImageMagick's import is missing: run scripts/install-deps.sh" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export USER=${USER:-$(id -un)}
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1280x800x24" bash -s "$programa" "$salida" "$espera" <<'DENTRO'
set -euo pipefail
programa=$1 salida=$2 espera=$3
arrancar() {
    "$programa" &
    pid=$!
    sleep "$espera"
}
terminar() {
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "The program did not end after SIGTERM" >&2
        kill -KILL "$pid"
        exit 1
    fi
    wait "$pid" || true
}
arrancar
terminar
arrancar
/usr/bin/import -window root "$salida"
terminar
DENTRO
echo "Screenshot: $salida"
