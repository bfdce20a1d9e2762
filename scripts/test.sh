#!/usr/bin/env bash
# The test suite, whole or one stage of it:
#   scripts/test.sh [all|linux|deb|windows|fuzz]      (default all: every stage, in this order)
# First, once, the set-up (scripts/setup.sh: the Debian packages and the ja_JP.UTF-8 locale).
#   linux    the warnings-as-errors build (preset ci) with every test and the lint of the
#            C++ sources on it (scripts/lint.sh: clang-format, clang-tidy), the
#            address/undefined-behaviour sanitizer build (asan) and the thread-sanitizer build
#            without the desktop front end (tsan), each with every test;
#   deb      the Debian package made from the shipped build (preset release, built first when
#            it is not up to date) and checked (scripts/check-deb.sh);
#   windows  the Windows zip as a user makes it (scripts/package-windows.sh), then every program
#            cross-built and every test under Wine in two locales (scripts/test-windows.sh);
#            a test that fails there is run once more, and the log says so and why (Wine now
#            and then fails to start a program on a loaded machine);
#   fuzz     each libFuzzer target for 30 s (scripts/fuzz.sh 30).
# Prints each stage's time at the end; stops at the first stage that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(linux deb windows fuzz)
case "${1:-all}" in
  all) stages=("${all_stages[@]}") ;;
  linux | deb | windows | fuzz) stages=("$1") ;;
  *)
    echo "usage: scripts/test.sh [all|linux|deb|windows|fuzz]" >&2
    exit 2
    ;;
esac

scripts/setup.sh
export PENMAP_SETUP_DONE=1  # the stages' own scripts skip it

build_and_test() {  # build_and_test PRESET
  echo "== $1 =="
  cmake --preset "$1"
  cmake --build --preset "$1"
  ctest --preset "$1"
}

stage_linux() {
  build_and_test ci
  scripts/lint.sh
  for preset in asan tsan; do build_and_test "$preset"; done
}

stage_deb() {
  echo "== deb: the shipped build (preset release) =="
  cmake --preset release >/dev/null
  cmake --build --preset release
  scripts/check-deb.sh build/release
}

stage_windows() { scripts/test-windows.sh; }

stage_fuzz() { scripts/fuzz.sh 30; }

times=""
for stage in "${stages[@]}"; do
  start=$SECONDS
  "stage_$stage"
  times+="$stage $((SECONDS - start)) s, "
done
echo "== test.sh ${1:-all}: passed (${times}in all $SECONDS s) =="
