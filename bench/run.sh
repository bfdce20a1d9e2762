#!/usr/bin/env bash
# The benchmarks in one run: set-up, the optimised build, then on one generated drawing of
# 1,000,000 records the times of
#   (a) cat copying the drawing to a new file (the copy limit),
#   (d) the durable replace: dd writing a new copy flushed to disk (conv=fsync), then rm
#       removing the old drawing, which is on disk, as a conversion must,
#   (b) penmap-headless converting it (click BUTTON1),
#   (c) penmap converting it on Qt's offscreen platform (PENMAP_AUTOCLICK=BUTTON1),
# each the median of 5 runs taken in turn (a, d, b, c, a, d, ...), every run in a fresh folder
# whose drawing is flushed to disk first, as seconds and as ratios; then
#   (e) penmap-headless.exe, the Windows build, converting it under Wine (no target);
# the peak memory of (b) on that drawing and on one of 10,000,000 records; the allocations per
# line of the in-process benchmarks. Ends with PASS/FAIL per target; the exit status is 1 when
# a target fails. The drawings come from ../shared/tools/gen-drawing beside the clone, or
# PENMAP_GEN_DRAWING, else from the built-in generator (it says which). Build logs go to
# build/bench.*.log and build/windows.*.log.
#
# usage: bench/run.sh [RECORDS]   (RECORDS defaults to 1000000; the memory check uses 10x)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
records=${1:-1000000}
big_records=$((records * 10))
runs=5
build=build/bench
gen=${PENMAP_GEN_DRAWING:-$repo/../shared/tools/gen-drawing}
if [ -n "${PENMAP_GEN_DRAWING:-}" ] && [ ! -f "$gen" ]; then
  echo "bench: PENMAP_GEN_DRAWING=$gen: no such file"
  exit 1
fi

scripts/setup.sh

echo "== build (preset bench) =="
mkdir -p build  # the logs go next to the build folder, which a fresh clone has not got yet
# The desktop program is built when its back end is there and builds; the rest does not
# wait for it.
qt=OFF
[ -f platform/qt/CMakeLists.txt ] && qt=ON
if ! cmake --preset bench -DPENMAP_QT=$qt >"$build.configure.log" 2>&1; then
  if [ "$qt" = ON ]; then
    echo "bench: configuring with the Qt front end failed (see $build.configure.log); without it"
    qt=OFF
    cmake --preset bench -DPENMAP_QT=OFF >"$build.configure.log" 2>&1 ||
      { cat "$build.configure.log"; exit 1; }
  else
    cat "$build.configure.log"
    exit 1
  fi
fi
cmake --build "$build" --target penmap-headless penmap_bench penmap_gen_drawing
# The shared drawing generator when it is there, else the built-in one (same record mix).
if [ -f "$gen" ]; then
  echo "bench: drawings from $gen"
else
  echo "bench: $gen not found: drawings from the built-in generator" \
    "($build/bench/penmap_gen_drawing); PENMAP_GEN_DRAWING=FILE names another"
fi
generate() {
  if [ -f "$gen" ]; then python3 "$gen" "$@"; else "$repo/$build/bench/penmap_gen_drawing" "$@"; fi
}
headless=$repo/$build/app/penmap-headless
penmap=$repo/$build/app/penmap
if [ "$qt" = ON ]; then
  cmake --build "$build" --target penmap >"$build.penmap.log" 2>&1 ||
    echo "bench: building penmap failed (see $build.penmap.log)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/penmap-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "== working folder $work =="

# Free space in the working folder, in MiB.
free_mib() { df -Pm "$work" | awk 'NR == 2 { print $4 }'; }

# One timed run of "$@" in the folder $work/run: sets $seconds (wall clock, from the
# shell's clock) and $rss_kib (maximum resident set from /usr/bin/time -v).
timed() {
  local stdin=$1 stdout=$2
  shift 2
  sync
  local start end
  start=$EPOCHREALTIME
  (cd "$work/run" && /usr/bin/time -v -o "$work/time.txt" "$@" <"$stdin" >"$stdout")
  end=$EPOCHREALTIME
  seconds=$(python3 -c "print(f'{$end - $start:.4f}')")
  rss_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

# A fresh folder with a fresh copy of the drawing $1 and a header file.
fresh_run() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$1" "$work/run/kuv_temp.pt"
  printf 'header\r\nline 2\r\n' >"$work/run/kuv_temp.txt"
}

