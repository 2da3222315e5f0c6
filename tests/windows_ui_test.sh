#!/usr/bin/env bash
# The Windows program's boxes under Wine, on Xvfb, read back as the system has them (box_probe):
# without the shell, a plain message box (class #32770, caption "Tesselar", the message's exact
# text, no icon) owned by the progress window, which stays above other windows (topmost, no
# caption, no taskbar button); error boxes with the error icon; notices without one; the help
# in the report window, in the Windows spelling; and, after a click on another window that
# covers the screen, each still on top and seen.
#
#   windows_ui_test.sh INSTALLER_EXE SCREENSHOT_FOLDER BOX_PROBE_EXE
set -euo pipefail
exe=$(readlink -f "$1")
shots=$(mkdir -p "$2" && readlink -f "$2")
probe=$(readlink -f "$3")
wine=/usr/lib/wine/wine64
source "$(dirname "$0")/wine_prefix.sh"
require_tools "$wine" Xvfb xdotool xwininfo import convert

work=$(mktemp -d)
source "$(dirname "$0")/x_desktop.sh"
xvfb=""
cleanup() {
  stop_wineservers
  kill "$xvfb" 2>/dev/null || true
  remove_work
}
trap cleanup EXIT
start_xvfb "$work/xvfb.log"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
shell_key='HKCU\Software\Velquin\Velquin_Package'
probe() { "$wine" "$probe" "$@" 2>/dev/null | tr -d '\r' || true; }
field() { sed -n "s/^$1=//p" <<<"$2" | head -1; }

layout() {  # a course of one module, and a package of another
  rm -rf "$drive/Shell" "$drive/Package"
  mkdir -p "$drive/Shell/Algebra/Content" "$drive/Package/Content"
  for p in 1 2; do printf x >"$drive/Shell/Algebra/Content/000${p}0001.rtf"; printf y >"$drive/Shell/Algebra/Content/000${p}0001.txt"; done
  printf 'p' >"$drive/Package/Content/00010002.rtf"
  printf 'q' >"$drive/Package/Content/00010002.txt"
  printf 'Algebra\r\n1\r\n1\r\n1\r\n2\r\n' >"$drive/Package/info.txt"
  cp "$exe" "$drive/Package/module-installer.exe"
}
start() {  # as a double-click starts it: no console
  rm -f "$work/status"
  (
    status=0
    cd "$drive/Package" && "$wine" 'C:\Package\module-installer.exe' "$@" >/dev/null 2>&1 </dev/null || status=$?
    echo "$status" >"$work/status"
  ) &
}
wait_status() {
  for _ in $(seq 600); do [ -s "$work/status" ] && { cat "$work/status"; return; }; sleep 0.05; done
  echo "still running"
}
close_boxes() {  # OK on each box and report, from the newest
  for class in '#32770' VelquinModuleInstallationReport '#32770'; do probe ok "$class" Tesselar >/dev/null; sleep 0.3; done
}

# Another program's window over the screen (as Explorer's or an editor's is), open before the
# installer starts; it goes when the case is over.
open_cover() {
  "$wine" "$probe" cover 60 >/dev/null 2>&1 &
  cover=$!
  for _ in $(seq 200); do [ "$(probe window ProbeCover | head -1)" != "no window" ] && return; sleep 0.05; done
  fail "no cover window"
}
close_cover() { kill "$cover" 2>/dev/null || true; wait "$cover" 2>/dev/null || true; }
# A click on that window, away from the installer's, while the window of CLASS and CAPTION
# waits: it is still above the window clicked, and what is at its centre, which a click there
# reaches. Photographed as the X server shows it.
click_elsewhere() {  # what class caption screenshot
  xdotool mousemove 5 300 click 1
  sleep 1
  local seen
  seen=$(probe above "$2" "$3")
  expect "$1: above the window clicked" "$(field above-cover "$seen")" "yes"
  expect "$1: what is at its centre" "$(field seen-at-centre "$seen")" "itself"
  import -window root "$shots/windows-$4-after-click.png"
  # Wine 8 without a window manager raises the X window of the one clicked over every other,
  # topmost or not, whatever the system's own order of windows says (which is Windows' own).
  local x y w h
  read -r x y w h <<<"$(field area "$(probe find "$2" "$3" 1)")"
  if [ "$(pixel "$shots/windows-$4-after-click.png" $((x + w / 2)) $((y + 8)))" = "FF0000" ]; then
    echo "  (as Wine's X windows are stacked, the window clicked shows over it on the screen)"
  fi
}

