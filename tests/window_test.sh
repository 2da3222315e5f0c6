#!/usr/bin/env bash
# The installer's window and message boxes on an X desktop (Xvfb at 96 DPI): the window's
# geometry and background as the X server has them, the missing-shell box found by its caption,
# photographed and closed with Enter, and a failed run with its status still on show.
#
#   window_test.sh INSTALLER SCREENSHOT_FOLDER
set -euo pipefail
installer=$(readlink -f "$1")
shots=$(mkdir -p "$2" && readlink -f "$2")
for tool in Xvfb xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
source "$(dirname "$0")/x_desktop.sh"
xvfb=""
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb "$work/xvfb.log"

package() {  # a package folder with the installer in it, in $work/$1
  rm -rf "$work/$1"
  mkdir -p "$work/$1/Package/Content" "$work/$1/Shell" "$work/$1/config/velquin"
  cp "$installer" "$work/$1/Package/module-installer"
  for p in 1 2; do
    printf '{\\rtf1 new page %s}' "$p" >"$work/$1/Package/Content/000${p}0004.rtf"
    printf 'notes %s' "$p" >"$work/$1/Package/Content/000${p}0004.txt"
  done
  printf 'Algebra\r\n1\r\n2\r\n2\r\n4\r\n' >"$work/$1/Package/info.txt"
}
start() {  # runs the installer of $work/$1 in the background
  (
    status=0
    cd / && XDG_CONFIG_HOME="$work/$1/config" XDG_STATE_HOME="$work/$1/state" \
      "$work/$1/Package/module-installer" >"$work/$1/out" 2>"$work/$1/err" || status=$?
    echo "$status" >"$work/$1/status"
  ) &
}
wait_status() {
  for _ in $(seq 200); do [ -s "$work/$1/status" ] && { cat "$work/$1/status"; return; }; sleep 0.05; done
  echo "still running"
}

# 1. No shell: the progress window, then the box with the shell's message.
package noshell
start noshell
window=$(wait_window "Velquin Module Installation") || fail "no progress window"
box=$(wait_window "Tesselar") || fail "no message box captioned Tesselar"
sleep 0.2
read -r x y w h < <(geometry "$window")
expect "window size" "${w}x${h}" "312x128"
expect "window position" "$x,$y" "356,320"
import -window root "$shots/missing-shell.png"
expect "menu-bar grey at the window's corner" "$(pixel "$shots/missing-shell.png" $((x + 300)) $((y + 4)))" "F0F0F0"
expect "menu-bar grey in the window" "$(pixel "$shots/missing-shell.png" $((x + 4)) $((y + 120)))" "F0F0F0"
[ "$(darkest "$shots/missing-shell.png" "289x33+$((x + 8))+$((y + 16))")" -lt 30 ] || fail "no heading drawn in the window"
read -r bx by bw bh < <(geometry "$box")
[ "$(darkest "$shots/missing-shell.png" "${bw}x$((bh / 2))+$bx+$by")" -lt 30 ] || fail "no text in the message box"
xdotool key --window "$box" Return 2>/dev/null || true  # its window is gone before the key is let go
expect "exit status without a shell" "$(wait_status noshell)" "2"
expect "nothing in the shell folder" "$(ls -A "$work/noshell/Shell")" ""
# Root reads root's registry: one line on the console says so, after the box; anyone else, nothing.
if [ "$(id -u)" = 0 ]; then
  expect "only root's line on the console" "$(cat "$work/noshell/out" "$work/noshell/err" | cut -c1-81)" \
    "The installer reads the shell from the registry of the user it runs as, here root"
else
  expect "nothing on the console" "$(cat "$work/noshell/out" "$work/noshell/err")" ""
fi

