#!/usr/bin/env bash
# Builds the Windows zip, penmap-<version>-win64.zip (penmap.exe, penmap-headless.exe,
# penmap-check.exe and a read-me for Windows users), from a clone: installs what is missing,
# cross-builds the programs of the `windows-release` preset (the `windows` preset optimised
# with link-time optimisation, as the benchmarks measure; linked statically) and packs them
# with cpack. Prints the
# zip's full path as its last line. The windows stage of scripts/test.sh runs it as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset windows-release >/dev/null
# The programs the zip holds (app/CMakeLists.txt installs them; the build preset builds
# nothing else), so that a program missing here makes cpack fail rather than pass on an
# older build.
cmake --build --preset windows-release
cpack -G ZIP --config build/windows-release/CPackConfig.cmake -B build/windows-release/package \
  >/dev/null
ls -1 "$PWD"/build/windows-release/package/penmap-*-win64.zip
