#!/usr/bin/env bash
# Times the Windows program under Wine against its floor (floor_windows.exe, built by the same
# compiler: one MoveFileExW per moved page, one CopyFileW per new one) on the same course, in
# pairs run back to back, the order changing from pair to pair; prints the medians of wall time
# and the ratio. Both are started the same way, through wine64, with the prefix's wineserver
# already running. Under Wine the second run of a pair is much slower than the first, whichever
# it is (by 30-40 % here): the ratio is the geometric mean of the median ratio of the pairs with
# the installer first and that of the pairs with the floor first, in which that cancels out.
#
#   windows_bench.sh INSTALLER_EXE FLOOR_EXE LAYOUT_BENCH PAGES RUNS WORK_FOLDER
#
# LAYOUT_BENCH is the Linux installer_bench, which lays the course and package out.
set -euo pipefail
exe=$(readlink -f "$1"); floor=$(readlink -f "$2"); layout_bench=$(readlink -f "$3")
pages=$4 runs=$5
work=$(mkdir -p "$6" && readlink -f "$6")
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -p || true  # kept running, so that no run pays for starting it
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; /usr/lib/wine/wineserver -w 2>/dev/null || true' EXIT

per_module=50 new_pages=100
after=$((2 * per_module))  # the package's record puts the new module after module 2
winpath() { printf 'Z:%s' "${1//\//\\}"; }
now() { date +%s%N; }

lay_out() {  # folder
  "$layout_bench" "$exe" "$pages" 0 "$1" >/dev/null
  rm -f "$1/Package/module-installer"
  cp "$exe" "$1/Package/module-installer.exe"
  sync
}
time_installer() {
  "$wine" reg add 'HKCU\Software\Velquin\Velquin_Package' /v path /t REG_SZ /d "$(winpath "$work/installer/Shell")\\" /f >/dev/null 2>&1
  local start status=0
  start=$(now)
  (cd "$work/installer/Package" && "$wine" module-installer.exe /quiet >/dev/null 2>&1) || status=$?
  [ "$status" = 0 ] || { echo "the installer failed with exit status $status" >&2; exit 1; }
  echo $(( ($(now) - start) / 1000 ))
}
time_floor() {
  local start
  start=$(now)
  "$wine" "$floor" "$(winpath "$work/floor/Shell/Course/Content")" "$(winpath "$work/floor/Package/Content")" \
    "$pages" "$per_module" "$after" "$new_pages" >/dev/null 2>&1
  echo $(( ($(now) - start) / 1000 ))
}
fingerprint() { (cd "$1/Shell/Course/Content" && find . -type f -name '[0-9]*' | sort | xargs md5sum); }

mine=() floors=() ratios_first=() ratios_second=()
for run in $(seq "$runs"); do
  lay_out "$work/installer"
  lay_out "$work/floor"
  if (( run % 2 )); then a=$(time_installer); sync; b=$(time_floor); else b=$(time_floor); sync; a=$(time_installer); fi
  if [ "$(fingerprint "$work/installer")" != "$(fingerprint "$work/floor")" ]; then
    echo "the installer and the floor left different courses" >&2; exit 1
  fi
  echo "run $run: installer $a us, floor $b us" >&2
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')
  mine+=("$a") floors+=("$b")
  if (( run % 2 )); then ratios_first+=("$ratio"); else ratios_second+=("$ratio"); fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first=$(median "${ratios_first[@]}")
second=$(median "${ratios_second[@]:-$first}")
printf 'Windows under Wine: pages %d  runs %d  installer %.1f ms  floor %.1f ms  installer first %.2f  floor first %.2f  ratio %.2f\n' \
  "$pages" "$runs" "$(awk -v v="$(median "${mine[@]}")" 'BEGIN { print v / 1000 }')" \
  "$(awk -v v="$(median "${floors[@]}")" 'BEGIN { print v / 1000 }')" "$first" "$second" \
  "$(awk -v a="$first" -v b="$second" 'BEGIN { print sqrt(a * b) }')"
rm -rf "$work/installer" "$work/floor"
