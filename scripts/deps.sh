# Sourced by ./run and ./test: installs the Debian packages they need when they
# are missing.
# What building and running the application needs (./run).
VINDRA_PACKAGES="cmake make g++ pkg-config qt6-base-dev qt6-tools-dev qt6-documentation-tools qt6-svg-dev
  libqt6sql6-sqlite libqt6sql6-mysql libgl-dev libmuparser-dev libsqlite3-dev libmariadb-dev libsodium-dev
  qtkeychain-qt6-dev libqrencode-dev fonts-dejavu-core"
# What the tests, the benchmarks, the fuzz targets and the package add (./test):
# the test server, clang, the benchmark library, the readers of PDFs and codes,
# and the tools that make and check the Debian package and its desktop files.
VINDRA_TEST_PACKAGES="mariadb-server clang libclang-rt-14-dev libbenchmark-dev poppler-utils zbar-tools
  dpkg-dev file appstream desktop-file-utils groff-base"
# What ./test --cluster adds: the Galera replication library, rsync for a
# joining server's state transfer and ss to find free ports.
VINDRA_CLUSTER_PACKAGES="galera-4 rsync iproute2"

# vindra_install_deps PACKAGE...: installs those of the packages that are missing.
vindra_install_deps() {
  local missing=()
  for p in "$@"; do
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

# The package's layout is the real one: installed under /usr, the libraries in
# the architecture's folder.
vindra_build() {
  local dir=$1; shift
  cmake -S "$VINDRA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
