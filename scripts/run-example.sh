#!/usr/bin/env bash
# The tool's main job on the sample drawing: prints the working folder (a fresh folder under
# /tmp, or FOLDER), builds, copies the sample drawing of examples/ there and converts it
# there (on the desktop when a display is there, else headless).
#   scripts/run-example.sh [FOLDER]      (FOLDER relative to where it is run from)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The folder is made and named from where the user is, before the script moves to the clone.
work="${1:-$(mktemp -d /tmp/penmap-example.XXXXXX)}"
mkdir -p -- "$work"
work="$(cd -- "$work" && pwd)"
echo "working folder: $work"
cd "$root"

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default

cp examples/kuv_temp.pt examples/kuv_temp.txt "$work/"
cd "$work"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$root/build/default/app/penmap" ] && [ "${PENMAP_HEADLESS:-}" != 1 ]; then
  echo "starting penmap: choose a direction and press the convert button (変換);"
  echo "the window closes by itself when the drawing is converted"
  "$root/build/default/app/penmap"
else
  if [ -x "$root/build/default/app/penmap" ] && [ "${PENMAP_HEADLESS:-}" != 1 ]; then
    echo "no display (DISPLAY and WAYLAND_DISPLAY are not set): converting with penmap-headless instead."
    echo "For the window, run this in a desktop session (or over 'ssh -X'); unattended on a virtual"
    echo "display: xvfb-run -a env PENMAP_AUTOCLICK=BUTTON1 bash scripts/run-example.sh"
  fi
  printf 'select RADIO1\nclick BUTTON1\n' | "$root/build/default/app/penmap-headless"
fi
echo "--- $work/kuv_temp.pt, converted"
cat kuv_temp.pt | tr -d '\032' | iconv -f CP932 -t UTF-8 || true
