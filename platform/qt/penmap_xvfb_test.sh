#!/usr/bin/env bash
# The real penmap on a real X server (Xvfb, Qt's xcb platform) under a window manager
# (openbox): its window appears, is painted (white with dark text, not blank), and after
# the overview (設定確認, clicked through PENMAP_AUTOCLICK) the whole header line and the
# fourth column of pairs stand inside the window; SIGTERM ends the program.
# Usage: penmap_xvfb_test.sh PATH_TO_PENMAP. Exit 77 (skipped) when the tools are missing.
# With PENMAP_XVFB_SHOT=FILE.xwd the screen is kept there.
set -euo pipefail
penmap="$(readlink -f "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../../testing/virtual_display.sh"

for tool in Xvfb xwininfo xprop openbox python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages xvfb, x11-utils, openbox, python3; see scripts/setup.sh)"
    exit 77
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/penmap-xvfb.XXXXXX")"
xvfb_pid="" penmap_pid="" wm_pid=""
cleanup() {
  [ -n "$penmap_pid" ] && kill -KILL "$penmap_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/run"

fail() {
  echo "FAIL: $*"
  echo "--- penmap's output"; cat "$work/penmap.log" 2>/dev/null || true
  echo "--- Xvfb's output"; cat "$work/xvfb.log" 2>/dev/null || true
  echo "--- openbox's output"; cat "$work/wm.log" 2>/dev/null || true
  exit 1
}

# A display of its own, whose screen file is the screenshot.
start_virtual_display "$work" || fail "Xvfb did not start"
unset QT_QPA_PLATFORM

# A window manager, as on a desktop: frames, title bars, placement. On a loaded machine
# openbox now and then fails to open a display that has just come up: it gets three tries.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null; }
for _ in 1 2 3; do
  HOME="$work" XDG_CONFIG_HOME="$work/config" openbox --sm-disable >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    wm_up && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_up && break
  kill "$wm_pid" 2>/dev/null || true
  sleep 0.5
done
wm_up || fail "openbox did not start"

(cd "$work/run" && PENMAP_AUTOCLICK=BUTTON3 exec "$penmap") >"$work/penmap.log" 2>&1 &
penmap_pid=$!

# The form's window, by its caption: "WxH+x+y  +X+Y" (X, Y on the screen).
geometry=""
for _ in $(seq 200); do
  geometry="$(xwininfo -root -tree 2>/dev/null | grep -F '"Ku-JW(etc)' |
    grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+' | head -n1 || true)"
  [ -n "$geometry" ] && break
  kill -0 "$penmap_pid" 2>/dev/null || fail "penmap ended before its window appeared"
  sleep 0.1
done
[ -n "$geometry" ] || fail "no window with the form's caption"
echo "window: $geometry"

# Painted: the window's region holds the white background and dark text.
check_screen() {
  python3 - "$work/fb/Xvfb_screen0" "$geometry" <<'EOF'
import re, struct, sys

data = open(sys.argv[1], "rb").read()
w, h, x0, y0 = (int(v) for v in re.match(r"(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)", sys.argv[2]).groups())
(header_size, _, _, _, width, height, _, byte_order, _, _, _, bpp, bytes_per_line, _,
 red, green, blue, _, _, ncolours) = struct.unpack(">20I", data[:80])
if bpp != 32:
    sys.exit("unexpected %d bits per pixel" % bpp)
start = header_size + 12 * ncolours
order = "little" if byte_order == 0 else "big"

def channel(pixel, mask):
    shift = (mask & -mask).bit_length() - 1
    return ((pixel & mask) >> shift) * 255 // (mask >> shift)

def count(left, top, right, bottom, step):
    """Pixels sampled, white and dark ones in the client-area rectangle, clipped to it."""
    white = dark = total = 0
    for y in range(max(0, y0 + top), min(height, y0 + min(bottom, h)), step):
        row = start + y * bytes_per_line
        for x in range(max(0, x0 + left), min(width, x0 + min(right, w)), step):
            p = int.from_bytes(data[row + 4 * x: row + 4 * x + 4], order)
            rgb = [channel(p, m) for m in (red, green, blue)]
            total += 1
            white += min(rgb) >= 240
            dark += max(rgb) <= 64
    return total, white, dark

total, white, dark = count(0, 0, w, h, 2)
print("window %dx%d: pixels sampled %d, white %d, dark %d" % (w, h, total, white, dark))
painted = total and white * 2 >= total and dark >= 20
# The overview on the text area's 8 x 18 cells, a cell in from the left edge: the header's
# 68 bytes end inside the client area, and there is ink where the fourth label (row 6) and
# the fourth pair (row 7) stand.
cell, row = 8, 18
left = cell
header_end = left + 68 * cell
label = count(left + 54 * cell, 6 * row, left + 68 * cell, 7 * row, 1)[2]
pair = count(left + 54 * cell, 7 * row, left + 66 * cell, 8 * row, 1)[2]
margin = count(0, 6 * row, left, 9 * row, 1)[2]
print("header ends at x %d of %d; dark pixels: fourth label %d, fourth pair %d, margin %d"
      % (header_end, w, label, pair, margin))
sys.exit(0 if painted and header_end <= w and label >= 20 and pair >= 10 and margin == 0 else 1)
EOF
}
painted=""
for _ in $(seq 50); do
  if check_screen; then painted=yes; break; fi
  sleep 0.2
done
[ -n "${PENMAP_XVFB_SHOT:-}" ] && cp "$work/fb/Xvfb_screen0" "$PENMAP_XVFB_SHOT"
[ -n "$painted" ] || fail "the window is blank, or the overview not whole inside it"

# The program ran in its folder: the start wrote the settings file.
[ -f "$work/run/Penmap.cfg" ] || fail "no Penmap.cfg written at the start"

kill -TERM "$penmap_pid"
status=0
for _ in $(seq 50); do
  kill -0 "$penmap_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$penmap_pid" 2>/dev/null && fail "penmap did not end within 5 s of SIGTERM"
wait "$penmap_pid" || status=$?
penmap_pid=""
[ "$status" -eq 143 ] || fail "exit status $status after SIGTERM, expected 143"
echo "PASS: window shown and painted, the overview inside it; SIGTERM ended penmap with status $status"
