#!/usr/bin/env bash
# The Windows program under Wine as a school's deployment runs it: one installer in a tools folder
# serving a share of packages (/package), the log's first line naming who ran it where and how,
# another installation's lock waited out (/wait) by a second program holding it, and a user whose
# registry lacks the module registered, asked about with /status (and /json), and taken out again.
#
#   windows_deploy_test.sh INSTALLER_EXE HOLD_FILE_EXE
set -euo pipefail
exe=$(readlink -f "$1")
holder=$(readlink -f "$2")
wine=/usr/lib/wine/wine64
source "$(dirname "$0")/wine_prefix.sh"
require_tools "$wine"

work=$(mktemp -d)
cleanup() {
  [ -n "${holder_pid:-}" ] && kill "$holder_pid" 2>/dev/null || true
  stop_wineservers
  remove_work
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$work/prefix" HOME="$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/page_files.sh"
drive="$WINEPREFIX/drive_c"
layout() {  # the worked example's course, its package in C:\Packages\Algebra, the installer in C:\Tools
  rm -rf "$drive/Shell" "$drive/Packages"
  mkdir -p "$drive/Shell/Algebra/Content" "$drive/Packages/Algebra/Content" "$drive/Tools"
  for p in 1 2 3 4; do page "$drive/Shell/Algebra/Content" $p 1 course; done
  for p in 5 6 7; do page "$drive/Shell/Algebra/Content" $p 2 course; done
  for p in 1 2; do page "$drive/Packages/Algebra/Content" $p 4 package; done
  printf 'Algebra\r\n1\r\n2\r\n2\r\n4\r\n' >"$drive/Packages/Algebra/info.txt"
  cp "$exe" "$drive/Tools/module-installer.exe"
}
installed() { ls "$drive/Shell/Algebra/Content" | grep -q '^00080004\.rtf$'; }
run() {  # args...: the installer in C:\Tools, started there; prints its exit status
  local status=0
  (cd "$drive/Tools" && "$wine" 'C:\Tools\module-installer.exe' "$@" >/dev/null 2>&1) || status=$?
  echo "$status"
}

"$wine" wineboot -i >/dev/null 2>&1
cp "$holder" "$drive/hold_file.exe"
"$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1

echo "case 1 (of 3): /package C:\\Packages\\Algebra from a tools folder"
layout
status=$(run /quiet /package 'C:\Packages\Algebra' /log 'C:\package.log')
[ "$status" = 0 ] || fail "/package: exit status $status, not 0: $(tr -d '\r' <"$drive/package.log" 2>/dev/null | tail -3)"
installed || fail "/package: the module is not in the course: $(ls "$drive/Shell/Algebra/Content")"
first=$(head -1 "$drive/package.log" | tr -d '\r')
case "$first" in
  *" installing the package in C:\\Packages\\Algebra, user "*", machine "*", command line: /quiet /package C:\\Packages\\Algebra /log C:\\package.log") ;;
  *) fail "/package: the log's first line does not name the package, the user, the machine and the command line: $first" ;;
esac
history=$(find "$drive/users" -path '*AppData/Local/Velquin/history.log' | head -1)
[ -n "$history" ] && grep -q $'\tC:\\\\Packages\\\\Algebra\tAlgebra\tmodule 4\t' "$history" ||
  fail "/package: the history does not name the package folder: $(cat "$history" 2>/dev/null)"
status=$(run /quiet /package 'C:\Packages\Missing')
[ "$status" = 1 ] || fail "/package of a folder that is not there: exit status $status, not 1"

