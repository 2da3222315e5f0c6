#!/usr/bin/env bash
# The Windows program under Wine, where its folders are: started from a network folder
# (\\fileserver\packages\Algebra 4, which Wine serves from $WINEPREFIX/dosdevices/unc), and a
# check by a user who may not write the course's folders (Wine run as an unprivileged Unix user,
# whose rights are the Unix permissions), which must refuse as the installation would.
#
#   windows_folders_test.sh INSTALLER_EXE
set -euo pipefail
exe=$(readlink -f "$1")
wine=/usr/lib/wine/wine64
command -v "$wine" >/dev/null || { echo "skipped: $wine is not installed"; exit 77; }

work=$(mktemp -d)
prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
  done
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; } || true
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/page_files.sh"
layout() {  # drive_c package_folder: the worked example's course and package
  local drive=$1 package=$2
  rm -rf "$drive/Shell" "$package"
  mkdir -p "$drive/Shell/Algebra/Content" "$package/Content"
  for p in 1 2 3 4; do page "$drive/Shell/Algebra/Content" $p 1 course; done
  for p in 5 6 7; do page "$drive/Shell/Algebra/Content" $p 2 course; done
  for p in 1 2; do page "$package/Content" $p 4 package; done
  printf 'Algebra\r\n1\r\n2\r\n2\r\n4\r\n' >"$package/info.txt"
  cp "$exe" "$package/module-installer.exe"
}
course() { (cd "$1/Shell" && find . -type f ! -name '.velquin-*' | sort | xargs -r md5sum); }

echo "case 1 (of 3): started from a network folder"
export WINEPREFIX="$work/prefix" HOME="$work"
prefixes+=("$WINEPREFIX")
"$wine" wineboot -i >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
"$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1
# \\fileserver\packages is the folder "server" here, as Wine maps network shares.
mkdir -p "$WINEPREFIX/dosdevices/unc/fileserver" "$work/server"
ln -sfn "$work/server" "$WINEPREFIX/dosdevices/unc/fileserver/packages"
layout "$drive" "$work/server/Algebra 4"
status=0
out=$(cd "$drive" && "$wine" '\\fileserver\packages\Algebra 4\module-installer.exe' /quiet /log 'C:\run.log' 2>&1) || status=$?
[ "$status" = 0 ] || fail "from a network folder: exit status $status, not 0: $out $(cat "$drive/run.log" 2>/dev/null)"
ls "$drive/Shell/Algebra/Content" | grep -q '^00080004\.rtf$' ||
  fail "from a network folder: the module is not in the course: $(ls "$drive/Shell/Algebra/Content")"
grep -q 'fileserver\\packages\\Algebra 4' "$drive/run.log" ||
  fail "from a network folder: the log does not name the package's folder: $(head -3 "$drive/run.log")"
if grep -q 'UNC\\fileserver' "$drive/run.log"; then fail "from a network folder: Wine's UNC\\ form was taken for a folder"; fi

echo "case 2 (of 3): a check by a user who may not write the course"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "case 2 skipped: it needs root, to start Wine as another user"
else
  chmod 755 "$work"  # for the user to reach their home in it
  user_home="$work/user"
  mkdir -p "$user_home" && chown 4321:4321 "$user_home"
  as_user() { setpriv --reuid=4321 --regid=4321 --clear-groups env HOME="$user_home" WINEPREFIX="$user_home/prefix" "$@"; }
  prefixes+=("$user_home/prefix")
  as_user "$wine" wineboot -i >/dev/null 2>&1
  as_user "$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d 'C:\Shell\' /f >/dev/null 2>&1
  udrive="$user_home/prefix/drive_c"
  # Each folder the installation writes, in turn, is root's and not the user's to write.
  for locked in Algebra Algebra/Content; do
    layout "$udrive" "$udrive/Package"
    chown -R 4321:4321 "$udrive/Shell" "$udrive/Package"
    chown root:root "$udrive/Shell/$locked" && chmod 755 "$udrive/Shell/$locked"
    before=$(course "$udrive")
    for option in /check ""; do
      status=0
      out=$(cd "$udrive/Package" && as_user "$wine" 'C:\Package\module-installer.exe' /quiet $option /log 'C:\check.log' 2>&1) || status=$?
      [ "$status" = 1 ] || fail "$locked not writable, ${option:-install}: exit status $status, not 1"
      grep -q 'may not\|Access' "$udrive/check.log" ||
        fail "$locked not writable, ${option:-install}: no refusal in the log: $(tail -5 "$udrive/check.log")"
      if grep -q 'The package can be installed' "$udrive/check.log"; then
        fail "$locked not writable, ${option:-install}: the check says the package can be installed"
      fi
      rm -f "$udrive/check.log"
    done
    [ "$(course "$udrive")" = "$before" ] || fail "$locked not writable: the course changed"
  done
fi

echo "case 3 (of 3): the shell's folder pasted into the registry with its quotation marks"
export WINEPREFIX="$work/prefix" HOME="$work"
layout "$drive" "$drive/Package"
for value in '"C:\Shell\"' 'C:\Shell\ '; do
  "$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d "$value" /f >/dev/null 2>&1
  before=$(course "$drive")
  status=0
  (cd "$drive/Package" && "$wine" 'C:\Package\module-installer.exe' /quiet /log 'C:\path.log' >/dev/null 2>&1) || status=$?
  [ "$status" = 1 ] || fail "registry path [$value]: exit status $status, not 1"
  grep -q 'the registry value "path" under HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package' "$drive/path.log" ||
    fail "registry path [$value]: the registry value is not named: $(tail -2 "$drive/path.log")"
  grep -q 'ending in a backslash: C:\\Shell\\;' "$drive/path.log" ||
    fail "registry path [$value]: the folder to put there is not said: $(tail -2 "$drive/path.log")"
  [ "$(course "$drive")" = "$before" ] || fail "registry path [$value]: the course changed"
  [ ! -e "$drive/Shell/ Algebra" ] || fail "registry path [$value]: a course folder \" Algebra\" was made"
  rm -f "$drive/path.log"
done

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
