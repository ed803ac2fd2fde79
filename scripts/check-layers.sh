#!/usr/bin/env bash
# Fails when a layer includes one above it, naming the file and line of each such include:
#   engine, operations, zoom, imageio  no Qt, and nothing from platform, view, app or cli
#   platform                           nothing from view or app
#   view                               no widget headers (anything of the QtWidgets module)
# The widget headers are the class headers that Qt's QtWidgets include folder holds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
widgets=
for dir in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    [[ -d "$dir" ]] && widgets=$dir && break
done
if [[ -z "$widgets" ]]; then
    echo "check-layers: Qt's QtWidgets headers are not installed (scripts/install-deps.sh" \
        "installs qt6-base-dev)" >&2
    exit 1
fi
export MIREL_ROOT=$root MIREL_QT_WIDGETS=$widgets
exec python3 - <<'EOF'
import os, re, sys

root = os.environ["MIREL_ROOT"]
widget_headers = {name for name in os.listdir(os.environ["MIREL_QT_WIDGETS"])
                  if name.startswith("Q") and "." not in name} | {"QtWidgets"}

BOTTOM = ("engine", "operations", "zoom", "imageio")
# For each layer: the folders of ours it may not include, whether it may use Qt at all, and
# whether it may use Qt's widgets.
RULES = {layer: ({"platform", "view", "app", "cli"}, False, False) for layer in BOTTOM}
RULES["platform"] = ({"view", "app"}, True, True)
RULES["view"] = (set(), True, False)
WHY = {layer: "engine, operations, zoom and imageio use no Qt and nothing above them"
       for layer in BOTTOM}
WHY["platform"] = "platform includes nothing from view or app"
WHY["view"] = "the view uses no widgets; the platform layer holds them"

include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
problems = []
for layer, (above, qt_allowed, widgets_allowed) in RULES.items():
    for folder, _, names in os.walk(os.path.join(root, layer)):
        for name in sorted(names):
            if not name.endswith((".h", ".hpp", ".cpp", ".c", ".inl")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = include.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    bad = False
                    if kind == '"':
                        # A quoted name is looked up beside the file first, then from the top.
                        beside = os.path.normpath(os.path.join(folder, target))
                        where = os.path.relpath(beside, root) if os.path.exists(beside) else \
                            os.path.normpath(target)
                        bad = where.split(os.sep)[0] in above
                    else:
                        first = target.split("/")[0]
                        is_qt = re.match(r"Qt[A-Z]|Q[A-Z]", first) is not None
                        bad = (is_qt and not qt_allowed) or \
                            (not widgets_allowed and (first in widget_headers or
                                                      first == "QtWidgets"))
                    if bad:
                        problems.append(f"{rel}:{number}: includes {m.group(0).split('include', 1)[1].strip()}"
                                        f": {WHY[layer]}")
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
