#!/usr/bin/env bash
# The Windows build and its tests: every program cross-built with MinGW-w64 (preset
# windows), then every test under Wine, once with a Japanese locale (Windows code page 932)
# and once with LANG=C.UTF-8 (a Windows whose code page is not 932). Wine gets a prefix of
# its own in a temporary folder and one wineserver for the whole run, so that each test
# process starts fast. Run by scripts/test.sh after scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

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

for lang in ja_JP.UTF-8 C.UTF-8; do
  echo "== windows: tests under Wine, LANG=$lang =="
  LANG=$lang LC_ALL=$lang ctest --preset windows
done
