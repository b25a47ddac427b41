#!/usr/bin/env bash
# Runs the README's test command on a clean Debian 13 system: a debootstrap tree kept in a cache
# folder, a fresh clone of this repository's committed HEAD in it, `bash scripts/test.sh` in a
# chroot. Prints the result and the time taken.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bash scripts/debian13-check.sh [--rebuild-tree] [-- COMMAND...]

Runs `bash scripts/test.sh` from a fresh clone of this repository's committed HEAD (uncommitted
changes are not in it) inside a clean Debian 13 (trixie) tree, and prints the result and the time.
Needs root (debootstrap, chroot, mounts) and Debian's package archive.

The tree is made once with `debootstrap --variant=minbase trixie` and kept in
  ${MORVI_DEBIAN13_DIR:-${XDG_CACHE_HOME:-~/.cache}/morvi-debian13}/root
(a few minutes the first time, about 5 GB once the packages are in); later runs reuse it, so
packages installed there and its compiler cache (/var/cache/morvi-ccache inside the tree) stay.
The clone is made anew each run, so its build is cold except for that compiler cache: about as
long as a first build on this machine, much shorter once the cache holds the tree's compilations.

  -h, --help       show this help and do nothing else
  --rebuild-tree   delete the kept tree and make it anew first
  -- COMMAND...    run COMMAND in the clone instead of the test command, e.g.
                   -- env MORVI_BUILD_TARGET=morvi-service bash scripts/build.sh

Settings: MORVI_JOBS and MORVI_TEST_JOBS (passed to the build and the suite in the tree),
MORVI_DEBIAN_MIRROR (the archive debootstrap fetches from; default: debootstrap's own).
The mounts (/proc, /sys, /dev, /dev/pts, /dev/shm) live in a mount namespace of the run's own,
so they end with it, however it ends, and so does every process the run started.
EOF
}

rebuild=0
command=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --rebuild-tree) rebuild=1; shift ;;
    --) shift; command=("$@"); break ;;
    *) echo "debian13-check.sh: unknown argument '$1' (bash scripts/debian13-check.sh --help)." >&2; exit 2 ;;
  esac
done

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "The Debian 13 check needs root (debootstrap, chroot and mounts): run it with sudo." >&2
  exit 1
fi
for tool in unshare chroot git flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "The Debian 13 check needs '$tool'." >&2
    exit 1
  fi
done
jobs="${MORVI_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "MORVI_JOBS must be the number of compilations to run at once (1 or more), not '$jobs'." >&2
  exit 1
fi
if [ -n "${MORVI_TEST_JOBS:-}" ] && ! [[ "$MORVI_TEST_JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "MORVI_TEST_JOBS must be the number of tests to run at once (1 or more), not '$MORVI_TEST_JOBS'." >&2
  exit 1
fi

cache="${MORVI_DEBIAN13_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvi-debian13}"
tree="$cache/root"
mkdir -p "$cache"
# One run at a time per tree: two would share its package database and its clone.
exec 9>"$cache/lock"
if ! flock -n 9; then
  echo "Another Debian 13 check is using $tree; waiting for it..."
  flock 9
fi

start=$(date +%s)
if [ "$rebuild" = 1 ]; then
  rm -rf --one-file-system "$tree" "$tree.new"
fi
# The tree counts as made only once debootstrap has finished: a run stopped halfway starts over.
if [ ! -f "$tree/.morvi-tree-complete" ]; then
  if ! command -v debootstrap >/dev/null 2>&1; then
    echo "Installing debootstrap..."
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
  fi
  rm -rf --one-file-system "$tree" "$tree.new"
  echo "Making a Debian 13 tree in $tree (debootstrap, a few minutes)..."
  if ! debootstrap --variant=minbase trixie "$tree.new" ${MORVI_DEBIAN_MIRROR:+"$MORVI_DEBIAN_MIRROR"} \
    >"$cache/debootstrap.log" 2>&1; then
    tail -n 20 "$cache/debootstrap.log" >&2
    echo "debootstrap failed (whole log: $cache/debootstrap.log)." >&2
    exit 1
  fi
  touch "$tree.new/.morvi-tree-complete"
  mv "$tree.new" "$tree"
fi

# The tree resolves names as this machine does, and knows localhost by name without DNS.
cp -L /etc/resolv.conf "$tree/etc/resolv.conf"
if ! grep -qs '^127\.0\.0\.1[[:space:]].*\blocalhost\b' "$tree/etc/hosts"; then
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$tree/etc/hosts"
fi

# A fresh clone of exactly the commit checked out here, detached, as a new user would have it.
head="$(git -C "$root" rev-parse HEAD)"
clone="$tree/work/morvi-comic"
rm -rf --one-file-system "$clone"
mkdir -p "$tree/work"
git clone -q --no-hardlinks --no-checkout "$root" "$clone"
git -C "$clone" fetch -q "$root" "$head"
git -C "$clone" checkout -q --detach "$head"
echo "Debian 13 tree: $tree"
echo "Clone of $(git -C "$root" log -1 --format='%h %s' "$head" | cut -c1-100)"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "(uncommitted changes in $root are not in the clone)"
fi

if [ ${#command[@]} -eq 0 ]; then
  command=(bash scripts/test.sh)
fi
log="$cache/last-run.log"
inner="$(printf '%q ' "${command[@]}")"
# The run's own mount and PID namespaces: its mounts are gone and its processes (a D-Bus session,
# a keyring, a display left behind) are ended when it ends, whichever way.
set +e
# shellcheck disable=SC2016 # the inner script expands its own arguments
unshare --mount --propagation private --pid --fork --kill-child -- /bin/bash -euo pipefail -c '
  tree="$1"; shift
  mount -t proc proc "$tree/proc"
  mount --rbind /sys "$tree/sys"
  mount --rbind /dev "$tree/dev"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$tree/dev/pts"
  mount --bind "$tree/dev/pts/ptmx" "$tree/dev/ptmx"
  mount -t tmpfs -o mode=1777 tmpfs "$tree/dev/shm"
  exec chroot "$tree" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" MORVI_JOBS="$1" ${2:+MORVI_TEST_JOBS="$2"} \
    /bin/bash -c "cd /work/morvi-comic && $3"
' debian13-check "$tree" "$jobs" "${MORVI_TEST_JOBS:-}" "$inner" >"$log" 2>&1 &
runner=$!
tail -n +1 -f --pid="$runner" "$log" &
follower=$!
# Stopped from outside (Ctrl+C, a signal): the namespace's first process is ended, which ends every
# process in it, and with them the mounts. unshare itself does not pass such a signal on.
# shellcheck disable=SC2317 # called by the trap
end_run() {
  local init
  for init in $(ps -o pid= --ppid "$runner" 2>/dev/null); do
    kill -KILL "$init" 2>/dev/null
  done
  wait "$runner"
  wait "$follower"
  echo "Debian 13 check stopped after $(( $(date +%s) - start )) s (log: $log)." >&2
  exit 130
}
trap end_run INT TERM HUP
wait "$runner"
status=$?
wait "$follower"
trap - INT TERM HUP
set -e

elapsed=$(( $(date +%s) - start ))
summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
echo
echo "Debian 13 check of $(git -C "$root" rev-parse --short "$head"): ${command[*]}"
[ -z "$summary" ] || echo "  $summary"
if [ "$status" -eq 0 ]; then
  echo "  passed in $(( elapsed / 60 )) min $(( elapsed % 60 )) s (log: $log)"
else
  echo "  FAILED (exit $status) after $(( elapsed / 60 )) min $(( elapsed % 60 )) s (log: $log)"
fi
exit "$status"