# 2. A run that fails at its last step (the registry cannot be written): the window still shows
#    the status of the run while the box says why; the course is as it was.
package failed
mkdir -p "$work/failed/Shell/Algebra/Content"
for p in 1 2 3; do
  printf 'page %s' "$p" >"$work/failed/Shell/Algebra/Content/000${p}0002.rtf"
  printf 'n %s' "$p" >"$work/failed/Shell/Algebra/Content/000${p}0002.txt"
done
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"path"="%s/"\n' \
  "$work/failed/Shell" >"$work/failed/config/velquin/registry.reg"
mkdir "$work/failed/config/velquin/registry.reg.lock"  # in the way of the registry's lock file
before=$(cd "$work/failed/Shell" && find . -type f | sort | xargs md5sum)
start failed
window=$(wait_window "Velquin Module Installation") || fail "no progress window"
box=$(wait_window "Tesselar") || fail "no message box for the failure"
sleep 0.2
read -r x y w h < <(geometry "$window")
import -window root "$shots/failed-run.png"
[ "$(darkest "$shots/failed-run.png" "289x33+$((x + 8))+$((y + 16))")" -lt 30 ] || fail "no heading shown during the failed run"
xdotool key --window "$box" Escape 2>/dev/null || true  # its window is gone before the key is let go
expect "exit status of the failed run" "$(wait_status failed)" "1"
expect "course as it was" "$(cd "$work/failed/Shell" && find . -type f | sort | xargs md5sum)" "$before"

# 3. A run that succeeds closes its window by itself.
package fine
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"path"="%s/"\n' \
  "$work/fine/Shell" >"$work/fine/config/velquin/registry.reg"
start fine
expect "exit status of a good run" "$(wait_status fine)" "0"
[ -f "$work/fine/Shell/Algebra/Content/00010004.rtf" ] || fail "the module was not installed"
[ -z "$(xdotool search --name '^Velquin Module Installation$' 2>/dev/null || true)" ] || fail "the window stayed open"

# 4. A run stopped with SIGTERM (a logout, a kill) while its window is up: it puts everything back
#    and ends with 143, saying so on the console rather than in a box that nobody would close.
#    It is held at its first change by another holder of the registry's lock, which lets go once
#    the signal was sent.
if command -v flock >/dev/null; then
  package stopped
  mkdir -p "$work/stopped/Shell/Algebra/Content"
  for p in 1 2 3; do
    printf 'page %s' "$p" >"$work/stopped/Shell/Algebra/Content/000${p}0002.rtf"
    printf 'n %s' "$p" >"$work/stopped/Shell/Algebra/Content/000${p}0002.txt"
  done
  registry="$work/stopped/config/velquin/registry.reg"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"path"="%s/"\n' \
    "$work/stopped/Shell" >"$registry"
  registry_before=$(cat "$registry")
  before=$(cd "$work/stopped/Shell" && find . -type f | sort | xargs md5sum)
  exec 9>"$registry.lock"
  flock 9
  start stopped
  wait_window "Velquin Module Installation" >/dev/null || fail "no progress window for the run to stop"
  for _ in $(seq 100); do [ -e "$work/stopped/Shell/.velquin-journal/journal" ] && break; sleep 0.05; done
  pkill -TERM -f "$work/stopped/Package/module-installer" || fail "no installer to stop"
  sleep 0.3
  flock -u 9
  exec 9>&-
  expect "exit status of a run stopped by SIGTERM" "$(wait_status stopped)" "143"
  expect "course after SIGTERM" "$(cd "$work/stopped/Shell" && find . -type f | sort | xargs md5sum)" "$before"
  expect "registry after SIGTERM" "$(cat "$registry")" "$registry_before"
  expect "what it said" "$(cat "$work/stopped/err")" "Stopped: every change was put back."
  [ -z "$(xdotool search --name '^Tesselar$' 2>/dev/null || true)" ] || fail "a message box was shown after SIGTERM"
fi

echo "screenshots: $shots/missing-shell.png $shots/failed-run.png"
[ "$failures" -eq 0 ]
