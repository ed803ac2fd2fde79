#!/usr/bin/env bash
# Takes the screenshots of the workbench in README.md and docs/user-guide.md on the X display in
# $DISPLAY, which must be a desktop with a window manager (xdotool and ImageMagick's import are
# used): the bundled sample with its scribbles, colourised fast, in each look the workbench must
# stay readable in.
#   tools/screenshots/shoot.sh [OUTPUT_FOLDER]     (default docs/)
# Each shot runs the real program with a settings folder of its own, so nothing of the user's
# own settings is read or changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${MIREL_BUILD_DIR:-$root/build}
out=${1:-$root/docs}
mkdir -p "$out"
[[ -n "${DISPLAY:-}" ]] || { echo "shoot.sh: no DISPLAY to take screenshots on" >&2; exit 1; }
background=$(mktemp --suffix=.png)
trap 'rm -f "$background"' EXIT
convert -size "$(xdpyinfo | awk '/dimensions:/ {print $2}')" xc:'#4a5060' "$background"
display -window root "$background" 2>/dev/null || true

# shoot NAME WHAT [VAR=VALUE...]: WHAT is "window" (the main window with its frame) or "screen".
shoot() {
    local name=$1 what=$2
    shift 2
    local home
    home=$(mktemp -d)
    cp "$root/samples/coffee-grey.png" "$root/samples/coffee-mask.png" "$home/"
    if [[ "$name" == *separate* ]]; then
        mkdir -p "$home/.config/Mirel"
        printf '[MainWindow]\nSeparateWindows=true\n' > "$home/.config/Mirel/Mirel.conf"
    fi
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" \
        "$build/app/mirel" "$home/coffee-grey.png" "$home/coffee-mask.png" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(xdotool search --sync --name 'coffee-mask.png) - Mirel$' | head -n 1)
    sleep 1.5
    xdotool windowactivate --sync "$window"
    xdotool key alt+c
    sleep 0.4
    xdotool key a # Fast Colorization
    sleep 1.5
    if [[ "$what" == window ]]; then
        import -frame -window "$window" "$out/$name.png"
    else
        import -window root "$out/$name.png"
    fi
    # A window manager without a desktop leaves what closed windows showed on the screen.
    display -window root "$background" 2>/dev/null || true
    xdotool windowactivate --sync "$window" key ctrl+q
    wait "$pid" || true
    rm -rf "$home"
    echo "$out/$name.png"
}

shoot screenshot window
shoot screenshot-dark window QT_PLUGIN_PATH="$build/tools" QT_STYLE_OVERRIDE=DarkFusion
shoot screenshot-144dpi window QT_FONT_DPI=144
shoot screenshot-scale2 window QT_SCALE_FACTOR=2
shoot screenshot-separate-windows screen
