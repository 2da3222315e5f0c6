#!/usr/bin/env bash
# The Windows program under Wine, with Wine's registry, Wine's file system and a real window on
# Xvfb at 96 DPI: the worked example, the missing shell's message box (found by its caption,
# photographed, closed with Enter), a refusal's message box, and the progress window's size,
# position and colour as the X server has them.
#
#   windows_test.sh INSTALLER_EXE SCREENSHOT_FOLDER [WINDOW_PROBE_EXE [STOP_PROBE_EXE]]
set -euo pipefail
exe=$(readlink -f "$1")
shots=$(mkdir -p "$2" && readlink -f "$2")
probe=${3:+$(readlink -f "$3")}
stopper=${4:+$(readlink -f "$4")}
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
# A line as each case starts, so that a person watching the tests' output sees how far they are.
began=$(date +%s)
progress() { echo "case $2 ($1 of 17), $(($(date +%s) - began)) s in"; }
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
# The menu-bar colour of Windows 10, so that the window's background is known.
"$wine" reg add 'HKCU\Control Panel\Colors' /v Menu /t REG_SZ /d '240 240 240' /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w  # the colours are read when Wine starts anew
drive="$WINEPREFIX/drive_c"

shell_key='HKCU\Software\Velquin\Velquin_Package'
set_shell() { "$wine" reg add "$shell_key" /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1; }
no_shell() { "$wine" reg delete 'HKCU\Software\Velquin' /f >/dev/null 2>&1 || true; }
source "$(dirname "$0")/page_files.sh"
source "$(dirname "$0")/worked_example.sh"
layout() { worked_example "$drive" "$exe"; }
start() {  # the installer, started in its package folder, with the options given
  rm -f "$work/status"
  (
    status=0
    cd "$drive/Package" && "$wine" 'C:\Package\module-installer.exe' "$@" >/dev/null 2>&1 || status=$?
    echo "$status" >"$work/status"
  ) &
}
wait_status() {
  for _ in $(seq 2400); do [ -s "$work/status" ] && { cat "$work/status"; return; }; sleep 0.05; done
  echo "still running"
}
# The courses' files, without the installer's own hidden entries beside them.
course() { (cd "$drive/Shell" && find . -type f ! -name '.velquin-*' | sort | xargs -r md5sum); }

progress 1 "1"
# 1. The worked example.
layout
set_shell
start
expect "exit status of the worked example" "$(wait_status)" "0"
content="$drive/Shell/Algebra/Content"
expect "page 10 is the new module's first" "$(cat "$content/00100004.rtf" 2>/dev/null)" '{\rtf1 page 1 of module 4 (package)}'
expect "page 13 is module 3's first" "$(cat "$content/00130003.rtf" 2>/dev/null)" '{\rtf1 page 10 of module 3 (course)}'
expect "pages in the course" "$(ls "$content" | grep -c '\.rtf$')" "15"
[ -d "$drive/Shell/Algebra/Repository" ] || fail "no Repository folder"
[ ! -e "$drive/Shell/Algebra/Temp" ] || fail "a Temp folder was left"
"$wine" reg query "$shell_key\\Algebra" /v TotalMods 2>/dev/null | tr -d '\r' | grep -q 'TotalMods.*REG_SZ.*4$' ||
  fail "TotalMods is not 4 in Wine's registry"

progress 2 "2"
# 2. No shell: the progress window, and the message box over it.
layout
no_shell
before=$(course)
start
window=$(wait_window "Velquin Module Installation") || fail "no progress window"
box=$(wait_window "Tesselar") || fail "no message box captioned Tesselar"
sleep 0.5
read -r x y w h < <(geometry "$window")
expect "window size at 96 DPI" "${w}x${h}" "312x128"
expect "window position" "$x,$y" "356,320"
import -window root "$shots/windows-missing-shell.png"
expect "menu-bar colour at the window's corner" "$(pixel "$shots/windows-missing-shell.png" $((x + 308)) $((y + 4)))" "F0F0F0"
[ "$(darkest "$shots/windows-missing-shell.png" "150x30+$((x + 8))+$((y + 16))")" -lt 30 ] ||
  fail "no \"Copying files\" at the window's top left"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status without a shell" "$(wait_status)" "2"
expect "course unchanged without a shell" "$(course)" "$before"

