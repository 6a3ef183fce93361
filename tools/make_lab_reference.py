#!/usr/bin/env python3
"""Writes tests/calculator/color/LabReference.inc: CIELAB (D50) colours with their sRGB values as
Little CMS computes them, the outside reference of the colour books' Lab conversion.

Needs lcms2's transicc (Debian: apt-get install liblcms2-utils). Run from anywhere:
    python3 tools/make_lab_reference.py
The conversion is transicc's built-in D50 Lab profile to its built-in sRGB profile, relative
colorimetric, bounded (out-of-gamut components clipped to 0...255), each value on 0...255 with
four decimals.
"""
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "tests", "calculator", "color", "LabReference.inc"))


def inputs():
    rows = []
    # A grid over the whole Lab range, in and out of the sRGB gamut.
    for L in (0, 1, 5, 8, 10, 25, 50, 75, 90, 100):
        for a in (-128, -100, -60, -20, -5, 0, 5, 20, 60, 100, 127):
            for b in (-128, -100, -60, -20, -5, 0, 5, 20, 60, 100, 127):
                rows.append((float(L), float(a), float(b)))
    # The lightness steps of a binary book's byte (L = byte * 100 / 255) on the neutral axis and
    # near it, where the dark end's linear segment matters.
    for byte in range(0, 256, 5):
        for a, b in ((0, 0), (3, -2), (-7, 9)):
            rows.append((byte * 100 / 255, float(a), float(b)))
    return rows


def main():
    rows = inputs()
    text = "".join("%.10f %.10f %.10f\n" % r for r in rows)
    result = subprocess.run(["transicc", "-t1", "-s", "-i*Lab", "-o*sRGB"], input=text, capture_output=True,
                            text=True, check=True)
    values = re.findall(r"R=(-?[0-9.]+) G=(-?[0-9.]+) B=(-?[0-9.]+)", result.stdout)
    if len(values) != len(rows):
        raise SystemExit("transicc gave %d results for %d inputs" % (len(values), len(rows)))
    with open(OUT, "w") as f:
        version = re.search(r"\[(LittleCMS [0-9.]+)\]", result.stderr + result.stdout)
        f.write("// Written by tools/make_lab_reference.py from lcms2's transicc (%s): L, a, b (D50),\n"
                % (version.group(1) if version else "version not reported"))
        f.write("// then sRGB R, G, B on 0...255, relative colorimetric, clipped. Do not edit.\n")
        for (L, a, b), (r, g, bl) in zip(rows, values):
            f.write("{%.10g, %.10g, %.10g, %s, %s, %s},\n" % (L, a, b, r, g, bl))


if __name__ == "__main__":
    main()
