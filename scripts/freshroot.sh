#!/usr/bin/env bash
# Builds and tests the checked-out commit in a fresh minimal Debian 12 root, so
# that a missing install step cannot hide behind packages already on this
# machine: there ./run --screenshot and ./test, then the Debian package the
# tests made is installed with apt and the installed program run. The package
# is also installed alone into a second bare root, where only its declared
# dependencies come with it. The roots are unmounted and removed at the end,
# also when a step fails.
# Needs root and the Debian mirror; VINDRA_DEBIAN_MIRROR picks another mirror,
# VINDRA_DEBIAN_SECURITY_MIRROR another for the security fixes.
set -euo pipefail
VINDRA_ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "freshroot.sh needs root: it makes a root with debootstrap and mounts into it"
  exit 1
fi
. "$VINDRA_ROOT/scripts/deps.sh"
vindra_install_deps debootstrap
commit=$(git -C "$VINDRA_ROOT" rev-parse --verify "HEAD^{commit}")
[ -z "$(git -C "$VINDRA_ROOT" status --porcelain --untracked-files=no)" ] \
  || echo "freshroot: uncommitted changes are not tested, only commit $commit"

log=$(mktemp "${TMPDIR:-/var/tmp}/vindra-freshroot-log.XXXXXX")
roots=()
mounts=()
cleanup() {
  local status=$? i r
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" || true
  done
  for r in "${roots[@]}"; do
    # Never delete through a mount that is still there: it would reach the host's own files.
    if findmnt -rn -o TARGET | grep -q "^$r/"; then
      echo "freshroot: $r still has mounts; left in place"
    else
      rm -rf --one-file-system "$r"
    fi
  done
  rm -f "$log"
  exit $status
}
trap cleanup EXIT
# A stopped run cleans up too.
trap "exit 130" INT TERM HUP

phase() {
  echo "freshroot: $1 ($SECONDS s so far)"
}

# make_root VARIABLE [DEBOOTSTRAP OPTION...]: a minimal bookworm root with
# proc, sys and dev mounted, its folder left in VARIABLE.
make_root() {
  local -n made=$1; shift
  made=$(mktemp -d "${TMPDIR:-/var/tmp}/vindra-freshroot.XXXXXX")
  roots+=("$made")
  # A root folder as a system's: apt's own user reaches its lists through it.
  chmod 755 "$made"
  # shellcheck disable=SC2086  # the mirror is one word or none
  debootstrap --variant=minbase "$@" bookworm "$made" ${VINDRA_DEBIAN_MIRROR:-} >"$log" 2>&1 \
    || { tail -50 "$log"; exit 1; }
  cp /etc/resolv.conf "$made/etc/resolv.conf"
  # A Debian 12 system as installed takes its updates and security fixes too;
  # both come from the mirror debootstrap used, laid out as Debian's own.
  local mirror
  mirror=$(awk '$1 == "deb" { print $2; exit }' "$made/etc/apt/sources.list")
  cat >"$made/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${VINDRA_DEBIAN_SECURITY_MIRROR:-${mirror%/}-security} bookworm-security main
SOURCES
  mount -t proc proc "$made/proc"; mounts+=("$made/proc")
  mount -t sysfs sys "$made/sys"; mounts+=("$made/sys")
  mount --rbind /dev "$made/dev"; mount --make-rslave "$made/dev"; mounts+=("$made/dev")
}

# in_root ROOT SCRIPT: runs the script there as root, with a clean environment.
in_root() {
  chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    QT_QPA_PLATFORM=offscreen DEBIAN_FRONTEND=noninteractive CI="${CI:-}" bash -euo pipefail -c "$2"
}

# What the installed program must do: start, draw its window, and compute with
# its module, found where the package put it.
installed_checks='cd /tmp
  test "$(command -v vindra)" = /usr/bin/vindra
  vindra --screenshot /tmp/installed.png
  test -s /tmp/installed.png
  value=$(vindra formula "UPPER[{ŠIRINA}*3]+{KOLICINA}" --width 150 --quantity 2)
  test "$value" = 7 || { echo "installed vindra formula gave: $value"; exit 1; }'

phase "debootstrap bookworm (minbase, git)"
make_root build_root --include=git
# The commit travels as a bundle, cloned by the root's own git into a folder
# that every user reaches: some tests run the program as another user.
git -C "$VINDRA_ROOT" bundle create "$build_root/usr/src/vindra.bundle" HEAD >"$log" 2>&1 || { cat "$log"; exit 1; }

phase "clone and ./run --screenshot"
in_root "$build_root" "git clone -q /usr/src/vindra.bundle /usr/src/vindra && cd /usr/src/vindra
  git -c advice.detachedHead=false checkout -q --detach $commit
  ./run --screenshot /tmp/run.png --size 1024x700
  test -s /tmp/run.png"

phase "./test"
in_root "$build_root" "cd /usr/src/vindra && ./test"

phase "the package installed with apt"
in_root "$build_root" "apt-get install -y -qq --no-install-recommends /usr/src/vindra/build/vindra_*.deb >/dev/null
  $installed_checks"

phase "the package alone in a bare root"
make_root bare_root
cp "$build_root"/usr/src/vindra/build/vindra_*.deb "$bare_root/tmp/"
in_root "$bare_root" "apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/vindra_*.deb >/dev/null
  $installed_checks"

phase "done"
