#!/usr/bin/env bash
# The C++ sources' lint, for the test command's linux stage:
#   scripts/lint.sh [all|format|tidy]      (default all: both, the format first)
#   format  every C++ source tracked by git (all systems' code, the fuzz targets and the
#           benchmarks too) as clang-format lays it out with the repository's .clang-format;
#           `scripts/lint.sh format --fix` lays out in place the files it names.
#   tidy    clang-tidy (.clang-tidy: the bugprone and performance checks) over every tracked
#           source the ci build compiles, production and tests, in parallel (one job a core,
#           or $LINT_JOBS), with the ci build's compile_commands.json; what the ci build does
#           not compile (the Win32-only code, the fuzz targets, the benchmarks) and the headers
#           the build generates are left out. The ci build is brought up to date first (the
#           Qt tests include what the build generates).
# Prints each finding once (a header's, once for all the sources that include it) and a count
# per check; exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
fix="${2:-}"
case "$what" in
  all | format | tidy) ;;
  *)
    echo "usage: scripts/lint.sh [all|format [--fix]|tidy]" >&2
    exit 2
    ;;
esac
build=build/ci
jobs="${LINT_JOBS:-$(nproc)}"
failed=0

lint_format() {
  echo "== lint: clang-format =="
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  if [ "$fix" = --fix ]; then
    clang-format -i "${files[@]}"
    return
  fi
  local out
  out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || true
  local bad
  bad=$(grep -E '^[^ ].*: error: code should be clang-formatted' <<<"$out" | cut -d: -f1 |
    sort | uniq -c || true)
  if [ -n "$bad" ]; then
    echo "$out"
    echo "lint: not as clang-format lays them out (findings a file; scripts/lint.sh format --fix lays them out):"
    echo "$bad"
    failed=1
  else
    echo "lint: ${#files[@]} files as clang-format lays them out"
  fi
}

lint_tidy() {
  echo "== lint: clang-tidy =="
  cmake --preset ci >/dev/null
  cmake --build "$build" >/dev/null
  # The sources of the compilation database that git tracks (not the build's own moc files).
  local sources
  sources=$(python3 - "$build/compile_commands.json" <<'EOF'
import json, os, subprocess, sys
tracked = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]))
    if path in tracked:
        print(path)
EOF
  )
  local out
  out=$(mktemp -d "${TMPDIR:-/tmp}/penmap-lint.XXXXXX")
  # One clang-tidy a file, each writing its own report (and a .failed beside it when it could
  # not look at the file: a compile error, a crash). The compiler's own warnings are the ci
  # build's business (gcc's): here only the checks speak.
  sort -u <<<"$sources" | xargs -P "$jobs" -I{} sh -c '
    report="$3/$(echo "$2" | tr / _)"
    clang-tidy -p "$1" --quiet --extra-arg=-Wno-everything "$2" >"$report.txt" 2>&1 ||
      cp "$report.txt" "$report.failed"' sh "$build" {} "$out"
  if compgen -G "$out/*.failed" >/dev/null; then
    cat "$out"/*.failed
    echo "lint: clang-tidy could not look at $(ls "$out"/*.failed | wc -l) sources"
    failed=1
  fi
  # A header's findings come from every source that includes it, by the path of an include
  # root of the build folder: each is told once, by its path in the repository.
  local findings
  findings=$(cat "$out"/*.txt | grep -E ': (warning|error): ' |
    sed -E "s#^$PWD/##; s#^$build/include/[^/]+/##" | sort -u || true)
  if [ -n "$findings" ]; then
    echo "$findings"
    echo "lint: clang-tidy findings by check:"
    grep -oE '\[[a-z0-9.,-]+\]$' <<<"$findings" | sort | uniq -c | sort -rn
    echo "lint: $(wc -l <<<"$findings") clang-tidy findings ($(wc -l <<<"$sources") sources)"
    failed=1
  else
    echo "lint: clang-tidy finds nothing in $(wc -l <<<"$sources") sources"
  fi
  rm -rf "$out"
}

if [ "$what" != tidy ]; then lint_format; fi
if [ "$what" != format ]; then lint_tidy; fi
exit "$failed"
