#!/usr/bin/env python3
"""The web plugin takes the program's own symbols from the executable that loads it. A symbol of
the program the plugin uses that the executable does not export leaves every web view unloadable
(the loader resolves them all at once), which no test linking the libraries statically sees."""
import subprocess
import sys


def symbols(path, undefined):
    flag = "--undefined-only" if undefined else "--defined-only"
    out = subprocess.run(["nm", "-D", flag, path], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.split()}


def main():
    executable, plugin = sys.argv[1], sys.argv[2]
    # The program's own code is in its namespace; Qt's and the C library's come from their libraries.
    needed = {s for s in symbols(plugin, True) if "7tovrika" in s}
    missing = sorted(needed - symbols(executable, False))
    for name in missing:
        demangled = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()
        print(f"the plugin needs {demangled or name}, which the executable does not export")
    if not needed:
        print("the plugin uses none of the program's symbols: the check read nothing")
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
