#!/usr/bin/env bash
# The benchmarks in one run: set-up, the optimised build, then on one generated drawing of
# 1,000,000 records the times of
#   (a) cat copying the drawing to a new file (the copy limit),
#   (d) dd copying it to a new file flushed to disk (conv=fsync: the durable copy limit),
#   (b) penmap-headless converting it (click BUTTON1),
#   (c) penmap converting it on Qt's offscreen platform (PENMAP_AUTOCLICK=BUTTON1),
#   (e) penmap-headless.exe, the Windows build, converting it under Wine (no target),
# each the best of 5 runs on a fresh copy of the drawing, as seconds and as ratios; the peak
# memory of (b) on that drawing and on one of 10,000,000 records; the allocations per line
# of the in-process benchmarks. Ends with PASS/FAIL per target; the exit status is 1 when a
# target fails.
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

# best_of NAME DRAWING COMMAND...: the best of $runs runs; sets best_NAME and rss_NAME (of
# the best run) and keeps the converted drawing of the last run as $work/NAME.out.
best_of() {
  local name=$1 drawing=$2
  shift 2
  local best="" rss=""
  for _ in $(seq "$runs"); do
    fresh_run "$drawing"
    if [ "$name" = cat ]; then
      timed /dev/null "$work/run/copy.pt" cat "$work/run/kuv_temp.pt"
    elif [ "$name" = dd ]; then
      timed /dev/null /dev/null dd if=kuv_temp.pt of=copy.pt bs=1M conv=fsync status=none
    else
      timed "$work/scenario" "$work/run/transcript" "$@"
    fi
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best=$seconds
      rss=$rss_kib
    fi
  done
  [ "$name" = cat ] || [ "$name" = dd ] || mv "$work/run/kuv_temp.pt" "$work/$name.out"
  printf -v "best_$name" '%s' "$best"
  printf -v "rss_$name" '%s' "$rss"
}

printf 'click BUTTON1\n' >"$work/scenario"

need=$((records / 1000000 * 50 * 4 + 50))
if [ "$(free_mib)" -lt "$need" ]; then
  echo "bench: $(free_mib) MiB free in $work, $need MiB needed for the $records-record drawing"
  exit 1
fi
echo "== drawing of $records records =="
generate "$records" >"$work/drawing.pt"
ls -l "$work/drawing.pt" | awk '{ printf "%s bytes\n", $5 }'

echo "== (a) cat, (d) dd conv=fsync, (b) penmap-headless, (c) penmap offscreen: best of $runs =="
best_of cat "$work/drawing.pt"
best_of dd "$work/drawing.pt"
best_of headless "$work/drawing.pt" "$headless"
have_penmap=no
if [ -x "$penmap" ]; then
  have_penmap=yes
  mkdir -m 700 "$work/xdg"  # Qt wants a private run-time folder
  # Set here rather than through env(1), so that (c) runs no program that (b) does not.
  export QT_QPA_PLATFORM=offscreen PENMAP_AUTOCLICK=BUTTON1 XDG_RUNTIME_DIR="$work/xdg"
  best_of penmap "$work/drawing.pt" "$penmap"
  unset QT_QPA_PLATFORM PENMAP_AUTOCLICK XDG_RUNTIME_DIR
else
  echo "penmap: not built"
fi

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
mib() { python3 -c "print(f'{$1 / 1024:.1f}')"; }
printf '%-28s %9s %12s %12s\n' "" seconds "ratio to (a)" "ratio to (d)"
printf '%-28s %9s %12s %12s\n' "(a) cat" "$best_cat" 1.00 "$(ratio "$best_cat" "$best_dd")"
printf '%-28s %9s %12s %12s\n' "(d) dd conv=fsync" "$best_dd" "$(ratio "$best_dd" "$best_cat")" 1.00
printf '%-28s %9s %12s %12s\n' "(b) penmap-headless" "$best_headless" \
  "$(ratio "$best_headless" "$best_cat")" "$(ratio "$best_headless" "$best_dd")"
if [ "$have_penmap" = yes ]; then
  printf '%-28s %9s %12s %12s   (%s x headless)\n' "(c) penmap offscreen" "$best_penmap" \
    "$(ratio "$best_penmap" "$best_cat")" "$(ratio "$best_penmap" "$best_dd")" \
    "$(ratio "$best_penmap" "$best_headless")"
  if cmp -s "$work/headless.out" "$work/penmap.out"; then
    echo "(b) and (c) wrote the same drawing"
  else
    echo "bench: (b) and (c) wrote different drawings"
  fi
fi
echo "peak memory of (b), $records records: $(mib "$rss_headless") MiB"

# (e) The Windows build (preset windows) under Wine on the same drawing, in a Wine prefix of
# its own; there is no target for it. Skipped when Wine or MinGW-w64 is missing.
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== (e) penmap-headless.exe under Wine: best of $runs =="
  if cmake --preset windows >build/windows.configure.log 2>&1 &&
    cmake --build --preset windows --target penmap-headless >build/windows.build.log 2>&1; then
    WINEPREFIX=$(mktemp -d "$work/wine.XXXXXX")
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
    best_of windows "$work/drawing.pt" wine "$repo/build/windows/app/penmap-headless.exe"
    wineserver -k
    unset WINEPREFIX
    printf '%-28s %9s %12s   (%s x headless)\n' "(e) penmap-headless.exe" "$best_windows" \
      "$(ratio "$best_windows" "$best_cat")" "$(ratio "$best_windows" "$best_headless")"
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
  rm -rf "$work/run" "$work/headless.out" "$work/penmap.out"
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
    print(f'{b["name"]:24} allocs/line {b["allocs_per_line"]:.6g}' +
          (f'  allocs/run {b["allocs_per_run"]:.0f}' if "allocs_per_run" in b else ""))
loop = [b["allocs_per_line"] for b in runs if b["name"].startswith("BM_RecordLoop")]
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
verdict "$(yes_if "$best_headless <= 2 * $best_dd")" \
  "penmap-headless <= 2 x the durable copy (dd conv=fsync): $(ratio "$best_headless" "$best_dd") x"
if [ "$have_penmap" = yes ]; then
  verdict "$(yes_if "$best_penmap <= 1.5 * $best_headless")" \
    "penmap offscreen <= 1.5 x penmap-headless: $(ratio "$best_penmap" "$best_headless") x"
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
bash "$repo/bench/check_bench.sh" "$repo/$build" "$records" || failed=1
exit $failed
