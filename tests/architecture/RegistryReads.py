#!/usr/bin/env python3
"""Fails when code outside the composition root reads the platform registry.

  RegistryReads.py --sources Sources [--allow FOLDER ...] [--inject FILE=TEXT ...]

Each class gets the platform services it uses by constructor; only Sources/shell/ looks them up.
A read is `service<T>()`, `services()`, `worldState<T>()`, `findShared<T>()`, a `Registry` held by
name, or `find<T>()` on a variable named `services` or `registry`. The registry's own files and the
functions that fill it (`install()` or `installSomething()`, with the body each defines) are
not counted. Comments and strings are skipped.

Prints each file with its count and the count per folder; exits 1 when a file outside the allowed
folders reads the registry. --allow names a folder or file under Sources (e.g. taskbar) whose reads are
printed but not counted against the check. --inject adds text to a file (or a new one) as if it
were there, so a test can show that a new read is noticed.
"""
import argparse
import os
import re
import sys
from collections import Counter

READ = re.compile(
    r"\bservice\s*<|\bservices\s*\(\s*\)|\bworldState\s*<|\bfindShared\s*<|\bRegistry\s*[&*]|"
    r"\b(?:services|registry)\s*(?:\.|->)\s*find\s*<")
# The registry itself and the one place allowed to read it.
OWN_FILES = {"platform/Services.h", "platform/Services.cpp", "platform/WorldState.h"}
ROOT = "shell/"
# Comments, raw strings, strings and characters, in the order the lexer would meet them.
NOT_CODE = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A function definition at the start of a line whose name starts with install: the installers.
INSTALLER = re.compile(r"^[\w:<>&*\s]*?\binstall(?:[A-Z]\w*)?\s*\([^;{]*\)\s*(?:const\s*)?\{", re.M)


def code_only(text):
    # Keeps the line breaks of what it blanks, so line numbers still match the file.
    return NOT_CODE.sub(lambda m: "\n" * m.group(0).count("\n"), text)


def without_installers(code):
    """Blanks the bodies of the install functions; keeps line breaks."""
    out, pos = [], 0
    for m in INSTALLER.finditer(code):
        if m.start() < pos:
            continue
        depth, i = 0, m.end() - 1
        while i < len(code):
            if code[i] == "{":
                depth += 1
            elif code[i] == "}":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        out.append(code[pos:m.start()])
        out.append("\n" * code[m.start():i + 1].count("\n"))
        pos = i + 1
    out.append(code[pos:])
    return "".join(out)


def sources(root, injected):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    files[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    for item in injected:
        name, text = item.split("=", 1)
        files[name] = files.get(name, "") + "\n" + text + "\n"
    return files


def reads(text):
    code = without_installers(code_only(text))
    return [code.count("\n", 0, m.start()) + 1 for m in READ.finditer(code)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True)
    parser.add_argument("--allow", action="append", default=[],
                        help="a folder or file under the sources not yet converted: printed, not failed")
    parser.add_argument("--inject", action="append", default=[], help="FILE=TEXT")
    args = parser.parse_args()
    allowed = [a.strip("/") for a in args.allow]

    per_folder, failing, allowed_reads = Counter(), [], 0
    for name, text in sorted(sources(args.sources, args.inject).items()):
        if name in OWN_FILES or name.startswith(ROOT):
            continue
        lines = reads(text)
        if not lines:
            continue
        folder = name.split("/")[0]
        per_folder[folder] += len(lines)
        where = ", ".join(str(n) for n in lines)
        if any(name == a or name.startswith(a + "/") for a in allowed):
            allowed_reads += len(lines)
            print(f"  allowed {name}: {len(lines)} (lines {where})")
        else:
            failing.append(name)
            print(f"  READS THE REGISTRY {name}: {len(lines)} (lines {where})")
    print("Registry reads per folder: " +
          (", ".join(f"{f} {n}" for f, n in sorted(per_folder.items())) or "none"))
    if failing:
        count = sum(len(reads(t)) for n, t in sources(args.sources, args.inject).items() if n in failing)
        print(f"FAIL: {count} registry reads in {len(failing)} files outside Sources/shell/ and the "
              f"allowed folders; pass the services by constructor instead")
        return 1
    print(f"OK: no registry read outside Sources/shell/ and the allowed folders ({allowed_reads} allowed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
