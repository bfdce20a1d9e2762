#!/usr/bin/env bash
# The tool's main job on the sample drawing: prints the working folder (a fresh folder under
# /tmp, or FOLDER), installs what the programs need (scripts/setup.sh main: no test tools),
# builds the programs alone, without the tests, in build/example, copies the sample drawing
# of examples/ there and converts it there (on the desktop when a display is there, else
# headless). One line for each step; what a step prints goes to build/logs/, shown when it
# fails.
#   scripts/run-example.sh [FOLDER]      (FOLDER relative to where it is run from)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/quiet_step.sh
. "$root/scripts/quiet_step.sh"

# The folder is made and named from where the user is, before the script moves to the clone.
work="${1:-$(mktemp -d /tmp/penmap-example.XXXXXX)}"
mkdir -p -- "$work"
work="$(cd -- "$work" && pwd)"
echo "working folder: $work"
cd "$root"

scripts/setup.sh main
build=build/example
log=$root/build/logs/example-build.log
rm -f "$log"
quiet_step "$log" "configure: the default preset in $build, without the tests" \
  cmake --preset default -B "$build" -DPENMAP_TESTS=OFF
quiet_step "$log" "build: penmap, penmap-headless and penmap-check (about a minute on 2 cores; the output: $log) ..." \
  cmake --build "$build" --target penmap penmap-headless penmap-check
app=$root/$build/app

cp examples/kuv_temp.pt examples/kuv_temp.txt "$work/"
cd "$work"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$app/penmap" ] && [ "${PENMAP_HEADLESS:-}" != 1 ]; then
  echo "starting penmap: choose a direction and press the convert button (変換);"
  echo "the window closes by itself when the drawing is converted"
  "$app/penmap"
else
  if [ -x "$app/penmap" ] && [ "${PENMAP_HEADLESS:-}" != 1 ]; then
    echo "no display (DISPLAY and WAYLAND_DISPLAY are not set): converting with penmap-headless instead."
    echo "For the window, run this in a desktop session (or over 'ssh -X'); unattended on a virtual"
    echo "display (Debian packages xvfb, xauth): xvfb-run -a env PENMAP_AUTOCLICK=BUTTON1 bash scripts/run-example.sh"
  fi
  printf 'select RADIO1\nclick BUTTON1\n' | "$app/penmap-headless"
fi
echo "--- $work/kuv_temp.pt, converted"
cat kuv_temp.pt | tr -d '\032' | iconv -f CP932 -t UTF-8 || true
