#!/usr/bin/env bash
# Installs what is missing, builds, and runs Mirel's main job: the batch tool colourises the
# bundled sample (samples/coffee-grey.png with the scribbles of samples/coffee-mask.png) and
# writes the result into the current folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${MIREL_BUILD_DIR:-$root/build}

out="$PWD/coffee-colorized.png"
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
echo "Colourising the bundled sample $root/samples/coffee-grey.png"
if ! "$build/cli/mirel-colorize" "$root/samples/coffee-grey.png" "$root/samples/coffee-mask.png" \
    "$out" --time 2>"$timing"; then
    cat "$timing" >&2
    exit 1
fi
echo "Solve time: $(cat "$timing")"
echo "Wrote $out"