progress 3 "3"
# 3. A refusal: a Temp folder left in the course.
layout
set_shell
mkdir -p "$drive/Shell/Algebra/Temp"
before=$(course)
start
box=$(wait_window "Tesselar") || fail "no message box for the refusal"
sleep 0.5
import -window root "$shots/windows-refusal.png"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status of the refusal" "$(wait_status)" "1"
expect "course unchanged after the refusal" "$(course)" "$before"

progress 4 "4"
# 4. A module list saved by Notepad as "Unicode" (UTF-16 with a mark) installs; none at all is
# said in a message box, and nothing changes.
layout
set_shell
printf 'Algebra\r\n1\r\n2\r\n3\r\n4\r\n' | iconv -f UTF-8 -t UTF-16 >"$drive/Package/info.txt"
start
expect "exit status with a UTF-16 module list" "$(wait_status)" "0"
expect "pages after a UTF-16 module list" "$(ls "$drive/Shell/Algebra/Content" | grep -c '\.rtf$')" "15"
layout
rm "$drive/Package/info.txt"
before=$(course)
start
box=$(wait_window "Tesselar") || fail "no message box without a module list"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status without a module list" "$(wait_status)" "1"
expect "course unchanged without a module list" "$(course)" "$before"

progress 5 "5"
# 5. A package author checks a package: the report in a message box and in the log; nothing
# changes. An administrator installs with nobody at the screen: no message box even for a
# refusal, whose message is in the log.
layout
set_shell
before=$(course)
start /check /log 'C:\check.log'
box=$(wait_window "Tesselar") || fail "no message box with the report"
import -window root "$shots/windows-check.png"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status of /check" "$(wait_status)" "0"
expect "course unchanged by /check" "$(course)" "$before"
grep -q "course pages 10-12 move to 13-15" "$drive/check.log" || fail "the check's log lacks the report: $(cat "$drive/check.log")"
grep -q "The package can be installed." "$drive/check.log" || fail "the check's log lacks its verdict"
[ "$(grep -c $'\r$' "$drive/check.log")" = "$(wc -l <"$drive/check.log")" ] ||
  fail "the check's log does not end every line with CR LF: $(od -c "$drive/check.log" | head -20)"

progress 6 "5b"
# 5b. A check of a package of 12 records: the report is too long for a message box on a
# 1024x768 screen, and is shown in a window of the same caption whose body scrolls, with the
# verdict and the OK button inside the screen; Enter closes it.
rm -f "$drive/Package/Content/"*
list=""
for m in $(seq 4 15); do
  page "$drive/Package/Content" $((m - 3)) "$m" package
  list+="Algebra\r\n$((m - 3))\r\n2\r\n1\r\n$m\r\n"
done
printf "$list" >"$drive/Package/info.txt"
start /check
box=$(wait_window "Tesselar") || fail "no window with the long report"
sleep 1
import -window root "$shots/windows-check-long.png"
read -r _ y _ h <<<"$(geometry "$box")"
[ $((y + h)) -le 768 ] || fail "the long report runs off the screen: it ends at $((y + h)) of 768"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status of /check of 12 records" "$(wait_status)" "0"
layout
set_shell
mkdir -p "$drive/Shell/Algebra/Temp"
before=$(course)
start /QUIET /Log 'C:\quiet.log'
expect "exit status of a quiet refusal" "$(wait_status)" "1"
[ -z "$(xdotool search --name '^Tesselar$' 2>/dev/null)" ] || fail "a quiet run showed a message box"
expect "course unchanged by a quiet refusal" "$(course)" "$before"
grep -q "Temp folder left by an installation" "$drive/quiet.log" || fail "the quiet run's log lacks its message: $(cat "$drive/quiet.log")"
grep -q "nothing was installed, exit status 1" "$drive/quiet.log" || fail "the quiet run's log lacks its outcome"

