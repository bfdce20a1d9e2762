#!/usr/bin/env bash
# Builds the Debian package build/package/penmap_<version>_amd64.deb from a clone: installs
# the build's packages when missing, builds the default preset, packages and checks it.
# Install it with: apt install ./build/package/penmap_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
scripts/check-deb.sh build/default build/package
ls -1 "$PWD"/build/package/penmap_*_amd64.deb
