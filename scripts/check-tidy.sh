#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy at the top) over every source file of the build in
# build/ (or $MIREL_BUILD_DIR), from its compile_commands.json, $MIREL_JOBS at a time. Fails with
# the findings when there are any. Run it after a build: it reads the generated headers, and the
# compiler's dependency files name what each source includes.
#
# A full run takes minutes, so a file that was found clean is not checked again until something
# that can change its findings changes: its own bytes, the bytes of any header it included (as
# the build's dependency file lists them), its compile command, .clang-tidy or clang-tidy itself.
# The stamps live in <build>/tidy-stamps; MIREL_TIDY_ALL=1 checks every file regardless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIREL_BUILD_DIR:-$root/build}
if ! command -v clang-tidy >/dev/null; then
    echo "check-tidy: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "check-tidy: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
    exit 1
fi
export MIREL_ROOT=$root MIREL_BUILD=$build MIREL_TIDY_JOBS=${MIREL_JOBS:-$(nproc)}
exec python3 - <<'EOF'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys

root = os.environ["MIREL_ROOT"]
build = os.environ["MIREL_BUILD"]
jobs = int(os.environ["MIREL_TIDY_JOBS"])
check_all = os.environ.get("MIREL_TIDY_ALL") == "1"
stamps = os.path.join(build, "tidy-stamps")

# Findings in our own headers count too, except in the build's generated files. clang-tidy's
# regular expressions have no look-ahead, so the filter names the folders that count.
folders = []
for name in sorted(os.listdir(root)):
    path = os.path.join(root, name)
    if (os.path.isdir(path) and not name.startswith((".", "build"))
            and os.path.realpath(path) != os.path.realpath(build)):
        folders.append(name)
header_filter = "^" + re.escape(root) + "/(" + "|".join(map(re.escape, folders)) + ")/"

def digest(data):
    return hashlib.sha256(data).hexdigest()

file_digests = {}
def file_digest(path):
    if path not in file_digests:
        try:
            with open(path, "rb") as f:
                file_digests[path] = digest(f.read())
        except OSError:
            file_digests[path] = "missing"
    return file_digests[path]

def dependencies(entry):
    """The files the compiler read for this entry, from the build's dependency file."""
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    if "-o" not in words:
        return None
    depfile = os.path.join(entry["directory"], words[words.index("-o") + 1] + ".d")
    try:
        with open(depfile) as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return None
    paths = text.split(":", 1)[1].split()
    return sorted(os.path.normpath(os.path.join(entry["directory"], p)) for p in paths)

version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
with open(os.path.join(root, ".clang-tidy"), "rb") as f:
    config = f.read()
common = digest(version.encode() + config + header_filter.encode())

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)
work = []
for entry in entries:
    path = os.path.realpath(entry["file"])
    rel = os.path.relpath(path, root)
    if rel.startswith("..") or path.startswith(os.path.realpath(build) + "/"):
        continue
    deps = dependencies(entry)
    key = None
    if deps is not None:
        parts = [common, entry["directory"], entry.get("command", " ".join(entry.get("arguments", [])))]
        parts += [p + "=" + file_digest(p) for p in deps]
        key = digest("\n".join(parts).encode())
    work.append((rel, key))

os.makedirs(stamps, exist_ok=True)
todo = [(rel, key) for rel, key in work
        if check_all or key is None or not os.path.exists(os.path.join(stamps, key))]

def tidy(item):
    rel, key = item
    run = subprocess.run(["clang-tidy", "-p", build, "--quiet", "--header-filter=" + header_filter,
                          os.path.join(root, rel)], capture_output=True, text=True)
    # clang-tidy prints "N warnings generated" for the suppressed ones in system headers.
    noise = re.compile(r"^\d+ warnings? (and \d+ errors? )?generated\.$|^Suppressed \d+ warnings|"
                       r"^Use -header-filter|^Use -system-headers")
    report = "\n".join(l for l in (run.stdout + run.stderr).splitlines() if not noise.match(l))
    return rel, key, run.returncode, report.strip()

failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for rel, key, code, report in pool.map(tidy, todo):
        if code != 0 or report:
            failed.append(rel)
            print(report or f"{rel}: clang-tidy exited with {code}", file=sys.stderr)
        elif key is not None:
            open(os.path.join(stamps, key), "w").close()

# Stamps that no file of this build has any more only take room.
kept = {key for _, key in work if key}
for name in os.listdir(stamps):
    if name not in kept:
        os.remove(os.path.join(stamps, name))

print(f"check-tidy: {len(todo)} of {len(work)} files checked"
      + (f", {len(failed)} with findings: " + " ".join(failed) if failed else ", all clean"))
sys.exit(1 if failed else 0)
EOF
