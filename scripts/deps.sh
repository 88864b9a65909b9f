# Sourced by ./run and ./test: installs the Debian packages the build, the tests
# and the application need when they are missing.
VINDRA_PACKAGES="cmake make g++ pkg-config qt6-base-dev qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite libqt6sql6-mysql libgl-dev
  libmuparser-dev libsqlite3-dev libmariadb-dev libsodium-dev qtkeychain-qt6-dev libbenchmark-dev mariadb-server poppler-utils
  clang libclang-rt-14-dev libqrencode-dev zbar-tools qt6-svg-dev"

vindra_install_deps() {
  local missing=()
  for p in $VINDRA_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

vindra_build() {
  local dir=$1; shift
  cmake -S "$VINDRA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