progress 7 "6"
# 6. Names in any language: a shell beneath C:\Łukasz, a package folder "Модуль 4", a course
# "Géométrie" named in a UTF-8 module list, and supporting files "graf_ő.png" and "日本.png".
# The registry value is written by importing a UTF-16 .reg file, as regedit would.
set_shell_path() {  # the "path" value, in any script
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\r\n"path"="%s"\r\n' \
    "$(printf '%s' "$1" | sed 's/\\/\\\\/g')" | iconv -f UTF-8 -t UTF-16 >"$work/shell.reg"
  cp "$work/shell.reg" "$drive/shell.reg"
  "$wine" reg import 'C:\shell.reg' >/dev/null 2>&1
}
unicode_package="$drive/Модуль 4"
rm -rf "$drive/Łukasz" "$unicode_package"
mkdir -p "$drive/Łukasz/Shell/Géométrie/Content" "$unicode_package/Content" "$unicode_package/Images"
for p in 1 2; do page "$drive/Łukasz/Shell/Géométrie/Content" $p 1 course; done
page "$unicode_package/Content" 1 2 package
printf 'png' >"$unicode_package/Images/graf_ő.png"
printf 'png' >"$unicode_package/Images/日本.png"
printf 'G\xc3\xa9om\xc3\xa9trie\r\n1\r\n2\r\n1\r\n2\r\n' >"$unicode_package/info.txt"
cp "$exe" "$unicode_package/module-installer.exe"
set_shell_path 'C:\Łukasz\Shell\'
rm -f "$work/status"
( status=0; cd "$unicode_package" && "$wine" "$unicode_package/module-installer.exe" >/dev/null 2>&1 || status=$?
  echo "$status" >"$work/status" ) &
expect "exit status with names in any script" "$(wait_status)" "0"
expect "pages of Géométrie" "$(ls "$drive/Łukasz/Shell/Géométrie/Content" | grep -c '\.rtf$')" "3"
[ -f "$drive/Łukasz/Shell/Géométrie/Content/Images/graf_ő.png" ] || fail "graf_ő.png was not copied"
[ -f "$drive/Łukasz/Shell/Géométrie/Content/Images/日本.png" ] || fail "日本.png was not copied"
[ ! -e "$drive/Łukasz/Shell/GÃ©omÃ©trie" ] || fail "a misspelled course was made"

progress 8 "7"
# 7. Shell paths that Windows resolves: "..", forward slashes, and one longer than 260 characters.
for shell_path in 'C:\Other\..\Shell\' 'C:/Shell/'; do
  layout
  mkdir -p "$drive/Other"
  set_shell_path "$shell_path"
  start
  expect "exit status with the shell path $shell_path" "$(wait_status)" "0"
  expect "pages with the shell path $shell_path" "$(ls "$drive/Shell/Algebra/Content" | grep -c '\.rtf$')" "15"
done
deep="Deep/$(printf 'a%.0s' $(seq 90))/$(printf 'b%.0s' $(seq 90))/$(printf 'c%.0s' $(seq 90))/Shell"
layout
mkdir -p "$drive/$deep"
mv "$drive/Shell/Algebra" "$drive/$deep/"
set_shell_path "C:\\${deep//\//\\}\\"
start
expect "exit status with a shell path of ${#deep} characters" "$(wait_status)" "0"
expect "pages beneath a deep shell path" "$(ls "$drive/$deep/Algebra/Content" | grep -c '\.rtf$')" "15"
set_shell

progress 9 "8"
# 8. A hidden page is refused, naming it, before anything changes.
layout
attrib_path='C:\Shell\Algebra\Content\00110003.rtf'
"$wine" attrib +h "$attrib_path" >/dev/null 2>&1 || true
before=$(course)
start
box=$(wait_window "Tesselar") || fail "no message box for a hidden page"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status with a hidden page" "$(wait_status)" "1"
expect "course unchanged with a hidden page" "$(course)" "$before"

progress 10 "8b"
# 8b. A course's Content that is a link (Wine shows a Unix link to a folder as a reparse point,
# as Windows shows a junction) is refused, naming it; the folder it leads to is left as it was.
layout
mkdir -p "$drive/Outside"
mv "$drive/Shell/Algebra/Content" "$drive/Outside/Content"
ln -s "$drive/Outside/Content" "$drive/Shell/Algebra/Content"
outside_before=$(cd "$drive/Outside" && find . -type f | sort | xargs -r md5sum)
rm -f "$drive/link.log"
start /quiet /log 'C:\link.log'
expect "exit status with Content a link" "$(wait_status)" "1"
grep -q 'Could not work in "C:\\Shell\\Algebra\\Content": it is a link' "$drive/link.log" ||
  fail "a Content that is a link is not named: $(tr -d '\r' <"$drive/link.log" | tail -n 2)"
