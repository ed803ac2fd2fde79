#!/usr/bin/env bash
# Configures (once) and builds Mirel in build/ (or $MIREL_BUILD_DIR), Release unless told otherwise.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIREL_BUILD_DIR:-$root/build}
jobs=${MIREL_JOBS:-$(nproc)}

# A build folder this user cannot write would fail deep inside cmake; say so first. The nearest
# existing folder on the way to it is the one that must take the new files.
nearest=$build
while [[ ! -e "$nearest" ]]; do nearest=$(dirname "$nearest"); done
problem= blocked=
if [[ ! -d "$nearest" ]]; then
    problem="$nearest is not a folder"
elif [[ ! -w "$nearest" ]]; then
    blocked=$nearest
elif [[ -e "$build/CMakeCache.txt" && ! -w "$build/CMakeCache.txt" ]]; then
    blocked=$build/CMakeCache.txt
fi
[[ -n "$blocked" ]] && problem="$(id -un) may not write $blocked, which belongs to $(stat -c %U "$blocked")"
if [[ -n "$problem" ]]; then
    echo "Cannot build in $build: $problem." >&2
    echo "Build in a folder you can write instead, then run the script again:" >&2
    echo "  export MIREL_BUILD_DIR=\$HOME/mirel-build" >&2
    echo "(scripts/build.sh, scripts/run.sh and scripts/test.sh all build there.)" >&2
    exit 1
fi

extra=()
# CI treats warnings as errors and builds the benchmarks too, so that they keep compiling, and
# requires the GIMP plug-in and the Python module, which elsewhere are built where their packages
# are installed.
[[ "${CI:-}" == "true" ]] && extra+=(-DMIREL_WERROR=ON -DMIREL_BUILD_BENCH=ON -DMIREL_BUILD_GIMP=ON
    -DMIREL_BUILD_PYTHON=ON)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${MIREL_BUILD_TYPE:-Release}" "${extra[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
