#!/usr/bin/env bash
# Installs what is missing, builds, and starts the workbench on the bundled sample: the grey
# photograph samples/coffee-grey.png with the scribbles of samples/coffee-mask.png, ready to
# paint on and colourise. Without a display the batch tool colourises the same sample instead
# and writes the result into the current folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${MIREL_BUILD_DIR:-$root/build}

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    # The workbench works on copies, so that saving the scribbles never changes the bundled ones;
    # copies from an earlier run are kept, with whatever scribbles were saved into them.
    work="$build/workbench-sample"
    mkdir -p "$work"
    cp -n "$root/samples/coffee-grey.png" "$root/samples/coffee-mask.png" "$work/"
    echo "Starting the workbench on $work/coffee-grey.png with its scribbles"
    exec "$build/app/mirel" "$work/coffee-grey.png" "$work/coffee-mask.png"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are empty), so no workbench window can open;"
echo "running the batch demo instead."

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
