#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for SECONDS (default 30), all
# at once, on a copy of its seed corpus in a temporary folder. Prints one line per target;
# exits non-zero when a target finds a crash or a broken property. Skips when clang or its
# fuzzer runtime is missing.
#   scripts/fuzz.sh [SECONDS]        e.g. scripts/fuzz.sh 600 for ten minutes each
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
targets=(fuzz_read_lines fuzz_numeric fuzz_field_split fuzz_definitions fuzz_convert)

work="$(mktemp -d /tmp/penmap-fuzz.XXXXXX)"
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

# clang with libFuzzer's runtime: a trivial fuzzer must build.
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$work/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$work/probe.cpp" -o "$work/probe" \
       >/dev/null 2>&1; then
  echo "fuzz: skipped: clang++ with the libFuzzer runtime is not installed (libclang-rt-14-dev)"
  exit 0
fi

echo "== fuzz (${seconds} s per target) =="
if ! cmake --preset fuzz >"$work/configure.log" 2>&1 ||
   ! cmake --build --preset fuzz >"$work/build.log" 2>&1; then
  echo "fuzz: the fuzz build failed:"
  tail -n 30 "$work/configure.log" "$work/build.log"
  exit 1
fi

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
  cp -r "fuzz/corpus/$t/." "$work/$t/corpus/"
  (
    cd "$work/$t" &&
      exec "$OLDPWD/build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t/crashes/" \
        corpus >"$work/$t/log" 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  wait "${pids[$i]}"
  rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -n 1)"
  if [ "$rc" = 0 ]; then
    printf 'fuzz: %-18s ok      %s executions\n' "$t" "${runs:-?}"
  else
    failed=1
    printf 'fuzz: %-18s FAILED  (exit %s) after %s executions; log and input kept in %s\n' \
      "$t" "$rc" "${runs:-?}" "$work/$t"
    tail -n 40 "$work/$t/log"
  fi
done
if [ "$failed" != 0 ]; then
  keep=1
  exit 1
fi
