#!/usr/bin/env bash
# scripts/check-links.sh on a small tree of Markdown files: every kind of broken link is named
# with its file and line, and the links that resolve (files, headings with markup, repeated
# headings, links in code, web links) pass.
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs"
touch "$tree/docs/picture.png"
cat >"$tree/README.md" <<'MD'
# Mirel
## Two commands
## Notes
## Notes
See [the guide](docs/guide.md#the-batch-tools-options), ![a picture](docs/picture.png),
[the second notes](#notes-1), [a folder](docs/) and [the web](https://example.com/none.md).
`[code](missing.md)` is code, and so is this block:
```
[code](missing.md)
```
MD
cat >"$tree/docs/guide.md" <<'MD'
# The batch tool's `options`
Back to [the commands](../README.md#two-commands).
MD
"$checker" "$tree" || { echo "FAIL: a tree whose links resolve was refused" >&2; exit 1; }

cat >>"$tree/docs/guide.md" <<'MD'
[gone](gone.md), [no heading](../README.md#three-commands), [third notes](../README.md#notes-2),
![no picture](missing.png) and [outside](../../elsewhere.md).
[ref]: ../NOTES.md
MD
status=0
output=$("$checker" "$tree" 2>&1) || status=$?
expected="check-links: these links do not resolve:
  docs/guide.md:3: gone.md: no such file
  docs/guide.md:3: ../README.md#three-commands: no heading makes '#three-commands' in README.md
  docs/guide.md:3: ../README.md#notes-2: no heading makes '#notes-2' in README.md
  docs/guide.md:4: missing.png: no such file
  docs/guide.md:4: ../../elsewhere.md: leaves the repository
  docs/guide.md:5: ../NOTES.md: no such file"
if ((status != 1)) || [[ "$output" != "$expected" ]]; then
    printf 'FAIL: exit status %s, output\n%s\nexpected\n%s\n' "$status" "$output" "$expected" >&2
    exit 1
fi
