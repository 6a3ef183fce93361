#!/usr/bin/env python3
"""Lists classes with more than 40 methods and functions longer than 80 lines.

Reads universal-ctags' JSON over Sources/. Exit status 1 when something is over
a limit and not in the exemptions below (numeric kernels and data tables).
"""
import json
import shutil
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

MAX_METHODS = 40
MAX_LINES = 80

# Functions that are numeric kernels or data tables: their length is the algorithm or the data.
EXEMPT_FUNCTIONS = {
    ("calculator/engine/EigenSolver.cpp", "hessenbergEigenvalues"),  # the shifted QR kernel
    ("calculator/window/UnitConverter.cpp", "table"),  # the unit table
}


def tags(root):
    files = [str(p) for p in Path(root).rglob("*") if p.suffix in (".h", ".cpp")]
    out = subprocess.run(
        [shutil.which("ctags-universal") or "ctags", "--output-format=json", "--fields=+neKS", "--c++-kinds=+p", "-f", "-"] + files,
        check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        try:
            yield json.loads(line)
        except json.JSONDecodeError:
            pass


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "Sources"
    methods = defaultdict(set)
    long_functions = []
    for tag in tags(root):
        kind, scope_kind = tag.get("kind"), tag.get("scopeKind")
        if kind in ("prototype", "function") and scope_kind in ("class", "struct"):
            if tag["path"].endswith(".h"):
                methods[tag["scope"]].add(tag["name"] + tag.get("signature", ""))
        if kind == "function" and "end" in tag:
            length = tag["end"] - tag["line"] + 1
            name = (tag.get("scope", "") + "::" + tag["name"]).lstrip(":")
            exempt = any(tag["path"].endswith(f) and tag["name"] == n for f, n in EXEMPT_FUNCTIONS)
            if length > MAX_LINES and not exempt:
                long_functions.append((length, name, f'{tag["path"]}:{tag["line"]}'))
    big_classes = sorted(((len(m), c) for c, m in methods.items() if len(m) > MAX_METHODS), reverse=True)
    for count, cls in big_classes:
        print(f"class {cls}: {count} methods")
    for length, name, where in sorted(long_functions, reverse=True):
        print(f"function {name}: {length} lines ({where})")
    print(f"{len(big_classes)} classes over {MAX_METHODS} methods, "
          f"{len(long_functions)} functions over {MAX_LINES} lines")
    return 1 if big_classes or long_functions else 0


if __name__ == "__main__":
    sys.exit(main())
