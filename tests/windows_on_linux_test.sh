#!/usr/bin/env bash
# penmap-headless.exe under Wine seen from the Linux side: names the program writes in code
# page 932 are their UTF-8 names on Linux, the definition file chosen in the dialog is stored
# as its Windows full path (drive Z:) in code page 932, and the sample drawing converts to
# the same bytes as with the Linux program (PENMAP_LINUX_HEADLESS, when given); a twin of an
# exchange file in another letter case is never removed; Ctrl+C in a terminal and a full disk
# end the program through its end path.
#
# penmap-check.exe reads a definition file named in Japanese on its command line, whatever
# the Windows code page; its redirected text report is in the console's code page (932 in
# the Japanese locale) with CR LF line ends, in a file and in a pipe, its --json always UTF-8.
#
# usage: windows_on_linux_test.sh WINE PENMAP-HEADLESS.EXE EXAMPLES-FOLDER PENMAP-CHECK.EXE
set -euo pipefail
wine=$1 exe=$2 examples=$3 check=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/penmap-winlinux.XXXXXX")
trap 'umount -l "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# A definition file with a Japanese name, chosen in the dialog.
mkdir "$work/names"
printf '7 4\r\n' >"$work/names/定義.def"
printf '/ 1 2 3 4 5 7 6 7 9\r\n' >"$work/names/kuv_temp.pt"
printf 'h\r\n' >"$work/names/kuv_temp.txt"
(cd "$work/names" && printf 'click BUTTON2\nchoose 定義.def\nclick BUTTON1\n' |
  "$wine" "$exe" >transcript) || fail "exit status $? (transcript: $(cat "$work/names/transcript"))"
listing=$(cd "$work/names" && LC_ALL=C ls | tr '\n' ' ')
[ "$listing" = "Penmap.cfg kuv_temp.pt kuv_temp.txt transcript 定義.def 標準色太.def " ] ||
  fail "names on Linux: $listing"
