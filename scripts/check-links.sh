#!/usr/bin/env bash
# Fails when a relative link of a Markdown file (README.md, ARCHITECTURE.md, docs/ and every other
# tracked .md) names a file that does not exist, leaves the repository, or names an #anchor that
# no heading of the linked Markdown file makes. Web links (http:, mailto:, ...) are not followed.
#   scripts/check-links.sh [DIR]    the Markdown files under DIR (default: this repository)
# Lists every broken link as FILE:LINE: TARGET: REASON.
set -euo pipefail
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.md')
else
    mapfile -t files < <(find . -name '*.md' -not -path './build*' -printf '%P\n' | sort)
fi
((${#files[@]})) || exit 0
exec python3 - "$root" "${files[@]}" <<'EOF'
import os, re, sys, urllib.parse

root = os.path.realpath(sys.argv[1])
files = sys.argv[2:]
fence = re.compile(r'^\s*(```|~~~)')
heading = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
code_span = re.compile(r'(`+).*?\1')
inline_link = re.compile(r'!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
reference = re.compile(r'^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$')
scheme = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose_lines(path):
    """The lines outside fenced code blocks, with their numbers."""
    inside = False
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if fence.match(line):
                inside = not inside
                continue
            if not inside:
                yield number, line.rstrip('\n')


def slug(text):
    # The anchor GitHub gives a heading: its text without markup, lower case, punctuation
    # dropped, spaces as hyphens.
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', text)
    text = text.replace('`', '').replace('*', '')
    text = re.sub(r'[^\w\- ]', '', text.lower())
    return text.replace(' ', '-')


anchors_of = {}


def anchors(path):
    if path not in anchors_of:
        # A repeated heading's anchors are numbered: base, base-1, base-2, ...
        count, found = {}, set()
        for _, line in prose_lines(path):
            m = heading.match(line)
            if m:
                base = slug(m.group(2))
                n = count.get(base, 0)
                count[base] = n + 1
                found.add(base if n == 0 else f'{base}-{n}')
        anchors_of[path] = found
    return anchors_of[path]


broken = []
for name in files:
    here = os.path.join(root, name)
    for number, line in prose_lines(here):
        text = code_span.sub('', line)
        targets = [m.group(1) for m in inline_link.finditer(text)]
        m = reference.match(text)
        if m:
            targets.append(m.group(1))
        for target in targets:
            if scheme.match(target):
                continue
            path, _, anchor = target.partition('#')
            path = urllib.parse.unquote(path)
            if path:
                base = root if path.startswith('/') else os.path.dirname(here)
                linked = os.path.realpath(os.path.join(base, path.lstrip('/')))
            else:
                linked = here
            where = f'{name}:{number}: {target}'
            if os.path.commonpath([root, linked]) != root:
                broken.append(f'{where}: leaves the repository')
            elif not os.path.exists(linked):
                broken.append(f'{where}: no such file')
            elif anchor and linked.endswith('.md') and anchor not in anchors(linked):
                broken.append(f"{where}: no heading makes '#{anchor}' in "
                              f'{os.path.relpath(linked, root)}')
if broken:
    print('check-links: these links do not resolve:', file=sys.stderr)
    for b in broken:
        print('  ' + b, file=sys.stderr)
    sys.exit(1)
EOF
