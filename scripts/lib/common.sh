# Shared by the scripts: installing the Debian packages they need, and building.

# Installs the packages that are not installed yet: `apt-get update` once, then
# `apt-get install -y`. Nothing is done when all are present.
need_packages() {
  local missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  if [ -z "${MI_APT_UPDATED:-}" ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq >&2
    export MI_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Configures and builds the native program and its tests into $1 with build type $2.
build_native() {
  local dir=$1 type=${2:-RelWithDebInfo}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