windows_path="Z:${work//\//\\}\\names\\定義.def"
expected_cfg=$(printf '%s\r\n 1 \r\n\x1a' "$windows_path" | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual_cfg=$(od -An -tx1 <"$work/names/Penmap.cfg")
[ "$expected_cfg" = "$actual_cfg" ] || fail "Penmap.cfg: $(iconv -f CP932 -t UTF-8 <"$work/names/Penmap.cfg")"
printf '/\t 1 2 3 4 5 7 6 7 4\r\n\x1a' | cmp -s - "$work/names/kuv_temp.pt" ||
  fail "kuv_temp.pt: $(od -c "$work/names/kuv_temp.pt")"

# Every line of a text ends with CR LF, and there is at least one.
crlf_lines() {  # file what
  [ -s "$1" ] || fail "$2: no text"
  [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$2: the last line has no CR LF"
  ! sed 's/\r$//' "$1" | grep $'\r' >/dev/null || fail "$2: a CR inside a line: $(od -c "$1" | head -5)"
  [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] || fail "$2: a line ends with LF only: $(od -c "$1" | head -5)"
}

# The same file, checked by its Japanese name.
status=0
(cd "$work/names" && "$wine" "$check" 定義.def >check.txt) || status=$?
[ "$status" = 0 ] || fail "penmap-check.exe: exit status $status: $(od -c "$work/names/check.txt")"
crlf_lines "$work/names/check.txt" "penmap-check.exe > file"
# Redirected by cmd, as a user of Windows types it.
(cd "$work/names" && "$wine" cmd /c "$(winepath -w "$check") 定義.def > check-cmd.txt") ||
  fail "penmap-check.exe in cmd: exit status $?"
crlf_lines "$work/names/check-cmd.txt" "penmap-check.exe > file in cmd"
cmp -s "$work/names/check.txt" "$work/names/check-cmd.txt" ||
  fail "penmap-check.exe: the report redirected in cmd differs: $(od -c "$work/names/check-cmd.txt" | head -5)"
if [[ "${LANG:-}" == ja_JP* ]]; then
  iconv -f CP932 -t UTF-8 <"$work/names/check.txt" | sed 's/\r$//' >"$work/check.utf8" ||
    fail "penmap-check.exe: the redirected report is not code page 932: $(od -c "$work/names/check.txt")"
  grep -qx '定義ファイル: 定義.def（引数で指定）' "$work/check.utf8" ||
    fail "penmap-check.exe: $(head -1 "$work/check.utf8")"
  grep -qx '組の数: 1' "$work/check.utf8" || fail "penmap-check.exe: $(cat "$work/check.utf8")"
  # Piped, as into more or findstr: the same bytes.
  (cd "$work/names" && "$wine" "$check" 定義.def | cat >"$work/check-pipe.txt") || true
  cmp -s "$work/names/check.txt" "$work/check-pipe.txt" ||
    fail "penmap-check.exe: the piped report differs from the redirected one"
fi
(cd "$work/names" && "$wine" "$check" 定義.def | cat >"$work/check-pipe-any.txt") || true
crlf_lines "$work/check-pipe-any.txt" "penmap-check.exe | cat"
status=0
(cd "$work/names" && "$wine" "$check" --json 定義.def >"$work/check.json") || status=$?
[ "$status" = 0 ] || fail "penmap-check.exe --json: exit status $status"
grep -q '"name":"定義.def"' "$work/check.json" ||
  fail "penmap-check.exe --json is not UTF-8: $(head -1 "$work/check.json")"
! grep -q $'\r' "$work/check.json" || fail "penmap-check.exe --json: JSON lines end with LF only"

# penmap-check.exe --help in Japanese, then English; -h the same.
"$wine" "$check" --help >"$work/help.txt" 2>&1 || fail "penmap-check.exe --help: exit status $?"
"$wine" "$check" -h >"$work/help-h.txt" 2>&1 || fail "penmap-check.exe -h: exit status $?"
cmp -s "$work/help.txt" "$work/help-h.txt" || fail "penmap-check.exe: -h is not --help"
crlf_lines "$work/help.txt" "penmap-check.exe --help"
if [[ "${LANG:-}" == ja_JP* ]]; then
  iconv -f CP932 -t UTF-8 <"$work/help.txt" | sed 's/\r$//' | grep -x '終了コード:' >/dev/null ||
    fail "penmap-check.exe --help: $(head -3 "$work/help.txt" | od -c | head -5)"
fi
sed 's/\r$//' "$work/help.txt" | grep -x 'Exit status:' >/dev/null || fail "penmap-check.exe --help: no English part"

# penmap-check.exe --drawing says what penmap-headless.exe then does in a copy of the folder:
# the same status (0 for findings), and the drawing untouched where it says it stops first.
drawing_case() {  # name drawing header [file bytes]
  local name=$1 drawing=$2 header=$3 extra=${4:-} side status claimed converted
  for side in checked converted; do
    mkdir -p "$work/drawing-$name/$side"
    printf '%b' "$drawing" >"$work/drawing-$name/$side/kuv_temp.pt"
    [ "$header" = none ] || printf '%b' "$header" >"$work/drawing-$name/$side/kuv_temp.txt"
    [ -z "$extra" ] || printf 'old\r\n' >"$work/drawing-$name/$side/$extra"
  done
  claimed=0
  (cd "$work/drawing-$name/checked" && "$wine" "$check" --drawing --json >../check.json) ||
    claimed=$?
  status=0
  (cd "$work/drawing-$name/converted" && printf 'click BUTTON1\n' | "$wine" "$exe" >../run.json) ||
    status=$?
  [ "$claimed" = 3 ] && claimed=0
  [ "$claimed" = "$status" ] || fail "--drawing $name: says $claimed, the run ends with $status"
  converted=$(grep -o '"converted":[a-z]*' "$work/drawing-$name/check.json")
  if [ "$converted" = '"converted":false' ]; then
    cmp -s "$work/drawing-$name/checked/kuv_temp.pt" "$work/drawing-$name/converted/kuv_temp.pt" ||
      fail "--drawing $name: says the drawing stays, the run changed it"
  fi
}
record='/\t 1 2 3 4 1 7 0 0 5\r\n'
drawing_case paired "$record" 'h\r\n'
drawing_case rounded '/\t 1 2 3 4 1 7.5 0 0 0.5\r\n' 'h\r\n'
drawing_case stopping "$record/\t 1 2 3 4 1 7 0 0 40000\r\n" 'h\r\n'
drawing_case lf-only '/\t 1 2 3 4 1 7 0 0 5\n/\t 1 2 3 4 1 3 0 0 5\n' 'h\r\n'
drawing_case lf-header "$record" 'h\nscale\r\n'
drawing_case drawing-copy "$record" 'h\r\n' kuv_temp.pt1
drawing_case header-copy "$record" 'h\r\n' kuv_temp.tmp
drawing_case no-header "$record" none
drawing_case empty-header "$record" ''

# The sample drawing, converted by both programs.
if [ -n "${PENMAP_LINUX_HEADLESS:-}" ]; then
  for side in windows linux; do
    mkdir "$work/$side"
    cp "$examples/kuv_temp.pt" "$examples/kuv_temp.txt" "$work/$side/"
  done
  (cd "$work/windows" && printf 'select RADIO1\nclick BUTTON1\n' | "$wine" "$exe" >../windows.json)
  (cd "$work/linux" && printf 'select RADIO1\nclick BUTTON1\n' | "$PENMAP_LINUX_HEADLESS" >../linux.json)
  diff -r "$work/windows" "$work/linux" || fail "the two programs wrote different files"
  cmp -s "$work/windows.json" "$work/linux.json" || fail "the transcripts differ"
fi
# A twin in another letter case, which only Linux tools can make beside the file: the run
# reads and replaces the file under its own name, and the twin is never removed or replaced.
for twin in KUV_TEMP.PT KUV_TEMP.TXT; do
  dir="$work/twin-$twin"
  mkdir "$dir"
  printf '/ 1 2 3 4 5 7 6 7 9\r\n' >"$dir/kuv_temp.pt"
  printf 'h\r\nscale\r\n' >"$dir/kuv_temp.txt"
  printf 'the twin\r\n' >"$dir/$twin"
  status=0
  (cd "$dir" && printf 'click BUTTON1\n' | "$wine" "$exe" >"$work/twin.json") || status=$?
  [ "$status" = 0 ] || fail "$twin: exit status $status: $(tail -2 "$work/twin.json")"
  printf '/\t 1 2 3 4 5 7 6 7 1\r\n\x1a' | cmp -s - "$dir/kuv_temp.pt" || fail "$twin: kuv_temp.pt"
  printf 'hd\r\nscale\r\n\x1a' | cmp -s - "$dir/kuv_temp.txt" || fail "$twin: kuv_temp.txt"
  printf 'the twin\r\n' | cmp -s - "$dir/$twin" || fail "$twin: the twin was changed"
  listing=$(cd "$dir" && LC_ALL=C ls | tr '\n' ' ')
  expected="$twin Penmap.cfg kuv_temp.pt kuv_temp.txt 標準色太.def "
  [ "$listing" = "$expected" ] || fail "$twin: left $listing"
done

# Ctrl+C in a terminal: SIGINT to the Wine process arrives as Ctrl+C. Sent while the record
# loop runs (the run's new drawing beside the drawing has data), it ends the program with
# 130, the drawing as it was and no file of the run's own left.
mkdir "$work/stop"
(yes '/ 1 2 3 4 5 7 6 7 9' || true) | head -n 1500000 | sed 's/$/\r/' >"$work/stop/kuv_temp.pt"
printf 'h\r\n' >"$work/stop/kuv_temp.txt"
cp "$work/stop/kuv_temp.pt" "$work/drawing"
printf 'click BUTTON1\n' >"$work/scenario"
(cd "$work/stop" && exec "$wine" "$exe" <"$work/scenario" >"$work/stop.json") &
pid=$!
sent=no
for _ in $(seq 20000); do
  new=$(stat -c %s "$work/stop"/kuv_temp.pt.penmap-*.new 2>/dev/null || echo 0)
  if [ "$new" -gt 0 ]; then
    kill -INT "$pid"
    sent=yes
    break
  fi
  sleep 0.001
done
status=0
wait "$pid" || status=$?
[ "$sent" = yes ] || fail "Ctrl+C: the run ended before it could be stopped"
[ "$status" = 130 ] || fail "Ctrl+C: exit status $status: $(tail -1 "$work/stop.json")"
cmp -s "$work/drawing" "$work/stop/kuv_temp.pt" || fail "Ctrl+C: the drawing was changed"
! ls "$work/stop" | grep penmap- >/dev/null || fail "Ctrl+C: a new file left behind: $(ls "$work/stop")"

# A full disk (root only): a small tmpfs, which Wine sees through drive Z:. The new drawing
# does not fit beside the drawing: error 67, and the drawing stands as it was.
mkdir "$work/small"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=256k tmpfs "$work/small" 2>/dev/null; then
  for i in $(seq 7000); do printf '/ %d 2 3 4 5 7 6 7 9\r\n' "$i"; done >"$work/small/kuv_temp.pt"
  printf 'h\r\n' >"$work/small/kuv_temp.txt"
  cp "$work/small/kuv_temp.pt" "$work/drawing"
  status=0
  (cd "$work/small" && printf 'click BUTTON1\n' | "$wine" "$exe" >../full.json) || status=$?
  [ "$status" = 67 ] || fail "disk full: exit status $status: $(tail -2 "$work/full.json")"
  cmp -s "$work/drawing" "$work/small/kuv_temp.pt" || fail "disk full: the drawing was changed"
  ! ls "$work/small" | grep penmap- >/dev/null || fail "disk full: a new file left behind"
else
  echo "skipped the full disk: no small tmpfs here (needs root)"
fi
echo "PASS"