echo "case 1: no shell, started with a double-click"
layout
"$wine" reg delete 'HKCU\Software\Velquin' /f >/dev/null 2>&1 || true
open_cover
start
box=$(probe find '#32770' Tesselar 30)
expect "the missing shell's window class" "$(field class "$box")" "#32770"
expect "its caption" "$(field caption "$box")" "Tesselar"
expect "its text" "$(field text "$box")" \
  "Shell not detected.  Please download and install the shell before installing any course content."
expect "its icon" "$(field icon "$box")" "none"
expect "its buttons" "$(field buttons "$box")" "OK"
expect "its owner" "$(field owner "$box")" "VelquinModuleInstallation"
progress=$(probe window VelquinModuleInstallation)
expect "the progress window is topmost" "$(field topmost "$progress")" "yes"
expect "the progress window has no taskbar button" "$(field toolwindow "$progress")" "yes"
expect "the progress window has no caption" "$(field caption "$progress")" "no"
expect "the progress window has no border" "$(field border "$progress")" "no"
import -window root "$shots/windows-missing-shell-box.png"
click_elsewhere "the missing shell's box" '#32770' Tesselar missing-shell
seen=$(probe above VelquinModuleInstallation "")
expect "the progress window after the click" "$(field above-cover "$seen")" "yes"
close_boxes
close_cover
expect "exit status without the shell" "$(wait_status)" "2"

echo "case 2: boxes by what they say"
# Each: what the person did, the options, the window's class, its icon, part of its text, exit status.
"$wine" reg add "$shell_key" /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1
cases=(
  "a module installed already differs|#32770|present|start the installer with /replace.|1|"
  "a Temp folder left in the course|#32770|present|Nothing was installed|1|temp"
  "a log that cannot be opened|#32770|present|C:\\no\\such\\folder\\run.log|1|/log C:\\no\\such\\folder\\run.log"
  "the version|#32770|none|module-installer 1.0.0|0|/version"
  "the help|VelquinModuleInstallationReport|none|  /recover                 put back an installation|0|/?"
  "a command line not understood|VelquinModuleInstallationReport|none|1618|1|/bogus"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what class icon part status options <<<"$entry"
  echo "  $what"
  layout
  case $options in
    temp) mkdir -p "$drive/Shell/Algebra/Temp"; options="" ;;
  esac
  if [ "$what" = "a module installed already differs" ]; then
    printf z >"$drive/Shell/Algebra/Content/00030002.rtf"; printf z >"$drive/Shell/Algebra/Content/00030002.txt"
  fi
  open_cover
  # shellcheck disable=SC2086
  start $options
  box=$(probe find "$class" Tesselar 30)
  expect "$what: class" "$(field class "$box")" "$class"
  expect "$what: icon" "$(field icon "$box")" "$icon"
  grep -qF -- "$part" <<<"$(sed -n '/^text=/,$p' <<<"$box")" || fail "$what: its text lacks \"$part\": $box"
  if grep -q -- '--[a-z]' <<<"$(sed -n '/^text=/,$p' <<<"$box" | grep -v 'slash (--name)')"; then
    fail "$what: an option in the Linux spelling: $box"
  fi
  # Where nothing owns it, it is asked to be topmost itself (MB_TOPMOST), which Wine 8's message
  # boxes do not honour; Windows' do.
  if [ "$(field owner "$box")" = "none" ] && [ "$(field topmost "$box")" != "yes" ]; then
    [ "$class" = '#32770' ] || fail "$what: the report window, owned by nothing, is not topmost"
    echo "  (Wine's message box left out MB_TOPMOST)"
  fi
  [ "$options" != "/?" ] || import -window root "$shots/windows-help-report.png"
  click_elsewhere "$what" "$class" Tesselar "box-$(tr -c 'a-z\n' - <<<"$what")"
  close_boxes
  close_cover
  expect "$what: exit status" "$(wait_status)" "$status"
done

[ "$failures" -eq 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
