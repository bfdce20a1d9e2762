#!/usr/bin/env bash
# penmap without a window to open: one line on stderr, its own exit status, no file
# written, for each way of having no display.
# Usage: penmap_no_display_test.sh PATH_TO_PENMAP
set -uo pipefail
penmap="$(readlink -f "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/penmap-nodisplay.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=0
# case name | environment | what the line says
while IFS='|' read -r name assignments said; do
  rm -rf "$work/run" && mkdir "$work/run"
  # shellcheck disable=SC2086 # the assignments are words on purpose
  (cd "$work/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $assignments \
    "$penmap") >"$work/out" 2>"$work/err" </dev/null
  status=$?
  lines=$(wc -l <"$work/err")
  problem=""
  [ "$status" -eq 3 ] || problem+=" status $status, expected 3;"
  [ "$lines" -eq 1 ] || problem+=" $lines lines on stderr, expected 1;"
  grep -qF -- "$said" "$work/err" || problem+=" stderr does not say '$said';"
  grep -qF penmap-headless "$work/err" || problem+=" stderr does not name penmap-headless;"
  [ ! -s "$work/out" ] || problem+=" output on stdout;"
  [ -z "$(ls -A "$work/run")" ] || problem+=" files written: $(ls -A "$work/run");"
  if [ -n "$problem" ]; then
    echo "FAIL: $name:$problem"
    sed 's/^/  stderr: /' "$work/err"
    failed=1
  else
    echo "ok: $name: $(cat "$work/err")"
  fi
done <<'CASES'
no DISPLAY nor WAYLAND_DISPLAY||neither DISPLAY nor WAYLAND_DISPLAY is set
a display that is not there|DISPLAY=:65000|could not connect to display :65000
a platform Qt does not have|DISPLAY=:65000 QT_QPA_PLATFORM=nosuch|"nosuch"
CASES
exit "$failed"
