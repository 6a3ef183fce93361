#!/usr/bin/env python3
"""Fails when a source file reads a Boolean setting with a default of its own.

A flag's default lives in one table (Sources/app/FeatureSwitchList.cpp, Sources/app/Settings.cpp);
the program reads `flag(key)`. A read such as `flag(K::taskbarEnabled, false)` repeats the default
and drifts from the table when it changes. --inject adds a line to check, so a test can see the
check name it.
"""
import argparse
import os
import re
import sys

READ = re.compile(r"\b[fF]lag\(\s*[\w:]+\s*,\s*(true|false)\s*\)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True)
    parser.add_argument("--inject", action="append", default=[])
    args = parser.parse_args()
    found = []
    for folder, _, files in os.walk(args.sources):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if READ.search(line):
                        found.append(f"{os.path.relpath(path, args.sources)}:{number}: {line.strip()}")
    for number, line in enumerate(args.inject, 1):
        if READ.search(line):
            found.append(f"injected:{number}: {line.strip()}")
    for line in found:
        print(f"own default: {line}")
    print(f"{len(found)} reads with a default of their own")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
