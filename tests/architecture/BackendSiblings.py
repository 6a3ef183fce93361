#!/usr/bin/env python3
"""The platform backends are siblings: each implements the interfaces of Sources/platform/ itself.

A class in platform/linux/ or platform/x11/ may derive from an interface (a class declared in a
header directly in Sources/platform/), from Qt, or from a helper that implements no interface; never
from a backend (a class that implements an interface, in any backend folder) nor from anything in
platform/sim/. No linux/ or x11/ source includes a platform/sim/ header.

  BackendSiblings.py --platform Sources/platform [--inject FILE=TEXT ...]

FILE is relative to the platform folder; TEXT is added to it before the check, to show that the
check notices. Exits 1 and prints one line per fault.
"""
import argparse
import os
import re
import sys

BACKENDS = ("sim", "linux", "x11")
CHECKED = ("linux", "x11")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# "class Name [final] [: bases] {" over any number of lines; not "enum class", not "Outer::Inner".
CLASS = re.compile(r"(?<!enum )\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)([^{;]*))?\{")


def sources(root):
    for folder in ("",) + BACKENDS:
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")) and os.path.isfile(os.path.join(path, name)):
                yield os.path.join(folder, name) if folder else name


def bases_of(text):
    """Each base name, without access, namespace or template arguments."""
    names, depth, part = [], 0, ""
    for ch in text + ",":
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            words = re.sub(r"<.*", "", part).split()
            words = [w for w in words if w not in ("public", "protected", "private", "virtual")]
            if words:
                names.append(words[-1])
            part = ""
        else:
            part += ch
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", required=True)
    parser.add_argument("--inject", action="append", default=[])
    args = parser.parse_args()

    texts = {}
    for rel in sources(args.platform):
        with open(os.path.join(args.platform, rel), encoding="utf-8") as f:
            texts[rel] = f.read()
    for item in args.inject:
        rel, _, text = item.partition("=")
        texts[rel] = texts.get(rel, "") + "\n" + text + "\n"

    folder_of = {}  # class name -> folder ("" for the interfaces)
    declared = {}  # (folder, class name) -> [(base as written, file)]
    for rel, text in texts.items():
        folder = os.path.dirname(rel)
        for name, base_text in CLASS.findall(COMMENT.sub("", text)):
            folder_of.setdefault(name, folder)
            declared[(folder, name)] = (bases_of(base_text), rel)

    def where(base):
        """The folder of a base as written: its namespace names sim's, else where it is declared."""
        if base.startswith("sim::"):
            return "sim"
        return folder_of.get(base.split("::")[-1])

    def implements_interface(folder, name, seen=()):
        bases, _ = declared.get((folder, name), ([], ""))
        for base in bases:
            f = where(base)
            short = base.split("::")[-1]
            if f == "":
                return True
            if f in BACKENDS and (f, short) not in seen and implements_interface(f, short, seen + ((f, short),)):
                return True
        return False

    faults = []
    for rel, text in sorted(texts.items()):
        folder = os.path.dirname(rel)
        if folder not in CHECKED:
            continue
        for header in INCLUDE.findall(text):
            if header.startswith("platform/sim/") or header.startswith("../sim/"):
                faults.append(f"{rel} includes {header}")
    for (folder, name), (bases, rel) in sorted(declared.items()):
        if folder not in CHECKED:
            continue
        for base in bases:
            f = where(base)
            short = base.split("::")[-1]
            if f == "sim":
                faults.append(f"{rel}: {name} derives from {short} of platform/sim/")
            elif f in BACKENDS and implements_interface(f, short):
                faults.append(f"{rel}: {name} derives from {short}, a backend of platform/{f}/")

    for fault in faults:
        print(fault)
    if faults:
        print(f"FAIL: {len(faults)} backend(s) not siblings")
        return 1
    checked = sum(1 for (folder, _) in declared if folder in CHECKED)
    print(f"OK: {checked} classes of platform/linux and platform/x11 derive only from interfaces and helpers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
