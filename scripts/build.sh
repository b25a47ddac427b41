#!/usr/bin/env bash
# Configures and builds into ./build with ccache. Extra arguments go to cmake's configure step.
# The build is optimised but keeps Qt's and our asserts (MORVI_ASSERTS): it is what the tests run.
# The app that scripts/run.sh starts and the benchmarks are built elsewhere with release flags.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'TEXT'
Usage: bash scripts/build.sh [-DNAME=VALUE | -UNAME]...

Configures (the first time, or when the settings given change) and builds the project with Ninja
and ccache into build/: optimised, with Qt's and the project's asserts on (what the tests run).
Later builds redo only what changed; Ninja itself configures again when a CMakeLists.txt changes.

Arguments:
  -DNAME=VALUE, -UNAME  CMake settings for the configure step (e.g. -DMORVI_BUILD_TESTS=OFF)
  -h, --help            show this help and do nothing else

Environment:
  MORVI_BUILD_DIR     the build folder (default: build)
  MORVI_BUILD_TYPE    CMake's build type (default: RelWithDebInfo)
  MORVI_ASSERTS       ON/OFF: keep Q_ASSERT and assert() (default: ON)
  MORVI_BUILD_TARGET  build this one target instead of everything
  MORVI_JOBS          compilations at once (default: one per core)
  CCACHE_DIR          the compiler cache (default: /var/cache/morvi-ccache where this user may
                      write, else ~/.cache/morvi-ccache)
TEXT
}

for argument in "$@"; do
  case "$argument" in
    -h|--help) usage; exit 0 ;;
    -D?*|-U?*) ;;
    *) echo "build.sh: unknown argument '$argument': only CMake settings (-DNAME=VALUE, -UNAME) go to the configure step (bash scripts/build.sh --help)." >&2; exit 2 ;;
  esac
done

build="${MORVI_BUILD_DIR:-$root/build}"
# Checked before anything is made or started.
jobs="${MORVI_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "MORVI_JOBS must be the number of compilations to run at once (1 or more), not '$jobs'." >&2
  exit 1
fi

# One compiler cache for every clone on this machine: paths are made relative so a fresh clone in
# another folder still hits it.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# The machine's shared cache is used only by a user who can write files in it (a folder another
# user made may exist and still refuse every write, and then every compilation would fail). A user
# who can only read it takes its hits and compiles the rest without storing them: a cache all users
# write to would let one user's build hand its results to another's. Without one, the user's own.
if [ -z "${CCACHE_DIR:-}" ]; then
  shared=/var/cache/morvi-ccache
  own="${XDG_CACHE_HOME:-$HOME/.cache}/morvi-ccache"
  mkdir -p "$shared" 2>/dev/null || true
  probe="$shared/.write-test.$$"
  if ( : >"$probe" ) 2>/dev/null; then
    rm -f "$probe"
    export CCACHE_DIR="$shared"
  elif [ -r "$shared" ] && [ -x "$shared" ] && [ -n "$(ls -A "$shared" 2>/dev/null)" ]; then
    mkdir -p "$own/tmp"
    export CCACHE_DIR="$shared" CCACHE_READONLY=true CCACHE_NOSTATS=true CCACHE_TEMPDIR="$own/tmp"
    echo "The compiler cache in $shared is another user's: this build takes what it holds and stores nothing there."
  else
    mkdir -p "$own"
    export CCACHE_DIR="$own"
  fi
fi

mkdir -p "$build"
first=0
[ -f "$build/build.ninja" ] || first=1
settings=(-DCMAKE_BUILD_TYPE="${MORVI_BUILD_TYPE:-RelWithDebInfo}" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  -DMORVI_ASSERTS="${MORVI_ASSERTS:-ON}" "$@")
# Configuring takes most of a minute on a busy machine even when nothing changed, and Ninja
# configures again by itself when a CMakeLists.txt or a globbed folder changes: cmake runs here only
# for a new build folder or settings other than those the folder was last configured with.
given="$(printf '%s\n' "$root" "${settings[@]}")"
if [ "$first" = 1 ] || [ "$given" != "$(cat "$build/.morvi-settings" 2>/dev/null)" ]; then
  if [ "$first" = 1 ]; then
    echo "Configuring the build in $build (about a minute the first time)..."
  else
    echo "Configuring the build in $build again: it was last configured with other settings..."
  fi
  rm -f "$build/.morvi-settings"
  # What the configure step says goes to a log, shown when it fails.
  if ! cmake -S "$root" -B "$build" -G Ninja "${settings[@]}" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "Configuring the build in $build failed (whole log: $build/configure.log)." >&2
    exit 1
  fi
  printf '%s\n' "$given" >"$build/.morvi-settings"
fi
if [ "$first" = 1 ]; then
  # A compilation of this project takes about 20 s of one core without a cache hit (51 minutes
  # for the app's 1,136 steps with 8 jobs, 75 steps in 6.5 minutes with 3, both on a busy machine),
  # so what to expect follows from the number of steps and of jobs.
  steps="$(ninja -C "$build" -t commands ${MORVI_BUILD_TARGET:-} 2>/dev/null | wc -l)"
  minutes=$(( (steps * 20 / jobs + 59) / 60 ))
  if [ "$minutes" -ge 90 ]; then
    expect="about $(( (minutes + 30) / 60 )) hours"
  elif [ "$minutes" -ge 5 ]; then
    expect="about $(( (minutes + 4) / 5 * 5 )) minutes"
  else
    expect="a few minutes"
  fi
  echo "Building $steps steps with $jobs jobs (MORVI_JOBS); [done/total] shows how far it got."
  echo "Without hits in the compiler cache this first build takes $expect, more on a busy machine;"
  echo "later builds only redo what changed."
fi
# MORVI_BUILD_TARGET builds one target instead of everything. Ninja alone: `cmake --build` would
# start a CMake of its own first. With nothing to do Ninja says "no work to do" within a second or
# two; anything more shows as [done/total] progress.
[ "$first" = 1 ] || echo "Building in $build (only what changed)..."
ninja -C "$build" -j "$jobs" ${MORVI_BUILD_TARGET:+"$MORVI_BUILD_TARGET"}
