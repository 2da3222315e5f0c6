# Shared by the tests that look at windows on an X desktop: a private Xvfb at 96 DPI, windows
# found by name, their geometry from the X server, and pixels read off screenshots.
# Sourced; the caller kills "$xvfb" when it is done.

# Starts Xvfb on a free display and points DISPLAY at it; its log goes to $1.
start_xvfb() {
  local n display=""
  for n in $(seq 71 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number"; exit 1; }
  Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$1" 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# Waits for a window of that name; prints its id.
wait_window() {
  for _ in $(seq 300); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
geometry() {  # x y width height of a window, as the X server has it
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }
darkest() {  # the darkest grey in a region, 0 (black) to 100 (white)
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:int(100*minima)]' info:
}