expect "folder behind the link unchanged" "$(cd "$drive/Outside" && find . -type f | sort | xargs -r md5sum)" "$outside_before"
rm -rf "$drive/Shell/Algebra/Content" "$drive/Outside"

progress 11 "8c"
# 8c. A check's verdict is the installation's: a read-only image that the package's would replace
# refuses both, for the same reason, and the course stays as it was.
layout
mkdir -p "$drive/Package/Images" "$drive/Shell/Algebra/Content/Images"
echo new >"$drive/Package/Images/fig.png"
echo old >"$drive/Shell/Algebra/Content/Images/fig.png"
chmod 0444 "$drive/Shell/Algebra/Content/Images/fig.png"  # Wine's read-only attribute
before=$(course)
rm -f "$drive/check.log" "$drive/install.log"
start /quiet /check /log 'C:\check.log'
expect "exit status of a check with a read-only image" "$(wait_status)" "1"
grep -q 'Could not copy to "C:\\Shell\\Algebra\\Content\\Images\\fig.png": the file is read-only' "$drive/check.log" ||
  fail "a check does not refuse a read-only image: $(tr -d '\r' <"$drive/check.log" | tail -n 2)"
start /quiet /log 'C:\install.log'
expect "exit status of an installation with a read-only image" "$(wait_status)" "1"
grep -q 'Could not copy to "C:\\Shell\\Algebra\\Content\\Images\\fig.png": the file is read-only' "$drive/install.log" ||
  fail "an installation does not refuse a read-only image as the check did: $(tr -d '\r' <"$drive/install.log" | tail -n 2)"
expect "course unchanged with a read-only image" "$(course)" "$before"
chmod 0644 "$drive/Shell/Algebra/Content/Images/fig.png"

progress 12 "9"
# 9. A long run (3,000 pages): the window answers the system all along, and a key pressed
# during a run that fails does not close its message unread.
# Under ROOT: a course Algebra of MODULES modules of 100 pages each, and a package of 50 pages of
# the next module, to go after module 2.
course_and_package() {  # ROOT MODULES
  local root=$1 modules=$2 next=$(($2 + 1))
  mkdir -p "$root/Shell/Algebra/Content" "$root/Package/Content"
  for m in $(seq "$modules"); do
    for p in $(seq $(((m - 1) * 100 + 1)) $((m * 100))); do page "$root/Shell/Algebra/Content" "$p" "$m" course; done
  done
  for p in $(seq 50); do page "$root/Package/Content" "$p" "$next" package; done
  printf 'Algebra\r\n1\r\n2\r\n50\r\n%d\r\n' "$next" >"$root/Package/info.txt"
  cp "$exe" "$root/Package/module-installer.exe"
}
large() {  # a course of 3,000 pages and a package of 50
  rm -rf "$drive/Shell" "$drive/Package"
  course_and_package "$drive" 30
}
if [ -n "$probe" ]; then
  large
  cp "$probe" "$drive/window_probe.exe"
  start
  answers=$("$wine" 'C:\window_probe.exe' 30 2>/dev/null | tr -d '\r') || fail "the window did not always answer: $answers"
  echo "responsiveness during a 3,000-page install: $answers"
  expect "exit status of the 3,000-page install" "$(wait_status)" "0"
fi
large
printf 'Algebra\r\n1\r\n2\r\n51\r\n31\r\n' >"$drive/Package/info.txt"  # one page more than there is
start
window=$(wait_window "Velquin Module Installation") || fail "no progress window for the failing run"
xdotool key --window "$window" Return 2>/dev/null || true
box=""
for _ in 1 2 3 4 5 6 7 8; do box=$(wait_window "Tesselar") && break; done
[ -n "$box" ] || fail "no message box after Enter was pressed during the run"
sleep 1
[ -n "$(xdotool search --name '^Tesselar$' 2>/dev/null)" ] || fail "the message box closed by itself"
xdotool key --window "$box" Return 2>/dev/null || true
expect "exit status of the failing run" "$(wait_status)" "1"

