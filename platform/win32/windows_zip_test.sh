#!/usr/bin/env bash
# The Windows zip as a user gets it: cpack makes it from the build folder; it unpacks to
# penmap.exe, penmap-headless.exe, penmap-check.exe and README.txt in one folder; its
# penmap-headless.exe converts the sample drawing under Wine to the same bytes as the
# build's own, and its penmap-check.exe finds the default definition file clean.
# Usage: windows_zip_test.sh BUILD_DIR BUILT_PENMAP_HEADLESS EXAMPLES_DIR PACKAGE_NAME
# Exit 77 (skipped) when Wine is missing.
set -euo pipefail
build="$(readlink -f "$1")" built_headless="$(readlink -f "$2")" examples="$(readlink -f "$3")"
name="$4"

if ! command -v wine >/dev/null 2>&1; then
  echo "SKIP: wine is not installed (Debian packages wine, wine64; see scripts/setup.sh)"
  exit 77
fi

work="$(mktemp -d /tmp/penmap-zip.XXXXXX)"
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the zip"; }
zip="$work/out/$name.zip"
[ -f "$zip" ] || fail "no $name.zip: $(ls "$work/out")"
echo "zip: $name.zip, $(stat -c %s "$zip") bytes"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
listing="$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')"
expected="./$name/README.txt ./$name/penmap-check.exe ./$name/penmap-headless.exe ./$name/penmap.exe "
[ "$listing" = "$expected" ] || fail "the zip holds: $listing; expected: $expected"

# Both programs convert the sample drawing, in folders of their own.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
for which in zipped built; do
  mkdir "$work/$which"
  cp "$examples/kuv_temp.pt" "$examples/kuv_temp.txt" "$work/$which/"
done
printf 'select RADIO2\nclick BUTTON1\n' >"$work/scenario"
(cd "$work/zipped" && wine "$work/unpacked/$name/penmap-headless.exe" "$work/scenario") \
  >"$work/zipped.log" 2>&1 || { cat "$work/zipped.log"; fail "the zipped penmap-headless.exe failed"; }
(cd "$work/built" && wine "$built_headless" "$work/scenario") \
  >"$work/built.log" 2>&1 || { cat "$work/built.log"; fail "the built penmap-headless.exe failed"; }

[ "$(head -c 4 "$work/zipped/kuv_temp.txt" | od -An -c | tr -d ' ')" = 'hd\r\n' ] ||
  fail "kuv_temp.txt does not begin with the line hd"
cmp -s "$examples/kuv_temp.pt" "$work/zipped/kuv_temp.pt" && fail "kuv_temp.pt was not converted"
diff -r "$work/zipped" "$work/built" >/dev/null || fail "the zipped program's files differ from the built one's"
check_status=0
# --json: UTF-8 whatever the code page (the text report is in the console's code page).
(cd "$work/zipped" && wine "$work/unpacked/$name/penmap-check.exe" --json) >"$work/check.log" 2>&1 ||
  check_status=$?
[ "$check_status" -eq 0 ] || { cat "$work/check.log"; fail "the zipped penmap-check.exe: status $check_status"; }
grep -q '"kind":"summary","pairs":6,' "$work/check.log" || { cat "$work/check.log"; fail "the zipped penmap-check.exe: no pair count"; }
echo "PASS: $name.zip unpacks; its penmap-headless.exe converts the sample drawing"
