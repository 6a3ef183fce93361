#!/usr/bin/env python3
"""Writes the outside lists the built-in colour books are checked against:

  tests/calculator/color/CssNamedColors.inc    every CSS named colour, from Debian's node-color-name
                                               (apt-get install node-color-name)
  tests/calculator/color/MaterialPalette.inc   every hue and shade of the published material palette,
                                               from the npm package material-colors (installed here
                                               into a temporary folder with npm)

Both tables hold the whole outside list; the test says which rows the books leave out and why.
Run from anywhere: python3 tools/make_color_book_references.py
"""
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.normpath(os.path.join(HERE, "..", "tests", "calculator", "color"))
COLOR_NAME = "/usr/share/nodejs/color-name"
MATERIAL = "material-colors@1.2.6"


def node_json(expression):
    out = subprocess.run(["node", "-e", "process.stdout.write(JSON.stringify(%s))" % expression],
                         capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def css():
    version = node_json('require("%s/package.json").version' % COLOR_NAME)
    colours = node_json('require("%s")' % COLOR_NAME)
    with open(os.path.join(TESTS, "CssNamedColors.inc"), "w") as f:
        f.write("// Written by tools/make_color_book_references.py from Debian's node-color-name (color-name %s):\n"
                % version)
        f.write("// every CSS named colour, name and red, green, blue. Do not edit.\n")
        for name in sorted(colours):
            r, g, b = colours[name]
            f.write('{"%s", %d, %d, %d},\n' % (name, r, g, b))


def material():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["npm", "install", "--no-save", "--no-audit", "--no-fund", "--prefix", folder, MATERIAL],
                       check=True, capture_output=True)
        package = os.path.join(folder, "node_modules", "material-colors")
        with open(os.path.join(package, "package.json")) as f:
            version = json.load(f)["version"]
        with open(os.path.join(package, "dist", "colors.json")) as f:
            palette = json.load(f)
    with open(os.path.join(TESTS, "MaterialPalette.inc"), "w") as f:
        f.write("// Written by tools/make_color_book_references.py from the npm package material-colors %s:\n"
                % version)
        f.write("// every hue and shade of the material palette as published there, in its order. Do not edit.\n")
        for hue, shades in palette.items():
            if isinstance(shades, str):
                f.write('{"%s", "", "%s"},\n' % (hue, shades))
                continue
            for shade, value in shades.items():
                f.write('{"%s", "%s", "%s"},\n' % (hue, shade, value))


if __name__ == "__main__":
    css()
    material()
