#!/usr/bin/env bash
# Builds the Windows zip, penmap-<version>-win64.zip (penmap.exe, penmap-headless.exe and a
# read-me for Windows users), from a clone: installs what is missing, cross-builds the
# `windows` preset and packs it with cpack. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target penmap penmap-headless
cpack -G ZIP --config build/windows/CPackConfig.cmake -B build/windows/package >/dev/null
ls build/windows/package/penmap-*-win64.zip
