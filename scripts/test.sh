#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
#   scripts/test.sh              the Release build in build/ (or $MIREL_BUILD_DIR)
#   scripts/test.sh --sanitize   the same suite built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer in build-asan/; any report fails it
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitize=0
for arg in "$@"; do
    case "$arg" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
    esac
done
"$root/scripts/install-deps.sh"
# The source checks come first: they take a second and fail before a long build.
"$root/scripts/check-format.sh"
cmake_args=()
if ((sanitize)); then
    export MIREL_BUILD_DIR=${MIREL_BUILD_DIR:-$root/build-asan}
    export MIREL_BUILD_TYPE=${MIREL_BUILD_TYPE:-RelWithDebInfo}
    cmake_args+=(-DMIREL_SANITIZE=ON -DMIREL_BUILD_BENCH=OFF)
    # Leaks are errors; the one suppression is the system D-Bus library's own at exit.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    export LSAN_OPTIONS=suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
"$root/scripts/build.sh" "${cmake_args[@]}"
build=${MIREL_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "${MIREL_JOBS:-$(nproc)}"
