#!/usr/bin/env bash
# The whole test suite: set-up, then the warnings-as-errors build and the sanitizer build,
# each with every test; the thread-sanitizer build without the desktop front end.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

for preset in ci asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The Windows programs, cross-built and tested under Wine in two locales.
scripts/test-windows.sh

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh 30
fi
