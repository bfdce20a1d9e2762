#!/usr/bin/env bash
# The tool's main job on the sample drawing: builds, copies examples/ into a fresh folder
# and converts it there (on the desktop when a display is there, else headless).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default

work="${1:-$(mktemp -d /tmp/penmap-example.XXXXXX)}"
mkdir -p "$work"
cp examples/kuv_temp.pt examples/kuv_temp.txt "$work/"
cd "$work"
echo "working folder: $work"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$root/build/default/app/penmap" ] && [ "${PENMAP_HEADLESS:-}" != 1 ]; then
  echo "starting penmap: choose a direction and press the convert button"
  "$root/build/default/app/penmap"
else
  if [ -x "$root/build/default/app/penmap" ]; then
    echo "no display: converting with penmap-headless (run under a desktop, or 'xvfb-run scripts/run-example.sh', for the window)"
  fi
  printf 'select RADIO1\nclick BUTTON1\n' | "$root/build/default/app/penmap-headless"
fi
echo "--- $work/kuv_temp.pt"
cat kuv_temp.pt | tr -d '\032' | iconv -f CP932 -t UTF-8 || true
