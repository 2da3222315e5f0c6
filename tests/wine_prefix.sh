# Shared by the tests that run the Windows program under Wine, each in prefixes of its own below
# $work ("$work/prefix", or several "$work/prefix*"). Sourced.

# Skips the test (exit status 77) unless every tool named is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# Each prefix has its own wineserver, which writes its registry out as it stops: every one is
# stopped, and waited for, before their folders go.
stop_wineservers() {
  local prefix
  for prefix in "$work"/prefix*; do
    [ -d "$prefix" ] || continue
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
  done
}

# Removes $work, once more a moment later where a program was still letting go of a file in it.
remove_work() { rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; } || true; }
