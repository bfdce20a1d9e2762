#!/usr/bin/env bash
# The Windows build and its tests: first the zip as the README makes it
# (scripts/package-windows.sh, which builds only the programs it packs), then every program
# cross-built with MinGW-w64 (preset windows) and every test under Wine, once with a Japanese
# locale (Windows code page 932) and once with LANG=C.UTF-8 (a Windows whose code page is not
# 932). Wine gets a prefix of its own in a temporary folder and one wineserver for the whole
# run, so that each test process starts fast. The windows stage of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== windows: the zip (scripts/package-windows.sh) =="
# The programs of an earlier build go first: the zip is made from what the script builds.
rm -f build/windows-release/app/*.exe
package_log=$(mktemp "${TMPDIR:-/tmp}/penmap-package.XXXXXX")
bash scripts/package-windows.sh | tee "$package_log"
zip=$(tail -n 1 "$package_log")
rm -f "$package_log"
name=$(basename "$zip" .zip)
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="$name/README.txt $name/penmap-check.exe $name/penmap-headless.exe $name/penmap.exe "
if [ "$listing" != "$expected" ]; then
  echo "windows: FAIL: $zip holds: $listing; expected: $expected"
  exit 1
fi
echo "windows: $zip holds the four files"

export WINEDEBUG=-all
# No Mono or Gecko installer at the first start: no program here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/penmap-wine.XXXXXX")
export WINEPREFIX
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "== windows: Wine prefix $WINEPREFIX =="
wineboot -i
wineserver -w
wineserver -p
# Wine's own services start with the first program and outlive it, holding its standard
# streams: started here, they hold none of a test's.
wine cmd /c exit </dev/null >/dev/null 2>&1

echo "== windows: build =="
cmake --preset windows
cmake --build --preset windows

# The sample drawing is also compared with what the Linux program writes, when it is built.
if [ -x build/ci/app/penmap-headless ]; then
  export PENMAP_LINUX_HEADLESS=$PWD/build/ci/app/penmap-headless
fi

# A test that fails is run once more on its own: under a loaded machine Wine now and then
# fails to start a process at all (the test then prints nothing). A test that fails twice
# fails the stage; the log names each test run again, and says why.
for lang in ja_JP.UTF-8 C.UTF-8; do
  echo "== windows: tests under Wine, LANG=$lang =="
  if ! LANG=$lang LC_ALL=$lang ctest --preset windows; then
    failed=$(cut -d: -f2- build/windows/Testing/Temporary/LastTestsFailed.log 2>/dev/null | tr '\n' ' ')
    echo "== windows: running once more the tests that failed, LANG=$lang: ${failed:-(see above)}"
    echo "   Why: on a loaded machine Wine now and then fails to start a test's program at all, so a"
    echo "   first failure may be Wine's, not Penmap's. A test that fails again fails the stage."
    LANG=$lang LC_ALL=$lang ctest --preset windows --rerun-failed
    echo "== windows: the tests run once more passed, LANG=$lang: their first failure did not come again"
  fi
done
