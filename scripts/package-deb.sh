#!/usr/bin/env bash
# Builds the Debian package build/package/penmap_<version>_amd64.deb from a clone: installs
# the build's packages when missing, builds the shipped programs (the release preset:
# optimised with link-time optimisation, as the benchmarks measure), packages and checks it.
# Install it with: apt install ./build/package/penmap_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
scripts/check-deb.sh build/release build/package
ls -1 "$PWD"/build/package/penmap_*_amd64.deb
