#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need, when missing,
# and the ja_JP.UTF-8 locale. Does nothing when PENMAP_SETUP_DONE=1 (scripts/test.sh sets it
# for the scripts it runs after its own set-up).
set -euo pipefail
if [ "${PENMAP_SETUP_DONE:-}" = 1 ]; then exit 0; fi

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-ipafont-gothic xvfb xauth x11-utils
  clang libclang-rt-14-dev time
  clang-format clang-tidy  # scripts/lint.sh
  qt6-translations-l10n openbox desktop-file-utils lintian dpkg-dev file man-db
  # The Windows build, cross-built and tested under Wine with a Japanese locale.
  g++-mingw-w64-x86-64-posix wine wine64 googletest locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows tests run once with a Japanese locale (the code page 932 of Windows in Wine).
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "setup: generating the locale ja_JP.UTF-8"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