echo "case 2 (of 3): /wait waits out another installation's lock"
lock=$(find "$drive/users" -path '*AppData/Local/Velquin/lock' | head -1)
[ -n "$lock" ] || fail "no lock file in the user's state folder"
lock_win="C:${lock#"$drive"}"
lock_win=${lock_win//\//\\}
hold() {  # the lock held by another program until C:\release exists
  rm -f "$drive/release" "$work/hold.out"
  "$wine" 'C:\hold_file.exe' forever "$lock_win" 'C:\release' >"$work/hold.out" 2>/dev/null &
  holder_pid=$!
  for _ in $(seq 600); do grep -q held "$work/hold.out" 2>/dev/null && return; sleep 0.05; done
  fail "the holder did not hold the lock: $(cat "$work/hold.out" 2>/dev/null)"
}
let_go() { touch "$drive/release"; wait "$holder_pid" 2>/dev/null || true; holder_pid=; }
layout
hold
status=$(run /quiet /package 'C:\Packages\Algebra')
[ "$status" = 82 ] || fail "held, without /wait: exit status $status, not 1618 (82 to a shell)"
installed && fail "held, without /wait: the module was installed"
(run /quiet /wait:30 /package 'C:\Packages\Algebra' /log 'C:\wait.log' >"$work/wait.status") &
waiter=$!
sleep 2
[ -s "$work/wait.status" ] && fail "/wait:30 ended while the lock was held: $(cat "$work/wait.status")"
let_go
wait "$waiter" || true
status=$(cat "$work/wait.status")
[ "$status" = 0 ] || fail "/wait:30: exit status $status, not 0: $(tr -d '\r' <"$drive/wait.log" | tail -3)"
installed || fail "/wait:30: the module is not in the course"
grep -q 'Another installation of course modules is in progress.*Waiting for it to finish, up to 30 seconds\.' "$drive/wait.log" ||
  fail "/wait:30: the log does not say it waited: $(tr -d '\r' <"$drive/wait.log" | head -3)"
layout
hold
status=$(run /quiet /wait:1 /package 'C:\Packages\Algebra')
[ "$status" = 82 ] || fail "held longer than /wait:1: exit status $status, not 1618 (82 to a shell)"
installed && fail "held longer than /wait:1: the module was installed"
let_go

echo "case 3 (of 3): another user's course registered for this one, /status and /json, /remove beside the package"
report() {  # args...: the installer's report on standard output, exit status in $work/report.status
  local status=0
  (cd "$drive/Tools" && "$wine" 'C:\Tools\module-installer.exe' "$@" 2>/dev/null | tr -d '\r') || status=$?
  echo "$status" >"$work/report.status"
}
total_mods() {
  "$wine" reg query 'HKCU\Software\Velquin\Velquin_Package\Algebra' /v TotalMods 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ[[:space:]]*//p'
}
layout
status=$(run /quiet /package 'C:\Packages\Algebra')
[ "$status" = 0 ] || fail "the first installation: exit status $status, not 0"
# As on a classroom PC: the course holds the module, this user's registry does not.
"$wine" reg delete 'HKCU\Software\Velquin\Velquin_Package\Algebra' /v TotalMods /f >/dev/null 2>&1
said=$(report /status /package 'C:\Packages\Algebra')
[ "$(cat "$work/report.status")" = 1 ] || fail "/status before registering: exit status $(cat "$work/report.status"), not 1"
echo "$said" | grep -q 'module 4: in the course, as the package has it (course pages 8-9), but not registered for this user' ||
  fail "/status before registering: $said"
json=$(report /status /json /package 'C:\Packages\Algebra')
echo "$json" | grep -q '^{"command":"status","package":"C:\\\\Packages\\\\Algebra","exit_status":1,' ||
  fail "/status /json: $json"
echo "$json" | grep -q '"state":"not registered","pages":\[8,9\],"total_mods":{"now":null,"after":"4"}' ||
  fail "/status /json: the record: $json"
before=$(ls -l --time-style=full-iso "$drive/Shell/Algebra/Content")
status=$(run /quiet /package 'C:\Packages\Algebra' /log 'C:\register.log')
[ "$status" = 0 ] || fail "registering: exit status $status, not 0: $(tr -d '\r' <"$drive/register.log" | tail -3)"
[ "$(total_mods)" = 4 ] || fail "registering: TotalMods is \"$(total_mods)\", not \"4\""
grep -q 'registered for this user: TotalMods "4"' "$drive/register.log" || fail "registering: not said: $(tr -d '\r' <"$drive/register.log")"
[ "$(ls -l --time-style=full-iso "$drive/Shell/Algebra/Content")" = "$before" ] || fail "registering changed the course's files"
said=$(report /status /package 'C:\Packages\Algebra')
[ "$(cat "$work/report.status")" = 0 ] || fail "/status after registering: exit status $(cat "$work/report.status"), not 0: $said"
status=$(run /quiet /remove /package 'C:\Packages\Algebra')
[ "$status" = 0 ] || fail "/remove beside the package: exit status $status, not 0"
installed && fail "/remove beside the package: the module is still in the course"
[ "$(total_mods)" = 3 ] || fail "/remove beside the package: TotalMods is \"$(total_mods)\", not \"3\""
status=$(run /quiet /list /replace)
[ "$status" = 1 ] || fail "/list /replace: exit status $status, not 1 (a modifier that means nothing for the command)"

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
