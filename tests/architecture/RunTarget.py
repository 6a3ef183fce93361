#!/usr/bin/env python3
"""Fails when what `make run` builds (the target tovrika_bundles_complete) reaches a test, benchmark
or fuzz replay, or misses a program the bundles carry.

A first `make run` builds only this target; a test program among its inputs makes the user wait
for the whole tree before anything starts. --inject adds an input path, so a test can see the check
name it.
"""
import argparse
import os
import re
import subprocess
import sys

# The programs and resource steps the bundles are made of, as the target names them.
NEEDED = ["Sources/shell/tovrika", "Sources/dictation/tovrika_transcribe", "Sources/PlugIns/libtovrika_web.so",
          "Sources/calculator/tools/tovrika_spreadsheet_resources", "Sources/shell/tovrika_bundle_resources"]
NOT_FOR_RUNNING = re.compile(r"^(tests|bench|fuzz)/")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ninja", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--inject", action="append", default=[])
    args = parser.parse_args()
    def ninja(*tool):
        return subprocess.run([args.ninja, "-C", args.build, "-t", *tool], capture_output=True, text=True,
                              check=True).stdout.splitlines()

    # Every file the target is built from, recursively, as paths under the build or source folder.
    build, source = os.path.realpath(args.build) + "/", os.path.realpath(args.source) + "/"
    inputs = []
    for line in ninja("inputs", "tovrika_bundles_complete") + args.inject:
        path = line.strip()
        for root in (build, source):
            if path.startswith(root):
                path = path[len(root):]
        inputs.append(path)
    extra = sorted(p for p in inputs if NOT_FOR_RUNNING.search(p))
    direct = [line.strip() for line in ninja("query", "Sources/shell/tovrika_bundles_complete")]
    missing = [n for n in NEEDED if n not in direct]
    for p in extra:
        print(f"not needed to run: {p}")
    for n in missing:
        print(f"missing: {n}")
    if extra or missing:
        print(f"FAIL: {len(extra)} inputs not needed to run, {len(missing)} parts of the bundles missing")
        return 1
    print(f"OK: {len(inputs)} inputs, none for the tests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
