#!/usr/bin/env bash
# Pictures of the Pets window and the pet dialog on the sample data, drawn by a real X server
# (Xvfb) with the desktop's widget style rather than the offscreen one the test suite uses.
# The window test that acts as the user takes the pictures; this script runs it under Xvfb and
# copies them out.
# Usage: scripts/captura-ventanas.sh [build-dir] [output-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
salida=$(realpath -m "${2:-$build/capturas}")
prueba=$build/tests/test_mascotas

[ -x "$prueba" ] || { echo "Build the tests first: scripts/build.sh $build --target test_mascotas" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: run scripts/install-deps.sh" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
rm -f "$build/tests/capturas/mascotas.png" "$build/tests/capturas/editar-mascota.png"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$prueba" --gtest_filter='PruebasMascotas.CapturasDeLaVentanaYDelDialogo'
mkdir -p "$salida"
for f in mascotas.png editar-mascota.png; do
    [ -f "$build/tests/capturas/$f" ] || { echo "The test took no picture $f" >&2; exit 1; }
    [ "$build/tests/capturas" -ef "$salida" ] || cp "$build/tests/capturas/$f" "$salida/"
done
echo "Screenshots: $salida/mascotas.png $salida/editar-mascota.png"
