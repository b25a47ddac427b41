#!/usr/bin/env bash
# How many QML bindings and functions qmlcachegen compiles to C++, per module and in all: reruns
# the build's own qmlcachegen commands with the compiler's log on, into a scratch folder (the build
# is left as it is). Run after a build: bash scripts/qml-compile-report.sh [build dir]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  -h|--help)
    cat <<'TEXT'
Usage: bash scripts/qml-compile-report.sh [BUILD-FOLDER]

How many QML bindings and functions qmlcachegen compiles to C++, per module and in all, from a
build's own qmlcachegen commands rerun into a scratch folder (the build is left as it is).

Options:
  -h, --help        show this help and do nothing else

Environment:
  MORVI_BUILD_DIR   the build folder when none is named (default: build)
TEXT
    exit 0 ;;
  -*) echo "qml-compile-report.sh: unknown option '$1' (bash scripts/qml-compile-report.sh --help)" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "qml-compile-report.sh: one build folder at most, not: $*" >&2; exit 2; }
build="$(cd "${1:-${MORVI_BUILD_DIR:-$root/build}}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
ninja -C "$build" -t commands | grep 'qmlcachegen --bare' | grep -v loader | sort -u > "$scratch/commands"
declare -A tried failed
i=0
while IFS= read -r cmd; do
  i=$((i + 1))
  out="$(sed -E 's/.* -o ([^ ]+\.cpp) .*/\1/' <<<"$cmd")"
  module="$(sed -E 's/.* -i ([^ ]+)\/qmldir .*/\1/; s#.*/qml/##' <<<"$cmd")"
  log="$(cd "$build" && QT_LOGGING_RULES='qt.qml.compiler.aot=true' bash -c "${cmd//$out/$scratch/$i.cpp}" 2>&1)"
  t=$(grep -cE 'qt.qml.compiler.aot: Compiling (binding|function)' <<<"$log")
  f=$(grep -c 'qt.qml.compiler.aot: Compilation failed' <<<"$log")
  tried[$module]=$(( ${tried[$module]:-0} + t ))
  failed[$module]=$(( ${failed[$module]:-0} + f ))
done < "$scratch/commands"
all=0; all_failed=0
printf '%-24s %9s %9s\n' module compiled of
for m in $(printf '%s\n' "${!tried[@]}" | sort); do
  printf '%-24s %9d %9d\n' "$m" $(( tried[$m] - failed[$m] )) "${tried[$m]}"
  all=$(( all + tried[$m] )); all_failed=$(( all_failed + failed[$m] ))
done
printf '%-24s %9d %9d\n' "in all" $(( all - all_failed )) "$all"
