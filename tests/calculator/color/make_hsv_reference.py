#!/usr/bin/env python3
"""Writes HsvReference.inc: RGB <-> HSV values from Python's colorsys, the outside reference of the
colour tools' hue, saturation and brightness. Run from this folder: python3 make_hsv_reference.py"""
import colorsys

# Channel values that cover the corners, the greys, each sector and its borders, and odd values.
LEVELS = [0, 1, 51, 127, 128, 133, 200, 230, 254, 255]
HUES = [0.0, 1 / 12, 1 / 6, 0.25, 1 / 3, 0.5, 0.6, 2 / 3, 0.75, 5 / 6, 0.99, 0.999999]
SV = [0.0, 0.05, 0.5, 0.78, 1.0]


def number(x):
    return repr(float(x))


def main():
    lines = ["// Written by make_hsv_reference.py from Python's colorsys; do not edit.",
             "// RGB channels (0...255) to hue, saturation and value (colorsys.rgb_to_hsv).",
             "static const HsvFromRgb hsvFromRgb[] = {"]
    for r in LEVELS:
        for g in LEVELS:
            for b in LEVELS:
                h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                lines.append(f"    {{{r}, {g}, {b}, {number(h)}, {number(s)}, {number(v)}}},")
    lines.append("};")
    lines.append("// Hue, saturation and value to RGB components 0...1 (colorsys.hsv_to_rgb).")
    lines.append("static const RgbFromHsv rgbFromHsv[] = {")
    for h in HUES:
        for s in SV:
            for v in SV:
                r, g, b = colorsys.hsv_to_rgb(h, s, v)
                lines.append(f"    {{{number(h)}, {number(s)}, {number(v)}, {number(r)}, {number(g)}, {number(b)}}},")
    lines.append("};")
    with open("HsvReference.inc", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
