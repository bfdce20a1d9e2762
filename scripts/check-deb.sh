#!/usr/bin/env bash
# Packages an already-built tree as a Debian package and checks it: its file list, its
# dependencies, lintian, the desktop entry, the manual pages, the description and the
# changelog, and penmap-headless from the unpacked package converting the sample drawing.
# A few seconds; nothing is rebuilt.
# Usage: scripts/check-deb.sh BUILD_DIR [DEB_DIR]  (DEB_DIR: keep the package there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-deb.sh BUILD_DIR [DEB_DIR]}" && pwd)"
work="$(mktemp -d /tmp/penmap-deb.XXXXXX)"
trap 'rm -rf "$work"' EXIT
out="${2:-$work/out}"
mkdir -p "$out"

failed=0
fail() {
  echo "check-deb: FAIL: $*"
  failed=1
}

start=$(date +%s%N)
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$out/penmap_${version}_amd64.deb"
[ -f "$deb" ] || { cat "$work/cpack.log"; echo "check-deb: FAIL: no $deb"; exit 1; }

# The files a user gets.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/files"
sort >"$work/expected" <<'FILES'
/usr/bin/penmap
/usr/bin/penmap-check
/usr/bin/penmap-headless
/usr/share/applications/penmap.desktop
/usr/share/doc/penmap/changelog.gz
/usr/share/doc/penmap/copyright
/usr/share/icons/hicolor/16x16/apps/penmap.png
/usr/share/icons/hicolor/48x48/apps/penmap.png
/usr/share/man/man1/penmap-check.1.gz
/usr/share/man/man1/penmap-headless.1.gz
/usr/share/man/man1/penmap.1.gz
FILES
diff -u "$work/expected" "$work/files" >"$work/files.diff" ||
  { fail "the package's files (- expected, + packaged):"; cat "$work/files.diff"; }

# Libraries found from the binaries, and what they use without linking it.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' >"$work/depends"
for dependency in libqt6widgets6 libc6 fonts-ipafont-gothic qt6-translations-l10n; do
  grep -qx "$dependency" "$work/depends" ||
    fail "Depends lacks $dependency: $(dpkg-deb -f "$deb" Depends)"
done

# lintian: no error (warnings and notes are shown); as root it warns about that itself.
lintian "$deb" >"$work/lintian" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian" || true
if grep -q '^E:' "$work/lintian"; then fail "lintian reports errors"; fi

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/penmap.desktop" ||
  fail "desktop-file-validate"
# The description and the changelog name every program the package ships.
zcat "$work/root/usr/share/doc/penmap/changelog.gz" >"$work/changelog"
dpkg-deb -f "$deb" Description >"$work/description"
for program in "$work"/root/usr/bin/*; do
  program="$(basename "$program")"
  grep -qw -- "$program" "$work/description" || fail "the description does not name $program"
  grep -qw -- "$program" "$work/changelog" || fail "the changelog does not name $program"
done
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# Each packaged program's --version names the package's version; its manual page has its
# Japanese sections.
for program in penmap penmap-headless penmap-check; do
  said="$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/$program" --version 2>&1)" ||
    fail "$program --version: exit status $?"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', not $version"
  zcat "$work/root/usr/share/man/man1/$program.1.gz" | grep '^\.SH 説明' >/dev/null ||
    fail "$program.1 has no Japanese description"
done

# The packaged penmap-headless, found on PATH, converts the sample drawing as the built one.
for tree in package build; do
  mkdir "$work/$tree"
  cp "$root/examples/kuv_temp.pt" "$root/examples/kuv_temp.txt" "$work/$tree/"
done
status=0
(cd "$work/package" && printf 'select RADIO1\nclick BUTTON1\n' |
  PATH="$work/root/usr/bin:$PATH" penmap-headless >/dev/null) || status=$?
[ "$status" -eq 0 ] || fail "packaged penmap-headless: exit status $status"
(cd "$work/build" && printf 'select RADIO1\nclick BUTTON1\n' |
  "$build/app/penmap-headless" >/dev/null) || true
diff -r "$work/build" "$work/package" >/dev/null ||
  fail "packaged penmap-headless: other files than the built one's"
head -c 4 "$work/package/kuv_temp.txt" | cmp -s - <(printf 'hd\r\n') ||
  fail "packaged penmap-headless: kuv_temp.txt does not start with hd"

# The packaged penmap-check reads the default definition file the conversion left.
check_status=0
(cd "$work/package" && PATH="$work/root/usr/bin:$PATH" penmap-check >/dev/null) ||
  check_status=$?
[ "$check_status" -eq 0 ] || fail "packaged penmap-check: exit status $check_status"

ms=$((($(date +%s%N) - start) / 1000000))
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "check-deb: PASS: $(basename "$deb") ($(stat -c %s "$deb") bytes, ${ms} ms)"
