#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest. Before the build it checks
# the sources' format and that no layer includes one above it (scripts/check-format.sh,
# scripts/check-layers.sh); after it, where clang-tidy is installed, scripts/check-tidy.sh.
#   scripts/test.sh              the Release build in build/ (or $MIREL_BUILD_DIR)
#   scripts/test.sh --sanitize   the same suite built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer in build-asan/; any report fails it
#   scripts/test.sh --fuzz       the libFuzzer targets (image reader, batch list parser), built
#                                with clang, ASan and UBSan in build-fuzz/, each run for
#                                $MIREL_FUZZ_SECONDS seconds (default 60) from the seeds; a crash,
#                                leak, hang or sanitizer report fails it and leaves the input in
#                                build-fuzz/crashes/
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitize=0
fuzz=0
for arg in "$@"; do
    case "$arg" in
    --sanitize) sanitize=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "usage: scripts/test.sh [--sanitize | --fuzz]" >&2; exit 2 ;;
    esac
done
"$root/scripts/install-deps.sh"
# The source checks come first: they take a second and fail before a long build.
"$root/scripts/check-format.sh"
"$root/scripts/check-links.sh"
"$root/scripts/check-layers.sh"
cmake_args=()
if ((sanitize || fuzz)); then
    # Leaks are errors; the one suppression is the system D-Bus library's own at exit.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    export LSAN_OPTIONS=suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
if ((fuzz)); then
    export MIREL_BUILD_DIR=${MIREL_BUILD_DIR:-$root/build-fuzz}
    export MIREL_BUILD_TYPE=${MIREL_BUILD_TYPE:-RelWithDebInfo}
    CC=clang CXX=clang++ "$root/scripts/build.sh" -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DMIREL_SANITIZE=ON -DMIREL_BUILD_FUZZ=ON \
        -DMIREL_BUILD_TESTS=OFF -DMIREL_BUILD_GUI=OFF -DMIREL_BUILD_BENCH=OFF
    build=$MIREL_BUILD_DIR
    seconds=${MIREL_FUZZ_SECONDS:-60}
    rm -rf "$build/seeds"
    mkdir -p "$build/corpus/image-reader" "$build/corpus/batch-list" "$build/crashes"
    "$build/fuzz/mirel-fuzz-seeds" "$build/seeds/image-reader" "$build/seeds/batch-list"
    status=0
    for target in image-reader batch-list; do
        echo "fuzzing the ${target/-/ } for $seconds s"
        # Pictures of at most 16 megapixels: a header that claims more is refused at once, so
        # that every run stays within the fuzzer's memory limit.
        OPENCV_IO_MAX_IMAGE_PIXELS=16777216 "$build/fuzz/mirel-fuzz-$target" -max_total_time="$seconds" -timeout=20 \
            -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$target-" \
            "$build/corpus/$target" "$build/seeds/$target" 2>"$build/fuzz-$target.log" ||
            { status=1; echo "the $target target failed; see $build/fuzz-$target.log" >&2; }
        grep -E '^stat::number_of_executed_units|^Done|ERROR' "$build/fuzz-$target.log" || true
    done
    exit $status
fi
if ((sanitize)); then
    export MIREL_BUILD_DIR=${MIREL_BUILD_DIR:-$root/build-asan}
    export MIREL_BUILD_TYPE=${MIREL_BUILD_TYPE:-RelWithDebInfo}
    cmake_args+=(-DMIREL_SANITIZE=ON -DMIREL_BUILD_BENCH=OFF)
fi
"$root/scripts/build.sh" "${cmake_args[@]}"
build=${MIREL_BUILD_DIR:-$root/build}
# clang-tidy reads the build's compile commands and generated headers, so it runs after the build;
# once, in the plain build, since the sanitizers change no source.
if ((!sanitize)) && command -v clang-tidy >/dev/null; then
    "$root/scripts/check-tidy.sh"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "${MIREL_JOBS:-$(nproc)}"