progress 13 "10"
# 10. Stopped from outside in the middle of a 3,000-page install: the window closed (WM_CLOSE, as
# taskkill without /F sends it), logoff (WM_QUERYENDSESSION, which waits, then WM_ENDSESSION) and
# Ctrl-C at a command prompt (a quiet run). Each puts every change back before the program ends,
# shows no message box, ends with 1602 and says so in its log.
if [ -n "$stopper" ]; then
  cp "$stopper" "$drive/stop_probe.exe"
  for how in close endsession ctrl-c; do
    large
    before=$(course)
    quiet=()
    [ "$how" = ctrl-c ] && quiet=(/quiet)
    rm -f "$drive/stop.log"
    said=$(cd "$drive/Package" && "$wine" 'C:\stop_probe.exe' "$how" 300 'C:\Shell' 'C:\Package\module-installer.exe' \
      "${quiet[@]}" /log 'C:\stop.log' 2>/dev/null | tr -d '\r')
    echo "stopped by $how: $said"
    status=$(echo "$said" | sed -n 's/^exit status //p')
    [ -z "$(xdotool search --name '^Tesselar$' 2>/dev/null)" ] || fail "$how: a message box was shown"
    last=$(tail -n 1 "$drive/stop.log" 2>/dev/null | tr -d '\r')
    if [ "$status" = 1602 ]; then
      expect "course after $how" "$(course)" "$before"
      case "$last" in
        *" stopped: every change was put back, exit status 1602") ;;
        *) fail "$how: the log ends with: $last" ;;
      esac
      grep -q "^Putting back the changes" "$drive/stop.log" || fail "$how: the log shows no putting back"
    else
      expect "exit status after $how (finished before it)" "$status" "0"
      expect "pages after $how came too late" "$(ls "$drive/Shell/Algebra/Content" | grep -c '\.rtf$')" "3050"
    fi
    [ ! -e "$drive/Shell/.velquin-journal" ] || fail "$how: the journal was left"
    [ "$how" != endsession ] || case "$said" in *"answered FALSE"*) ;; *) fail "logoff did not wait: $said" ;; esac
  done
fi

progress 14 "10a"
# 10a. Output redirected at a command prompt receives the report and the help, and no box waits.
layout
set_shell
rm -f "$drive/report.txt" "$drive/help.txt"
(cd "$drive/Package" && timeout 120 "$wine" cmd /c 'C:\Package\module-installer.exe /check > C:\report.txt' \
  >/dev/null 2>&1) || fail "/check > report.txt did not end"
grep -q "The package can be installed." "$drive/report.txt" 2>/dev/null ||
  fail "/check > report.txt captured: $(cat "$drive/report.txt" 2>/dev/null)"
(cd "$drive/Package" && timeout 120 "$wine" cmd /c 'C:\Package\module-installer.exe /? > C:\help.txt' \
  >/dev/null 2>&1) || fail "/? > help.txt did not end"
grep -q "^Usage: module-installer" "$drive/help.txt" 2>/dev/null || fail "/? > help.txt captured nothing"

progress 15 "10b"
# 10b. Deployment tools' command lines: /quiet with an option it does not know shows no box and
# never waits, its message in the log; /norestart and /log:FILE are understood.
layout
set_shell
for unknown in /S /VERYSILENT /log; do
  rm -f "$drive/deploy.log"
  if [ "$unknown" = /log ]; then start /quiet /log; else start /quiet "$unknown" '/log:C:\deploy.log'; fi
  expect "exit status of /quiet $unknown" "$(wait_status)" "1"
  [ -z "$(xdotool search --name '^Tesselar$' 2>/dev/null)" ] || fail "/quiet $unknown showed a message box"
  [ "$unknown" = /log ] || grep -q "is not one the installer knows" "$drive/deploy.log" ||
    fail "/quiet $unknown: the log lacks the message: $(cat "$drive/deploy.log" 2>/dev/null)"
done
start /quiet /norestart '/log:C:\deploy.log'
expect "exit status of /quiet /norestart /log:FILE" "$(wait_status)" "0"
grep -q "installed, exit status 0" "$drive/deploy.log" || fail "/log:FILE did not log the run"

