#!/usr/bin/env bash
# The benchmarks in one run: set-up, the shipped build (preset release: penmap-headless and
# penmap) and the benchmark build (preset bench), then on one generated drawing of 1,000,000
# records the times of
#   (a) cat copying the drawing to a new file (the copy limit),
#   (d) the durable replace of both exchange files (bench/durable_replace.cpp: each file
#       read, written beside itself in 1 MiB pieces, flushed and renamed over its name, then
#       the folder flushed once), the least a run must do to leave both files whole,
#   (b) penmap-headless converting it (click BUTTON1),
#   (c) penmap converting it on Qt's offscreen platform (PENMAP_AUTOCLICK=BUTTON1),
# each the median of 5 runs taken in turn (a, d, b, c, a, d, ...), every run in a fresh folder
# holding the drawing (flushed to disk first), a header file and the default definition file
# and settings file an earlier run left, as seconds and as ratios; (d) and (b) the same in
# memory (/dev/shm) and on an empty drawing (the start's own cost); then
#   (e) penmap-headless.exe, the shipped Windows build, converting it under Wine, and Wine's
#       own start (bench/wine_start.cpp, a program that does nothing, built and started the
#       same way), in turn, so that the time beyond the start is set against (b);
# the instructions per input byte of (b) at 200,000 records (callgrind, when valgrind is
# installed); the peak memory of (b) on the drawing and on one of 10,000,000 records; the
# allocations per line of the in-process benchmarks. Ends with PASS/FAIL per target; the exit
# status is 1 when a target fails. The drawings come from ../shared/tools/gen-drawing beside
# the clone, or PENMAP_GEN_DRAWING, else from the built-in generator (it says which). Build
# logs go to build/bench.*.log, build/release.*.log and build/windows-release.*.log.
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

echo "== build (presets release and bench) =="
mkdir -p build  # the logs go next to the build folders, which a fresh clone has not got yet
# The desktop program is measured when its back end is there and builds; the rest does not
# wait for it.
qt=OFF
[ -f platform/qt/CMakeLists.txt ] && qt=ON
if ! cmake --preset release -DPENMAP_QT=$qt >build/release.configure.log 2>&1; then
  if [ "$qt" = ON ]; then
    echo "bench: configuring with the Qt front end failed (see build/release.configure.log);" \
      "without it"
    qt=OFF
    cmake --preset release -DPENMAP_QT=OFF >build/release.configure.log 2>&1 ||
      { cat build/release.configure.log; exit 1; }
  else
    cat build/release.configure.log
    exit 1
  fi
fi
cmake --build build/release --target penmap-headless
cmake --preset bench -DPENMAP_QT=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target penmap_bench penmap_gen_drawing penmap_durable_replace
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
headless=$repo/build/release/app/penmap-headless
penmap=$repo/build/release/app/penmap
replace=$repo/$build/bench/penmap_durable_replace
if [ "$qt" = ON ]; then
  cmake --build build/release --target penmap >build/release.penmap.log 2>&1 ||
    echo "bench: building penmap failed (see build/release.penmap.log)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/penmap-bench.XXXXXX")
# The runs in memory take place in a folder of /dev/shm, when there is one.
shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then shm=$(mktemp -d /dev/shm/penmap-bench.XXXXXX); fi
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
echo "== working folder $work${shm:+, in memory $shm} =="

# Free space in the working folder, in MiB.
free_mib() { df -Pm "$work" | awk 'NR == 2 { print $4 }'; }

