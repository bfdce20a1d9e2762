# Sourced by the window tests: a virtual X display of their own.
#
# start_virtual_display WORK: starts Xvfb on a display it picks itself, with its screen kept
# as the XWD file WORK/fb/Xvfb_screen0 (the screenshot) and its output in WORK/xvfb.log;
# sets xvfb_pid (for the caller's clean-up) and exports DISPLAY. Returns 1 when Xvfb does
# not come up within 10 s.
start_virtual_display() {
  local work="$1"
  mkdir -p "$work/fb"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work/fb" -nolisten tcp \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
}
