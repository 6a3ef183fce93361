#!/usr/bin/env python3
"""Fails when the architecture guide names a file or folder of the repository that does not exist.

Every `code span` whose first path component is a top-level entry of the repository (Sources/,
tests/, cmake/, ...) must name an existing file or folder. --inject adds a span, so a test can
check that a missing path is caught.
"""
import argparse
import os
import re
import sys


def top_level_names(root):
    # The build folders are made by the build, not kept in the repository.
    return {n for n in os.listdir(root) if not n.startswith("build")}


def named_paths(text, tops):
    for span in re.findall(r"`([^`\n]+)`", text):
        path = span.strip()
        if " " in path or "://" in path:
            continue
        first = path.split("/", 1)[0]
        if "/" in path and first in tops:
            yield path.rstrip("/")
        elif "/" not in path and path in tops:
            yield path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--guide", required=True)
    parser.add_argument("--inject", action="append", default=[])
    args = parser.parse_args()
    with open(args.guide, encoding="utf-8") as f:
        text = f.read()
    text += "".join(f"\n`{p}`" for p in args.inject)
    tops = top_level_names(args.root)
    checked, missing = 0, []
    for path in named_paths(text, tops):
        checked += 1
        if not os.path.exists(os.path.join(args.root, path)):
            missing.append(path)
    for path in missing:
        print(f"missing: {path}")
    print(f"{checked} paths named, {len(missing)} missing")
    if checked == 0:
        print("FAIL: the guide names no path of the repository")
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