# run_once NAME DRAWING COMMAND...: one run on a fresh copy of DRAWING; appends its seconds
# to $work/NAME.seconds and its peak memory to $work/NAME.rss and keeps the converted drawing
# as $work/NAME.out. NAME cat and replace are the copies, which take no COMMAND.
run_once() {
  local name=$1 drawing=$2
  shift 2
  fresh_run "$drawing"
  case $name in
    cat) timed /dev/null "$work/run/copy.pt" cat kuv_temp.pt ;;
    replace)
      timed /dev/null /dev/null sh -c \
        'dd if=kuv_temp.pt of=kuv_temp.new bs=1M conv=fsync status=none && rm kuv_temp.pt' ;;
    *)
      timed "$work/scenario" "$work/run/transcript" "$@"
      mv "$work/run/kuv_temp.pt" "$work/$name.out"
      ;;
  esac
  echo "$seconds" >>"$work/$name.seconds"
  echo "$rss_kib" >>"$work/$name.rss"
}

# median NAME: the median seconds of NAME's runs; runs NAME: them all, in order.
median() {
  sort -g "$work/$1.seconds" |
    awk '{ t[NR] = $1 }
      END { printf "%.4f\n", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
runs() { tr '\n' ' ' <"$work/$1.seconds"; }
# max_rss NAME: the largest peak memory of NAME's runs, in KiB.
max_rss() { sort -n "$work/$1.rss" | tail -n 1; }

printf 'click BUTTON1\n' >"$work/scenario"

need=$((records / 1000000 * 50 * 4 + 50))
if [ "$(free_mib)" -lt "$need" ]; then
  echo "bench: $(free_mib) MiB free in $work, $need MiB needed for the $records-record drawing"
  exit 1
fi
echo "== drawing of $records records =="
generate "$records" >"$work/drawing.pt"
ls -l "$work/drawing.pt" | awk '{ printf "%s bytes\n", $5 }'

have_penmap=no
if [ -x "$penmap" ]; then
  have_penmap=yes
  mkdir -m 700 "$work/xdg"  # Qt wants a private run-time folder
else
  echo "penmap: not built"
fi
# (c) with Qt's settings in its own environment, so that (c) runs no program that (b) does not.
run_penmap() {
  (
    export QT_QPA_PLATFORM=offscreen PENMAP_AUTOCLICK=BUTTON1 XDG_RUNTIME_DIR="$work/xdg"
    run_once penmap "$work/drawing.pt" "$penmap"
  )
}
echo "== (a) cat, (d) durable replace, (b) penmap-headless, (c) penmap offscreen:" \
  "$runs runs each, in turn =="
for _ in $(seq "$runs"); do
  run_once cat "$work/drawing.pt"
  run_once replace "$work/drawing.pt"
  run_once headless "$work/drawing.pt" "$headless"
  [ "$have_penmap" = no ] || run_penmap
done
median_cat=$(median cat)
median_replace=$(median replace)
median_headless=$(median headless)
rss_headless=$(max_rss headless)
[ "$have_penmap" = no ] || median_penmap=$(median penmap)

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
mib() { python3 -c "print(f'{$1 / 1024:.1f}')"; }
printf '%-28s %9s %12s %12s\n' "" median "ratio to (a)" "ratio to (d)"
printf '%-28s %9s %12s %12s   runs: %s\n' "(a) cat" "$median_cat" 1.00 \
  "$(ratio "$median_cat" "$median_replace")" "$(runs cat)"
printf '%-28s %9s %12s %12s   runs: %s\n' "(d) durable replace" "$median_replace" \
  "$(ratio "$median_replace" "$median_cat")" 1.00 "$(runs replace)"
printf '%-28s %9s %12s %12s   runs: %s\n' "(b) penmap-headless" "$median_headless" \
  "$(ratio "$median_headless" "$median_cat")" "$(ratio "$median_headless" "$median_replace")" \
  "$(runs headless)"
if [ "$have_penmap" = yes ]; then
  printf '%-28s %9s %12s %12s   runs: %s  (%s x headless)\n' "(c) penmap offscreen" \
    "$median_penmap" "$(ratio "$median_penmap" "$median_cat")" \
    "$(ratio "$median_penmap" "$median_replace")" "$(runs penmap)" \
    "$(ratio "$median_penmap" "$median_headless")"
  if cmp -s "$work/headless.out" "$work/penmap.out"; then
    echo "(b) and (c) wrote the same drawing"
  else
    echo "bench: (b) and (c) wrote different drawings"
  fi
fi
echo "peak memory of (b), $records records (largest of its runs): $(mib "$rss_headless") MiB"

# (e) The Windows build (preset windows) under Wine on the same drawing, in a Wine prefix of
# its own; there is no target for it. Skipped when Wine or MinGW-w64 is missing.
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== (e) penmap-headless.exe under Wine: median of $runs runs =="
  if cmake --preset windows >build/windows.configure.log 2>&1 &&
    cmake --build --preset windows --target penmap-headless >build/windows.build.log 2>&1; then
    WINEPREFIX=$(mktemp -d "$work/wine.XXXXXX")
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
    for _ in $(seq "$runs"); do
      run_once windows "$work/drawing.pt" wine "$repo/build/windows/app/penmap-headless.exe"
    done
    wineserver -k
    unset WINEPREFIX
    median_windows=$(median windows)
    printf '%-28s %9s %12s   runs: %s  (%s x headless)\n' "(e) penmap-headless.exe" \
      "$median_windows" "$(ratio "$median_windows" "$median_cat")" "$(runs windows)" \
      "$(ratio "$median_windows" "$median_headless")"
    if cmp -s "$work/headless.out" "$work/windows.out"; then
      echo "(b) and (e) wrote the same drawing"
    else
      echo "bench: (b) and (e) wrote different drawings"
    fi
  else
    echo "bench: building the Windows preset failed (see build/windows.*.log)"
  fi
fi

# The memory check on a drawing ten times as large: one run.
rss_big=""
big_need=$((big_records / 1000000 * 50 * 3 + 50))
if [ "$(free_mib)" -lt "$big_need" ]; then
  echo "bench: skipping the $big_records-record drawing: $(free_mib) MiB free in $work," \
    "$big_need MiB needed"
else
  rm -rf "$work/run" "$work"/*.out
  echo "== drawing of $big_records records =="
  generate "$big_records" >"$work/big.pt"
  ls -l "$work/big.pt" | awk '{ printf "%s bytes\n", $5 }'
  fresh_run "$work/big.pt"
  rm "$work/big.pt"
  timed "$work/scenario" "$work/run/transcript" "$headless"
  rss_big=$rss_kib
  echo "(b) on $big_records records: $seconds s, peak memory $(mib "$rss_big") MiB"
  rm -rf "$work/run"
fi

echo "== in-process benchmarks (bench/hot_path_bench.cpp) =="
"$repo/$build/bench/penmap_bench" --benchmark_min_time=0.2 \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json
allocs=$(python3 - "$work/bench.json" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
for b in runs:
    if "allocs_per_line" not in b:
        continue
    print(f'{b["name"]:24} allocs/line {b["allocs_per_line"]:.6g}' +
          (f'  allocs/run {b["allocs_per_run"]:.0f}' if "allocs_per_run" in b else ""))
loop = [b["allocs_per_line"] for b in runs if b["name"].startswith("BM_RecordLoop")]
# The conversion on disk with and without early write-back, against the durable replace.
times = {b["name"].split("/iterations")[0]: b["real_time"] for b in runs}
if "BM_DurableReplace" in times:
    for way in ("writeback:1", "writeback:0"):
        name = "BM_Conversion_Durable/" + way
        if name in times:
            print(f'{name:38} {times[name]:7.1f} ms, {times[name] / times["BM_DurableReplace"]:.2f} x'
                  f' the durable replace ({times["BM_DurableReplace"]:.1f} ms)')
print("LOOP", max(loop) if loop else "none")
EOF
)
echo "$allocs" | grep -v '^LOOP'
loop_allocs=$(echo "$allocs" | awk '/^LOOP/ { print $2 }')

echo "== targets =="
failed=0
verdict() {  # verdict OK? TEXT
  if [ "$1" = yes ]; then echo "PASS  $2"; else echo "FAIL  $2"; failed=1; fi
}
yes_if() { python3 -c "print('yes' if $1 else 'no')"; }
verdict "$(yes_if "$median_headless <= 1.4 * $median_replace")" \
  "penmap-headless <= 1.4 x the durable replace (medians): $(ratio "$median_headless" "$median_replace") x"
if [ "$have_penmap" = yes ]; then
  verdict "$(yes_if "$median_penmap <= 1.5 * $median_headless")" \
    "penmap offscreen <= 1.5 x penmap-headless (medians): $(ratio "$median_penmap" "$median_headless") x"
else
  echo "SKIP  penmap offscreen <= 1.5 x penmap-headless: penmap: not built"
fi
verdict "$(yes_if "$rss_headless <= 16 * 1024")" \
  "peak memory of penmap-headless on $records records <= 16 MiB: $(mib "$rss_headless") MiB"
if [ -n "$rss_big" ]; then
  verdict "$(yes_if "$rss_big <= 16 * 1024")" \
    "peak memory of penmap-headless on $big_records records <= 16 MiB: $(mib "$rss_big") MiB"
else
  echo "SKIP  peak memory on $big_records records: not enough disk space"
fi
verdict "$(yes_if "$loop_allocs == 0")" "allocations per line in the record loop: $loop_allocs"

# penmap-check on large files, with targets of its own.
echo "== penmap-check (bench/check_bench.sh) =="
cmake --build "$build" --target penmap-check >"$build.check.log" 2>&1 ||
  { cat "$build.check.log"; exit 1; }
bash "$repo/bench/check_bench.sh" "$repo/$build" "$records" "$work/drawing.pt" || failed=1
exit $failed
