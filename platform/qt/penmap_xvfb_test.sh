#!/usr/bin/env bash
# The real penmap on a real X server (Xvfb, Qt's xcb platform): its window appears where
# the form says, is painted (white with dark text, not blank), and SIGTERM ends the program.
# Usage: penmap_xvfb_test.sh PATH_TO_PENMAP. Exit 77 (skipped) when the tools are missing.
set -euo pipefail
penmap="$(readlink -f "$1")"

for tool in Xvfb xwininfo python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages xvfb, x11-utils, python3; see scripts/setup.sh)"
    exit 77
  fi
done

work="$(mktemp -d /tmp/penmap-xvfb.XXXXXX)"
xvfb_pid="" penmap_pid=""
cleanup() {
  [ -n "$penmap_pid" ] && kill -KILL "$penmap_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/fb" "$work/run"

fail() {
  echo "FAIL: $*"
  echo "--- penmap's output"; cat "$work/penmap.log" 2>/dev/null || true
  echo "--- Xvfb's output"; cat "$work/xvfb.log" 2>/dev/null || true
  exit 1
}

# Xvfb picks a free display itself and keeps its screen in an XWD file: the screenshot.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work/fb" -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

(cd "$work/run" && exec "$penmap") >"$work/penmap.log" 2>&1 &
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

white = dark = total = 0
for y in range(max(0, y0), min(height, y0 + h), 2):
    row = start + y * bytes_per_line
    for x in range(max(0, x0), min(width, x0 + w), 2):
        p = int.from_bytes(data[row + 4 * x: row + 4 * x + 4], order)
        rgb = [channel(p, m) for m in (red, green, blue)]
        total += 1
        white += min(rgb) >= 240
        dark += max(rgb) <= 64
print("pixels sampled %d: white %d, dark %d" % (total, white, dark))
sys.exit(0 if total and white * 2 >= total and dark >= 20 else 1)
EOF
}
painted=""
for _ in $(seq 50); do
  if check_screen; then painted=yes; break; fi
  sleep 0.2
done
[ -n "$painted" ] || fail "the window is blank"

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
echo "PASS: window shown and painted; SIGTERM ended penmap with status $status"
