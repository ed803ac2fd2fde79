#!/usr/bin/env bash
# Configures (once) and builds Mirel in build/ (or $MIREL_BUILD_DIR), Release unless told otherwise.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIREL_BUILD_DIR:-$root/build}
jobs=${MIREL_JOBS:-$(nproc)}
extra=()
# CI treats warnings as errors and builds the benchmarks too, so that they keep compiling.
[[ "${CI:-}" == "true" ]] && extra+=(-DMIREL_WERROR=ON -DMIREL_BUILD_BENCH=ON)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${MIREL_BUILD_TYPE:-Release}" "${extra[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
