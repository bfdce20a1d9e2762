#!/usr/bin/env bash
# penmap-check against what it checks, on large generated files:
#   (f) penmap-headless loading a definition file of 2,000,000 pair lines (the start
#       loads it; the scenario is empty) against penmap-check on it, as text and --json;
#   (g) penmap-headless converting a drawing of RECORDS records (click BUTTON1) against
#       penmap-check --drawing on it, as text and --json; and the peak memory of
#       penmap-check --drawing on a drawing 4 times as large.
# Each the median of 5 runs, the programs taking turns, with the peak memory (maximum
# resident set of /usr/bin/time -v) of its runs; times vary with the machine and its load.
# Ends with PASS/FAIL per target; the exit status is 1 when a target fails.
#
# usage: bench/check_bench.sh [BUILD [RECORDS [DRAWING]]]  (BUILD: a built build folder,
# default build/bench, whose app/ holds penmap-headless and penmap-check; RECORDS default
# 1000000; DRAWING: a drawing of RECORDS records already made, generated when not given)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# Both folders are made absolute: the runs below take place in a folder of their own.
build=$(cd "${1:-$repo/build/bench}" && pwd)
records=${2:-1000000}
drawing=${3:-}
if [ -n "$drawing" ]; then drawing=$(cd "$(dirname "$drawing")" && pwd)/$(basename "$drawing"); fi
def_lines=2000000
runs=5
gen=${PENMAP_GEN_DRAWING:-$repo/../shared/tools/gen-drawing}
headless=$build/app/penmap-headless
check=$build/app/penmap-check
for program in "$headless" "$check"; do
  [ -x "$program" ] || { echo "check_bench: $program is not built"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/penmap-check-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The drawing generator beside the repository when it is there, else the built-in one.
generate() {
  if [ -f "$gen" ]; then
    python3 "$gen" "$@"
  elif [ -x "$build/bench/penmap_gen_drawing" ]; then
    "$build/bench/penmap_gen_drawing" "$@"
  else
    echo "check_bench: no drawing generator ($gen, $build/bench/penmap_gen_drawing)" >&2
    exit 1
  fi
}

# timed NAME STDIN COMMAND...: one run in $work/run; appends the wall-clock seconds to
# $work/NAME.times and the peak memory in KiB to $work/NAME.rss.
timed() {
  local name=$1 stdin=$2
  shift 2
  local start end
  start=$EPOCHREALTIME
  (cd "$work/run" && /usr/bin/time -v -o "$work/time.txt" "$@" <"$stdin" >"$work/out" 2>/dev/null) ||
    true
  end=$EPOCHREALTIME
  python3 -c "print(f'{$end - $start:.4f}')" >>"$work/$name.times"
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt" >>"$work/$name.rss"
}
median() { sort -g "$work/$1.times" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_mib() { sort -g "$work/$1.rss" | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

# (f) The definition file: numbers as users write them, every pair past the 256th.
mkdir "$work/run"
python3 - "$def_lines" >"$work/run/big.def" <<'EOF'
import random, sys
r = random.Random(1)
out = sys.stdout.buffer
for _ in range(int(sys.argv[1]) // 1000):
    out.write(b"".join(f"{r.randint(0, 9999)} {r.randint(0, 99)}\r\n".encode() for _ in range(1000)))
EOF
printf 'big.def\r\n 1 \r\n' >"$work/cfg"
: >"$work/empty"
echo "== (f) a definition file of $def_lines lines, $(stat -c %s "$work/run/big.def") bytes =="
for _ in $(seq "$runs"); do
  cp "$work/cfg" "$work/run/Penmap.cfg"
  timed load "$work/empty" "$headless"
  timed text /dev/null "$check" big.def
  timed json /dev/null "$check" --json big.def
done
printf '%-32s %9s %6s %10s\n' "" seconds ratio "peak MiB"
printf '%-32s %9s %6s %10s\n' "penmap-headless loading it" "$(median load)" 1.00 "$(peak_mib load)"
for name in text json; do
  printf '%-32s %9s %6s %10s\n' "penmap-check, $name" "$(median "$name")" \
    "$(ratio "$(median "$name")" "$(median load)")" "$(peak_mib "$name")"
done

# (g) The drawing, with the default pairs.
rm -rf "$work/run"
mkdir "$work/run"
if [ -z "$drawing" ]; then
  drawing=$work/drawing.pt
  generate "$records" >"$drawing"
fi
printf '7 1\r\n3 2\r\n2 3\r\n1 4\r\n5 5\r\n6 6\r\n' >"$work/run/mine.def"
printf 'mine.def\r\n 1 \r\n' >"$work/cfg"
printf 'click BUTTON1\n' >"$work/scenario"
echo "== (g) a drawing of $records records, $(stat -c %s "$drawing") bytes =="
for _ in $(seq "$runs"); do
  cp "$work/cfg" "$work/run/Penmap.cfg"
  cp "$drawing" "$work/run/kuv_temp.pt"
  printf 'header\r\n' >"$work/run/kuv_temp.txt"
  rm -f "$work/run/kuv_temp.pt1" "$work/run/kuv_temp.tmp"
  sync
  timed convert "$work/scenario" "$headless"
  cp "$work/cfg" "$work/run/Penmap.cfg"
  cp "$drawing" "$work/run/kuv_temp.pt"
  # Each run starts with nothing left to write to the disk, as the conversion's does.
  sync
  timed drawing /dev/null "$check" --drawing
  sync
  timed drawing_json /dev/null "$check" --drawing --json
done
printf '%-32s %9s %6s %10s\n' "" seconds ratio "peak MiB"
printf '%-32s %9s %6s %10s\n' "penmap-headless converting it" "$(median convert)" 1.00 \
  "$(peak_mib convert)"
for name in drawing drawing_json; do
  label="penmap-check --drawing"
  [ "$name" = drawing_json ] && label="$label --json"
  printf '%-32s %9s %6s %10s\n' "$label" "$(median "$name")" \
    "$(ratio "$(median "$name")" "$(median convert)")" "$(peak_mib "$name")"
done
big=$((records * 4))
rm -f "$work/run/kuv_temp.pt"
generate "$big" >"$work/run/kuv_temp.pt"
timed drawing_big /dev/null "$check" --drawing
echo "penmap-check --drawing on $big records: peak $(peak_mib drawing_big) MiB"

echo "== targets =="
failed=0
verdict() {  # verdict OK? TEXT
  if [ "$1" = yes ]; then echo "PASS  $2"; else echo "FAIL  $2"; failed=1; fi
}
yes_if() { python3 -c "print('yes' if $1 else 'no')"; }
for name in text json; do
  verdict "$(yes_if "$(median "$name") <= 3 * $(median load)")" \
    "penmap-check ($name) <= 3 x the loader: $(ratio "$(median "$name")" "$(median load)") x"
  verdict "$(yes_if "$(peak_mib "$name") <= 64")" \
    "penmap-check ($name) peak memory <= 64 MiB: $(peak_mib "$name") MiB"
done
verdict "$(yes_if "$(median drawing) <= $(median convert)")" \
  "penmap-check --drawing <= 1.0 x the conversion: $(ratio "$(median drawing)" "$(median convert)") x"
verdict "$(yes_if "$(peak_mib drawing_big) <= $(peak_mib drawing) + 4")" \
  "penmap-check --drawing memory flat: $(peak_mib drawing) MiB on $records records, $(peak_mib drawing_big) MiB on $big"
exit $failed
