#!/usr/bin/env bash
# Builds and tests the checked-out commit in a fresh minimal Debian 12 root, so
# that a missing install step cannot hide behind packages already on this
# machine: there ./run --screenshot and ./test, then the Debian package the
# tests made is installed with apt and the installed program run. The root is
# unmounted and removed at the end, also when a step fails.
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

root=$(mktemp -d "${TMPDIR:-/var/tmp}/vindra-freshroot.XXXXXX")
# A root folder as a system's: apt's own user reaches its lists through it.
chmod 755 "$root"
log=$(mktemp "${TMPDIR:-/var/tmp}/vindra-freshroot-log.XXXXXX")
mounts=()
cleanup() {
  local status=$? m i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=${mounts[i]}
    umount -R "$m" 2>/dev/null || umount -R -l "$m" || true
  done
  # Never delete through a mount that is still there: it would reach the host's own files.
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "freshroot: $root still has mounts; left in place"
  else
    rm -rf --one-file-system "$root"
  fi
  rm -f "$log"
  exit $status
}
trap cleanup EXIT
# A stopped run cleans up too.
trap "exit 130" INT TERM HUP

phase_start=$SECONDS
phase() {
  echo "freshroot: $1 ($((SECONDS - phase_start)) s so far)"
}

phase "debootstrap bookworm (minbase, git)"
# shellcheck disable=SC2086  # the mirror is one word or none
debootstrap --variant=minbase --include=git bookworm "$root" ${VINDRA_DEBIAN_MIRROR:-} >"$log" 2>&1 \
  || { tail -50 "$log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A Debian 12 system as installed takes its updates and security fixes too;
# both come from the mirror debootstrap used, laid out as Debian's own.
mirror=$(awk '$1 == "deb" { print $2; exit }' "$root/etc/apt/sources.list")
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${VINDRA_DEBIAN_SECURITY_MIRROR:-${mirror%/}-security} bookworm-security main
SOURCES
for m in proc sys dev; do
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys)  mount -t sysfs sys "$root/sys" ;;
    dev)  mount --rbind /dev "$root/dev"; mount --make-rslave "$root/dev" ;;
  esac
  mounts+=("$root/$m")
done

# The commit travels as a bundle, cloned by the root's own git into a folder
# that every user reaches: some tests run the program as another user.
git -C "$VINDRA_ROOT" bundle create "$root/usr/src/vindra.bundle" HEAD >"$log" 2>&1 || { cat "$log"; exit 1; }

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    QT_QPA_PLATFORM=offscreen CI="${CI:-}" bash -euo pipefail -c "$1"
}

phase "clone and ./run --screenshot"
in_root "git clone -q /usr/src/vindra.bundle /usr/src/vindra && cd /usr/src/vindra && git -c advice.detachedHead=false checkout -q --detach $commit
  ./run --screenshot /tmp/run.png --size 1024x700
  test -s /tmp/run.png"

phase "./test"
in_root "cd /usr/src/vindra && ./test"

phase "the package installed with apt"
in_root "cd /usr/src/vindra && apt-get install -y -qq --no-install-recommends ./build/vindra_*.deb >/dev/null
  cd /tmp
  test \"\$(command -v vindra)\" = /usr/bin/vindra
  vindra --screenshot /tmp/installed.png
  test -s /tmp/installed.png
  value=\$(vindra formula 'UPPER[{ŠIRINA}*3]+{KOLICINA}' --width 150 --quantity 2)
  test \"\$value\" = 7 || { echo \"installed vindra formula gave: \$value\"; exit 1; }"

phase "done"
