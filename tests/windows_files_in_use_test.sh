#!/usr/bin/env bash
# Files that another program holds open, under Wine: a page of the course held open for good by
# a small Win32 program (hold_file.exe, sharing nothing) ends the run with exit status 1 (never
# 1618, another installation's), the file named and the course as it was; a page held only for
# a moment from just before the changes is waited out, and the module installed.
#
#   windows_files_in_use_test.sh INSTALLER_EXE HOLD_FILE_EXE
set -euo pipefail
exe=$(readlink -f "$1")
holder=$(readlink -f "$2")
wine=/usr/lib/wine/wine64
source "$(dirname "$0")/wine_prefix.sh"
require_tools "$wine"

work=$(mktemp -d)
cleanup() {
  stop_wineservers
  remove_work
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # what got wanted
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: got \"$2\", wanted \"$3\""; fi
}
contains() {  # what text part
  if grep -qF -- "$3" <<<"$2"; then echo "ok: $1"; else fail "$1: \"$3\" not in: $2"; fi
}

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
"$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1
cp "$holder" "$drive/hold_file.exe"

source "$(dirname "$0")/page_files.sh"
source "$(dirname "$0")/worked_example.sh"
layout() {  # the worked example (module 4 goes after module 2, module 3's 10-12 move up), no release, no log
  rm -rf "$drive/release" "$drive/log.txt"
  worked_example "$drive" "$exe"
}
course() { (cd "$drive/Shell" && find . -type f ! -path './.velquin-*' | sort | xargs -r md5sum); }
hold() {  # how file release [delay]: the holder started, and waited for until it holds the file
  rm -f "$work/hold.out"
  "$wine" 'C:\hold_file.exe' "$@" >"$work/hold.out" 2>/dev/null &
  holder_pid=$!
  for _ in $(seq 600); do grep -q held "$work/hold.out" 2>/dev/null && return; sleep 0.05; done
  fail "the holder did not hold $2: $(cat "$work/hold.out" 2>/dev/null)"
}
install() {  # the installer, quiet, its record in C:\log.txt; prints its exit status
  local status=0
  (cd "$drive/Package" && "$wine" 'C:\Package\module-installer.exe' /quiet /log 'C:\log.txt' >/dev/null 2>&1) || status=$?
  echo "$status"
}
held_page='C:\Shell\Algebra\Content\00100003.rtf'

echo "case 1: a page held open for good"
layout
before=$(course)
hold forever "$held_page" 'C:\release'
started=$(date +%s%N)
status=$(install)
took=$(( ($(date +%s%N) - started) / 1000000 ))
: >"$drive/release"
wait "$holder_pid" || true
expect "exit status of a run that meets a page held for good" "$status" "1"
[ "$status" != 82 ] || fail "a page held open ended the run as another installation (1618, which a shell reads as 82)"
log=$(tr -d '\r' <"$drive/log.txt" 2>/dev/null || true)
contains "the message names the page" "$log" '00100003.rtf'
contains "the message says another program has it open" "$log" 'another program has it open'
contains "the message says what to do" "$log" 'Close the shell, and any other program that may have that file open, then start the installer again.'
contains "the message says everything was put back" "$log" 'every change was put back'
expect "the course as it was" "$(course)" "$before"
[ ! -e "$drive/Shell/.velquin-journal/journal" ] || fail "the journal was left"
# The hold was waited on for about two seconds before it counted.
[ "$took" -ge 1900 ] || fail "the run gave up after $took ms, before the hold had been waited on"
echo "  (the run took $took ms; the message: $(grep -F 'another program' <<<"$log" | head -1))"

echo "case 1b: the check names a page held open, before anything changes"
layout
before=$(course)
hold forever "$held_page" 'C:\release'
status=0
report=$(cd "$drive/Package" && "$wine" 'C:\Package\module-installer.exe' /check /quiet 2>/dev/null | tr -d '\r') || status=$?
: >"$drive/release"
wait "$holder_pid" || true
expect "exit status of a check that meets a page held open" "$status" "1"
contains "the check names the page and says another program has it open" "$report" \
  'Could not rename the file "C:\Shell\Algebra\Content\00100003.rtf": another program has it open'
contains "the check says what to do" "$report" 'then start the installer again.'
expect "the course as it was" "$(course)" "$before"

echo "case 2: a page held for a moment from just before the changes"
layout
hold moment "$held_page" 'C:\Shell\.velquin-journal\journal' 300
status=$(install)
holder_status=0
wait "$holder_pid" || holder_status=$?
expect "the holder let go once the changes had begun" "$holder_status $(tail -1 "$work/hold.out" | tr -d '\r')" "0 released"
expect "exit status of a run that waited a hold out" "$status" "0"
content="$drive/Shell/Algebra/Content"
expect "page 10 is the new module's first" "$(cat "$content/00100004.rtf" 2>/dev/null)" '{\rtf1 page 1 of module 4 (package)}'
expect "page 13 is the page that was held" "$(cat "$content/00130003.rtf" 2>/dev/null)" '{\rtf1 page 10 of module 3 (course)}'
expect "pages in the course" "$(ls "$content" | grep -c '\.rtf$')" "15"
expect "the held page's old name is the new module's" "$(ls "$content" | grep -c '^00100003')" "0"

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
