#!/usr/bin/env bash
# Installs the Debian 12 packages a job needs, when missing:
#   scripts/setup.sh main    what the main job (scripts/run-example.sh) builds and runs with:
#                            the compiler, CMake, Ninja, Python and Qt 6, the text area's font
#                            and Qt's own texts in Japanese
#   scripts/setup.sh [all]   those, and what the tests, the lint, the packages and the
#                            benchmarks need, with the Windows cross-build, Wine and the
#                            ja_JP.UTF-8 locale
# One line for each step; apt's output goes to build/logs/setup.log, shown when a step fails.
# Does nothing when PENMAP_SETUP_DONE=1 (scripts/test.sh sets it for the scripts it runs after
# its own set-up).
set -euo pipefail
if [ "${PENMAP_SETUP_DONE:-}" = 1 ]; then exit 0; fi
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/quiet_step.sh
. "$root/scripts/quiet_step.sh"
log="$root/build/logs/setup.log"

main_packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev fonts-ipafont-gothic qt6-translations-l10n
)
test_packages=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils openbox
  clang libclang-rt-14-dev time
  clang-format clang-tidy  # scripts/lint.sh
  desktop-file-utils lintian dpkg-dev file man-db
  # The Windows build, cross-built and tested under Wine with a Japanese locale.
  g++-mingw-w64-x86-64-posix wine wine64 googletest locales
)
case "${1:-all}" in
  main) packages=("${main_packages[@]}") ;;
  all) packages=("${main_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [main|all]" >&2
    exit 2
    ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
done
if ((${#missing[@]})); then
  quiet_step "$log" "setup: apt-get update" $sudo apt-get update
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  quiet_step "$log" "setup: apt-get install, which may take minutes (its output: $log) ..." \
    $sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "setup: the Debian packages are installed"
fi

# The Windows tests run once with a Japanese locale (the code page 932 of Windows in Wine).
if [ "${1:-all}" = all ] && ! locale -a 2>/dev/null | grep -ix 'ja_JP.utf8' >/dev/null; then
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  quiet_step "$log" "setup: generating the locale ja_JP.UTF-8" $sudo locale-gen
fi
