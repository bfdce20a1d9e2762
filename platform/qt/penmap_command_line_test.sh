#!/usr/bin/env bash
# penmap --version and --help: printed before Qt starts, so with no display, exit status 0,
# nothing on stderr and no file written in the folder it runs in.
# Usage: penmap_command_line_test.sh PATH_TO_PENMAP VERSION
set -uo pipefail
penmap="$(readlink -f "$1")"
version="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/penmap-cmdline.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=0
# argument | a line the output holds
while IFS='|' read -r arg line; do
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$penmap" "$arg") >"$work/out" 2>"$work/err" </dev/null
  status=$?
  problem=""
  [ "$status" -eq 0 ] || problem+=" status $status, expected 0;"
  grep -qxF -- "$line" "$work/out" || problem+=" stdout has no line '$line';"
  [ ! -s "$work/err" ] || problem+=" output on stderr;"
  [ -z "$(ls -A "$work/run")" ] || problem+=" files written: $(ls -A "$work/run");"
  if [ "$arg" = --version ] && [ "$(wc -l <"$work/out")" -ne 1 ]; then
    problem+=" more than the version line;"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $arg:$problem"
    sed 's/^/  stdout: /' "$work/out"
    sed 's/^/  stderr: /' "$work/err"
    failed=1
  else
    echo "ok: $arg"
  fi
done <<CASES
--version|penmap $version
--help|使い方:
--help|Usage:
-h|  penmap -h | --help
CASES
exit "$failed"
