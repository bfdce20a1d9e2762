# Sourced by the scripts that set up and build: each step is one line on the terminal, its
# own output goes to a log file, and only a step that fails shows it.

# quiet_step LOG WHAT COMMAND... - prints WHAT, runs COMMAND with its output appended to LOG;
# when it fails, prints the last lines of LOG and its name, and returns COMMAND's status.
quiet_step() {
  local log=$1 what=$2
  shift 2
  echo "$what"
  mkdir -p "$(dirname "$log")"
  {
    echo "=== $what"
    echo "=== $*"
  } >>"$log"
  local status=0
  "$@" >>"$log" 2>&1 </dev/null || status=$?
  if ((status != 0)); then
    echo "--- failed (status $status); the last lines of $log:"
    tail -n 60 "$log"
    echo "--- the whole output: $log"
  fi
  return "$status"
}