# The folder the runs take place in: $work/run on disk, $shm/run in memory.
place=$work
# One timed run of "$@" in the folder $place/run: sets $seconds (wall clock, from the
# shell's clock) and $rss_kib (maximum resident set from /usr/bin/time -v).
timed() {
  local stdin=$1 stdout=$2
  shift 2
  sync
  local start end
  start=$EPOCHREALTIME
  (cd "$place/run" && /usr/bin/time -v -o "$work/time.txt" "$@" <"$stdin" >"$stdout")
  end=$EPOCHREALTIME
  seconds=$(python3 -c "print(f'{$end - $start:.4f}')")
  rss_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

# The default definition file and the settings file as a first run leaves them in a folder:
# the folders of the runs hold them, as a user's folder does.
mkdir "$work/first"
: >"$work/first/kuv_temp.pt"
printf 'header\r\n' >"$work/first/kuv_temp.txt"
printf 'click BUTTON1\n' >"$work/scenario"
(cd "$work/first" && "$headless" <"$work/scenario" >/dev/null)
rm "$work/first/kuv_temp.pt" "$work/first/kuv_temp.txt"

# A fresh folder with a fresh copy of the drawing $1, a header file and the files of a first
# run.
fresh_run() {
  rm -rf "$place/run"
  mkdir "$place/run"
  cp "$1" "$place/run/kuv_temp.pt"
  printf 'header\r\nline 2\r\n' >"$place/run/kuv_temp.txt"
  cp "$work/first"/* "$place/run/"
}

# run_once NAME DRAWING COMMAND...: one run on a fresh copy of DRAWING; appends its seconds
# to $work/NAME.seconds and its peak memory to $work/NAME.rss and keeps the converted drawing
# as $work/NAME.out. NAME cat and replace* are the copies, which take no COMMAND.
run_once() {
  local name=$1 drawing=$2
  shift 2
  fresh_run "$drawing"
  case $name in
    cat) timed /dev/null "$place/run/copy.pt" cat kuv_temp.pt ;;
    replace*) timed /dev/null /dev/null "$replace" kuv_temp.pt kuv_temp.txt ;;
    *)
      timed "$work/scenario" "$place/run/transcript" "$@"
      mv "$place/run/kuv_temp.pt" "$work/$name.out"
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

# The same in memory, and on an empty drawing on disk: (d) and (b) in turn.
if [ -n "$shm" ]; then
  echo "== in memory ($shm): (d) and (b), $runs runs each, in turn =="
  place=$shm
  for _ in $(seq "$runs"); do
    run_once replace_shm "$work/drawing.pt"
    run_once headless_shm "$work/drawing.pt" "$headless"
  done
  place=$work
  rm -rf "$shm/run"
fi
echo "== an empty drawing: (d) and (b), $runs runs each, in turn =="
: >"$work/empty.pt"
for _ in $(seq "$runs"); do
  run_once replace_empty "$work/empty.pt"
  run_once headless_empty "$work/empty.pt" "$headless"
done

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
if [ -n "$shm" ]; then
  printf '%-28s %9s %12s %12s   runs: %s\n' "(d) in memory" "$(median replace_shm)" "" 1.00 \
    "$(runs replace_shm)"
  printf '%-28s %9s %12s %12s   runs: %s\n' "(b) in memory" "$(median headless_shm)" "" \
    "$(ratio "$(median headless_shm)" "$(median replace_shm)")" "$(runs headless_shm)"
fi
printf '%-28s %9s %12s %12s   runs: %s\n' "(d) empty drawing" "$(median replace_empty)" "" 1.00 \
  "$(runs replace_empty)"
printf '%-28s %9s %12s %12s   runs: %s\n' "(b) empty drawing" "$(median headless_empty)" "" \
  "$(ratio "$(median headless_empty)" "$(median replace_empty)")" "$(runs headless_empty)"
echo "peak memory of (b), $records records (largest of its runs): $(mib "$rss_headless") MiB"

# The instructions of (b) per byte of a drawing of 200,000 records, every thread's, under
# callgrind (valgrind's instruction counter). Skipped when valgrind is missing.
per_byte=""
if command -v valgrind >/dev/null; then
  echo "== (b) under callgrind, 200,000 records =="
  generate 200000 >"$work/small.pt"
  fresh_run "$work/small.pt"
  (cd "$work/run" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$headless" <"$work/scenario" >/dev/null 2>"$work/callgrind.log")
  instructions=$(awk '/^summary:/ { print $2; exit }' "$work/callgrind.out")
  small_bytes=$(stat -c %s "$work/small.pt")
  per_byte=$(python3 -c "print(f'{$instructions / $small_bytes:.2f}')")
  echo "$instructions instructions for $small_bytes bytes: $per_byte per byte"
  rm -rf "$work/run" "$work/small.pt" "$work/callgrind.out"
else
  echo "bench: valgrind not installed: no count of instructions"
fi

# (e) The shipped Windows build (preset windows-release) under Wine on the same drawing, in a
# Wine prefix of its own, and Wine's own start: a program that does nothing, built with the
# same preset, started the same way in the same kind of folder, in turn with it. Skipped when
# Wine or MinGW-w64 is missing.
median_windows=""
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== (e) penmap-headless.exe under Wine and Wine's own start: $runs runs each, in turn =="
  if cmake --preset windows-release >build/windows-release.configure.log 2>&1 &&
    cmake --build build/windows-release --target penmap-headless penmap_wine_start \
      >build/windows-release.build.log 2>&1; then
    WINEPREFIX=$(mktemp -d "$work/wine.XXXXXX")
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
    for _ in $(seq "$runs"); do
      run_once wine_start "$work/drawing.pt" wine \
        "$repo/build/windows-release/bench/penmap_wine_start.exe"
      run_once windows "$work/drawing.pt" wine "$repo/build/windows-release/app/penmap-headless.exe"
    done
    wineserver -k
    unset WINEPREFIX
    median_windows=$(median windows)
    median_wine_start=$(median wine_start)
    beyond_start=$(python3 -c "print(f'{$median_windows - $median_wine_start:.4f}')")
    printf '%-28s %9s %12s   runs: %s  (%s x headless)\n' "(e) penmap-headless.exe" \
      "$median_windows" "$(ratio "$median_windows" "$median_cat")" "$(runs windows)" \
      "$(ratio "$median_windows" "$median_headless")"
    printf '%-28s %9s %12s   runs: %s\n' "(e) Wine's own start" "$median_wine_start" "" \
      "$(runs wine_start)"
    printf '%-28s %9s %12s   (%s x headless)\n' "(e) beyond Wine's start" "$beyond_start" "" \
      "$(ratio "$beyond_start" "$median_headless")"
    if cmp -s "$work/headless.out" "$work/windows.out"; then
      echo "(b) and (e) wrote the same drawing"
    else
      echo "bench: (b) and (e) wrote different drawings"
    fi
  else
    echo "bench: building the windows-release preset failed (see build/windows-release.*.log)"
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
  timed "$work/scenario" "$place/run/transcript" "$headless"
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
verdict() {  # verdict OK? TEXT...
  local ok=$1
  shift
  if [ "$ok" = yes ]; then echo "PASS  $*"; else echo "FAIL  $*"; failed=1; fi
}
yes_if() { python3 -c "print('yes' if $1 else 'no')"; }
verdict "$(yes_if "$median_headless <= 1.0 * $median_replace")" \
  "penmap-headless on disk <= 1.0 x the durable replace (medians): $(ratio "$median_headless" "$median_replace") x"
if [ -n "$shm" ]; then
  verdict "$(yes_if "$(median headless_shm) <= 1.0 * $(median replace_shm)")" \
    "penmap-headless in memory <= 1.0 x the durable replace (medians):" \
    "$(ratio "$(median headless_shm)" "$(median replace_shm)") x"
else
  echo "SKIP  penmap-headless in memory: no /dev/shm"
fi
verdict "$(yes_if "$(median headless_empty) <= 2.0 * $(median replace_empty)")" \
  "penmap-headless on an empty drawing <= 2.0 x the durable replace (medians):" \
  "$(ratio "$(median headless_empty)" "$(median replace_empty)") x"
if [ -n "$per_byte" ]; then
  verdict "$(yes_if "$per_byte <= 8")" "instructions per input byte at 200,000 records <= 8: $per_byte"
else
  echo "SKIP  instructions per input byte: valgrind not installed"
fi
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
if [ -n "$median_windows" ]; then
  verdict "$(yes_if "$beyond_start <= 1.3 * $median_headless")" \
    "penmap-headless.exe under Wine beyond Wine's own start <= 1.3 x penmap-headless (medians):" \
    "$median_windows s - $median_wine_start s = $beyond_start s, $(ratio "$beyond_start" "$median_headless") x"
else
  echo "SKIP  penmap-headless.exe under Wine beyond Wine's own start: Wine, MinGW-w64 or the build missing"
fi

# penmap-check on large files, with targets of its own.
echo "== penmap-check (bench/check_bench.sh) =="
# (on the bench build, optimised as the shipped one is, whose generator it may use)
cmake --build "$build" --target penmap-check penmap-headless >"$build.check.log" 2>&1 ||
  { cat "$build.check.log"; exit 1; }
bash "$repo/bench/check_bench.sh" "$repo/$build" "$records" "$work/drawing.pt" || failed=1
exit $failed
