#!/usr/bin/env bash
# Installs the packages of scripts/packages.txt that are not installed yet.
# Quick when everything is present; uses apt-get as root, otherwise prints the command to run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Mirel needs these packages: ${missing[*]}" >&2
if [[ $(id -u) -ne 0 ]]; then
    # Only root can install them: print the command in the form this machine can run.
    update="apt-get update"
    install="apt-get install -y --no-install-recommends ${missing[*]}"
    echo "Installing them needs root. Run this once, then try again:" >&2
    if command -v sudo >/dev/null; then
        echo "  sudo $update && sudo $install" >&2
    elif command -v su >/dev/null; then
        echo "  su -c '$update && $install'" >&2
    else
        echo "  as root: $update && $install" >&2
    fi
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