progress 16 "11"
# 11. A module's life, unattended: installed, installed again (skipped), changed (refused, then
# replaced), removed (the course's pages as they were), removed again (refused), and listed.
layout
set_shell
original=$(cd "$drive/Shell/Algebra/Content" && md5sum ./*.rtf ./*.txt)
life() {  # expected-status what [options...]
  local want=$1 what=$2
  shift 2
  rm -f "$drive/life.log"
  start /quiet /log 'C:\life.log' "$@"
  expect "exit status: $what" "$(wait_status)" "$want"
  [ -z "$(xdotool search --name '^Tesselar$' 2>/dev/null)" ] || fail "$what: a message box was shown"
}
life 0 "installed"
life 0 "installed again"
grep -q "holds module 4 already, as the package has it" "$drive/life.log" || fail "the second install did not say it skipped"
printf '{\\rtf1 a better page 2}' >"$drive/Package/Content/00020004.rtf"
page "$drive/Package/Content" 4 4 package
printf 'Algebra\r\n1\r\n2\r\n4\r\n4\r\n' >"$drive/Package/info.txt"
life 1 "a changed module"
grep -q "start the installer with /replace" "$drive/life.log" || fail "the refusal did not name /replace, as Windows spells it"
life 0 "replaced" /replace
expect "pages after /replace" "$(ls "$drive/Shell/Algebra/Content" | grep -c '\.rtf$')" "16"
expect "page 11 after /replace" "$(cat "$drive/Shell/Algebra/Content/00110004.rtf")" '{\rtf1 a better page 2}'
life 0 "listed" /list
grep -q "  module 4: pages 10-13 (4 pages)" "$drive/life.log" || fail "the listing lacks module 4: $(cat "$drive/life.log")"
life 0 "removed" /remove Algebra 4
expect "pages after /remove" "$(cd "$drive/Shell/Algebra/Content" && md5sum ./*.rtf ./*.txt)" "$original"
life 1 "removed again" /remove Algebra 4
grep -q "holds no page of module 4" "$drive/life.log" || fail "the second removal did not say why"

progress 17 "12"
# 12. Two users (two Wine prefixes) whose shells share one folder: their installers take turns,
# and the course is installed whole, once per installer that was not told to wait.
shared="$work/shared"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
course_and_package "$shared" 20
second="$work/prefix2"
WINEPREFIX="$second" "$wine" wineboot -i >/dev/null 2>&1
for prefix in "$WINEPREFIX" "$second"; do
  WINEPREFIX="$prefix" "$wine" reg add "$shell_key" /v path /t REG_SZ /d "$(winpath "$shared/Shell")\\" /f >/dev/null 2>&1
done
run_as() {  # prefix tag
  rm -f "$work/status-$2"
  (
    status=0
    cd "$shared/Package" && WINEPREFIX="$1" "$wine" "$(winpath "$shared/Package")\\module-installer.exe" \
      /log "$(winpath "$work/run-$2.log")" >/dev/null 2>&1 || status=$?
    echo "$status" >"$work/status-$2"
  ) &
}
run_as "$WINEPREFIX" a
run_as "$second" b
for _ in $(seq 600); do
  [ -s "$work/status-a" ] && [ -s "$work/status-b" ] && break
  # The one told to wait says so in a message box.
  for box in $(xdotool search --name "^Tesselar$" 2>/dev/null); do xdotool key --window "$box" Return 2>/dev/null || true; done
  sleep 0.2
done
installed=0
for tag in a b; do
  status=$(cat "$work/status-$tag" 2>/dev/null || echo "still running")
  case "$status" in
    0) installed=$((installed + 1)) ;;
    82) ;;  # told to wait: 1618, another installation is in progress (Unix keeps its low 8 bits)
    1)
      # After the other user's: the module is in the course, but this user's own registry has
      # no TotalMods for it, so it is not "already installed" for this user.
      grep -q "holds module 21 already, as pages 201-250, but its TotalMods is not set" "$work/run-$tag.log" ||
        fail "installer $tag of two users ended with 1: $(tr -d '\r' <"$work/run-$tag.log" | tail -n 3)" ;;
    *) fail "installer $tag of two users ended with $status" ;;
  esac
done
[ "$installed" -ge 1 ] || fail "neither of two users installed"
# The second to finish finds the module installed already: it is in the course once.
expect "pages after two users' installers" "$(ls "$shared/Shell/Algebra/Content" | grep -c '\.rtf$')" "2050"
expect "page numbers held twice" "$(ls "$shared/Shell/Algebra/Content" | grep '\.rtf$' | cut -c1-4 | sort | uniq -d | wc -l)" "0"
echo "two users on one shell folder: $installed of 2 ended with 0 (the second finding the module installed, or told to wait)"

echo "screenshots: $shots/windows-missing-shell.png $shots/windows-refusal.png $shots/windows-check.png"
[ "$failures" -eq 0 ]
