#!/usr/bin/env python3
"""Fails when a name in the sources uses the `m_` prefix: members end in `_` instead.

Comments, string and character literals are skipped, so a line of prose or a format string may
still say "m_x". --inject adds a line of code as if it were one more header, so a test can check
that a prefixed member is caught and that text inside comments and strings is not.
"""
import argparse
import os
import re
import sys

PREFIXED = re.compile(r"\bm_[A-Za-z]\w*")
TRAILING = re.compile(r"\b[A-Za-z]\w*_\b")
# Comments, raw strings, strings and characters, in the order the lexer would meet them.
NOT_CODE = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_only(text):
    # Keeps the line breaks of what it blanks, so line numbers still match the file.
    return NOT_CODE.sub(lambda m: "\n" * m.group(0).count("\n"), text)


def sources(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, root), f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", required=True)
    parser.add_argument("--inject", action="append", default=[])
    args = parser.parse_args()
    files = list(sources(args.sources)) + [("injected.h", line) for line in args.inject]
    found, trailing = [], 0
    for path, text in files:
        code = code_only(text)
        trailing += len(TRAILING.findall(code))
        for number, line in enumerate(code.split("\n"), 1):
            found += [f"{path}:{number}: {name}" for name in PREFIXED.findall(line)]
    for hit in found:
        print(hit)
    print(f"{len(files)} files, {trailing} names with a trailing _, {len(found)} with the m_ prefix")
    if trailing == 0:
        print("FAIL: no member with a trailing _ found; is --sources the source folder?")
        return 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
