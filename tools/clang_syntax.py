#!/usr/bin/env python3
"""Compiles every source of the product with clang, syntax only, in the flags the build gives it.

The fuzz build (clang with sanitizers) builds the whole tree, while the everyday build and CI use
gcc; what only clang refuses (an incomplete type in a container, a structured binding captured by
a lambda) would otherwise show first in the fuzz build. Usage:
    clang_syntax.py BUILD_DIR SOURCE_DIR [--under Sources/calculator] [--clang clang++-14] [--jobs N]
Exits 1 naming each file clang refuses, with its first errors.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys


def clang_command(entry, clang, compat):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    # The fuzz build's stand-ins for what clang 14 lacks in this system's C++ library come first.
    out = [clang, "-fsyntax-only", "-w", "-isystem", compat]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-Werror", "-MD", "-MMD") or a.startswith(("-W", "-O", "-g", "-fvect-cost-model")):
            continue
        out.append(a)
    return out


def check(entry, clang, compat):
    run = subprocess.run(clang_command(entry, clang, compat), cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode == 0:
        return None
    errors = [line for line in run.stderr.splitlines() if "error:" in line]
    return entry["file"], errors[:5] or run.stderr.splitlines()[:5]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("sources")
    parser.add_argument("--under", default="Sources")
    parser.add_argument("--clang", default="clang++-14")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    opts = parser.parse_args()
    if not shutil.which(opts.clang):
        print(f"{opts.clang} is not installed")
        return 1
    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        entries = json.load(f)
    root = os.path.realpath(os.path.join(opts.sources, opts.under)) + os.sep
    compat = os.path.join(os.path.realpath(opts.sources), "fuzz", "compat")
    product = [e for e in entries if os.path.realpath(e["file"]).startswith(root)]
    if not product:
        print("no product source in the compile commands")
        return 1
    refused = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for result in pool.map(lambda e: check(e, opts.clang, compat), product):
            if result:
                refused.append(result)
    for path, errors in refused:
        print(f"{os.path.relpath(path, opts.sources)}:")
        for line in errors:
            print(f"    {line}")
    print(f"{len(product) - len(refused)} of {len(product)} sources compile with {opts.clang}")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
