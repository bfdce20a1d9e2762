#!/usr/bin/env bash
# The window tests: penmap_window_test.exe under Wine on a virtual display (Xvfb), in a
# Wine prefix of their own that is thrown away afterwards.
# Usage: penmap_wine_test.sh PATH_TO_penmap_window_test.exe [GTEST_ARGS...]
# Exit 77 (skipped) when Wine or Xvfb is missing.
set -euo pipefail
driver="$(readlink -f "$1")"
shift
source "$(dirname "${BASH_SOURCE[0]}")/../../testing/virtual_display.sh"

for tool in wine wineserver Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages wine, wine64, xvfb; see scripts/setup.sh)"
    exit 77
  fi
done

work="$(mktemp -d /tmp/penmap-wine.XXXXXX)"
xvfb_pid=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own; its screen file is what the tests read back as the screenshot.
if ! start_virtual_display "$work"; then
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export PENMAP_SCREEN_XWD="$work/fb/Xvfb_screen0"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix is made first, on its own: on a busy machine a first command that must also
# make it can fail.
wineboot -i >"$work/wineboot.log" 2>&1 || { echo "FAIL: wineboot -i"; cat "$work/wineboot.log"; exit 1; }
wineserver -w
# No window manager runs here: Wine draws the frames of its windows itself, instead of
# waiting (2 s a window) for a manager to take each one off the screen.
for attempt in 1 2 3; do
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$work/reg.log" 2>&1 && break
  if [ "$attempt" = 3 ]; then
    echo "FAIL: wine reg add"
    cat "$work/reg.log"
    exit 1
  fi
  sleep 1
done

status=0
wine "$driver" "$@" || status=$?
wineserver -w 2>/dev/null || true
exit "$status"
