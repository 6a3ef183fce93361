#!/usr/bin/python3
"""Writes tests/calculator/window/UnitReference.inc: every unit of the unit converter with its size
in its category's base unit as GNU units computes it (Debian: apt-get install units).

Each unit is looked up by its English name (spaces dropped), so a name GNU units does not know
fails here; where GNU units spells or defines a unit differently, the expression to ask is given
next to it, with the reason. Run from the repository root when the table should change; the tests
read the committed table and need no tool:   /usr/bin/python3 tools/make_unit_reference.py
"""
import subprocess

# (category, base expression for GNU units, [(symbol, English name, expression or None)])
CATEGORIES = [
    ("Length", "m", [
        ("nm", "nanometre", None), ("µm", "micrometre", None), ("mm", "millimetre", None),
        ("cm", "centimetre", None), ("m", "metre", None), ("km", "kilometre", None),
        ("inch", "inch", None), ("ft", "foot", None), ("yd", "yard", None), ("mile", "mile", None),
        ("n.mile", "nautical mile", None), ("ls", "light second", None),
        ("au", "astronomical unit", None), ("ly", "light year", None), ("pc", "parsec", None),
        ("kpc", "kiloparsec", None), ("Mpc", "megaparsec", None),
        ("R☉", "solar radius", "sunradius"),  # GNU units' name for it
        ("Å", "angstrom", None), ("pm", "picometre", None),
        ("fm", "femtometre (fermi)", "fermi"), ("a₀", "Bohr radius", None),
    ]),
    ("Mass", "kg", [
        ("µg", "microgram", None), ("mg", "milligram", None), ("g", "gram", None),
        ("kg", "kilogram", None), ("t", "tonne", None), ("oz", "ounce", None), ("lb", "pound", None),
        ("ct", "carat", None), ("u", "atomic mass unit", None), ("mₑ", "electron mass", None),
        ("MeV/c²", "mass as MeV/c²", "MeV/c^2"),
    ]),
    ("Area", "m^2", [
        ("mm²", "square millimetre", "mm^2"), ("cm²", "square centimetre", "cm^2"),
        ("m²", "square metre", "m^2"), ("ha", "hectare", None), ("km²", "square kilometre", "km^2"),
        ("ft²", "square foot", "ft^2"), ("acre", "acre", None),
    ]),
    ("Volume", "m^3", [
        ("ml", "millilitre", None), ("l", "litre", None), ("m³", "cubic metre", "m^3"),
        ("cm³", "cubic centimetre", "cm^3"), ("gal", "US gallon", None),
        ("cup", "cup", "240 ml"),  # the 240 ml cup; GNU units' cup is the US customary one
    ]),
    ("Speed", "m/s", [
        ("m/s", "metres per second", "m/s"), ("km/h", "kilometres per hour", "km/hour"),
        ("mph", "miles per hour", "mile/hour"), ("knot", "knot", None),
        ("ft/s", "feet per second", "ft/s"),
    ]),
    ("Force", "N", [
        ("N", "newton", None), ("kN", "kilonewton", None), ("dyn", "dyne", None),
        ("kgf", "kilogram-force", "kilogram force"), ("lbf", "pound-force", "pound force"),
    ]),
    ("Pressure", "Pa", [
        ("Pa", "pascal", None), ("hPa", "hectopascal", None), ("kPa", "kilopascal", None),
        ("MPa", "megapascal", None), ("bar", "bar", None), ("atm", "standard atmosphere", "atm"),
        ("mmHg", "millimetre of mercury", "mmHg"), ("psi", "pounds per square inch", "pound force/inch^2"),
    ]),
    ("Energy", "J", [
        ("J", "joule", None), ("kJ", "kilojoule", None), ("MJ", "megajoule", None),
        ("cal", "calorie", None), ("kcal", "kilocalorie", None), ("Wh", "watt-hour", "watt hour"),
        ("kWh", "kilowatt-hour", "kilowatt hour"), ("eV", "electronvolt", None),
        ("BTU", "British thermal unit", "britishthermalunit"), ("meV", "millielectronvolt", None),
        ("keV", "kiloelectronvolt", None), ("MeV", "megaelectronvolt", None),
        ("GeV", "gigaelectronvolt", None), ("Ha", "hartree (atomic unit of energy)", "hartree"),
        ("Ry", "rydberg", None), ("erg", "erg", None),
    ]),
    ("Power", "W", [
        ("W", "watt", None), ("kW", "kilowatt", None), ("MW", "megawatt", None),
        ("hp", "horsepower (mechanical)", "horsepower"), ("PS", "metric horsepower", None),
    ]),
    ("Frequency", "Hz", [
        ("Hz", "hertz", None), ("kHz", "kilohertz", None), ("MHz", "megahertz", None),
        ("GHz", "gigahertz", None),
        # GNU units' rpm is an angular velocity (2π rad/min); here it counts turns per minute.
        ("rpm", "revolutions per minute", "1/min"),
    ]),
    ("Time", "s", [
        ("as", "attosecond", None), ("fs", "femtosecond", None), ("ps", "picosecond", None),
        ("ns", "nanosecond", None), ("µs", "microsecond", None), ("ms", "millisecond", None),
        ("s", "second", None), ("min", "minute", None), ("h", "hour", None), ("day", "day", None),
        ("week", "week", None),
    ]),
    ("Angle", "radian", [
        ("rad", "radian", None), ("°", "degree", None),
        ("grad", "gradian", "gon"),  # GNU units' name for it
        ("′", "arcminute", None), ("″", "arcsecond", None), ("turn", "full turn", "turn"),
    ]),
    ("Electric current", "A", [
        ("µA", "microampere", None), ("mA", "milliampere", None), ("A", "ampere", None),
        ("kA", "kiloampere", None),
    ]),
    ("Voltage", "V", [
        ("µV", "microvolt", None), ("mV", "millivolt", None), ("V", "volt", None),
        ("kV", "kilovolt", None),
    ]),
    ("Resistance", "ohm", [
        ("mΩ", "milliohm", None), ("Ω", "ohm", None), ("kΩ", "kiloohm", None),
        ("MΩ", "megaohm", None),
    ]),
    ("Data", "byte", [
        ("bit", "bit", None), ("B", "byte", None), ("KB", "kibibyte (1024 B)", "kibibyte"),
        ("MB", "mebibyte (1024 KB)", "mebibyte"), ("GB", "gibibyte (1024 MB)", "gibibyte"),
        ("TB", "tebibyte (1024 GB)", "tebibyte"),
    ]),
    ("Radioactivity", "Bq", [
        ("Bq", "becquerel", None), ("kBq", "kilobecquerel", None), ("MBq", "megabecquerel", None),
        ("GBq", "gigabecquerel", None), ("µCi", "microcurie", None), ("mCi", "millicurie", None),
        ("Ci", "curie", None), ("Rd", "rutherford", None),
    ]),
    ("Absorbed dose", "Gy", [
        ("µGy", "microgray", None), ("mGy", "milligray", None), ("Gy", "gray", None),
        ("rad", "rad (absorbed dose)", "rad"),  # GNU units' rad is the dose unit
        ("erg/g", "erg per gram", "erg/gram"),
    ]),
    ("Equivalent dose", "Sv", [
        ("µSv", "microsievert", None), ("mSv", "millisievert", None), ("Sv", "sievert", None),
        ("mrem", "millirem", None), ("rem", "rem", None),
    ]),
    ("Exposure", "C/kg", [
        ("C/kg", "coulomb per kilogram", "coulomb/kilogram"), ("mR", "milliroentgen", None),
        ("R", "roentgen", None),
    ]),
    ("Action", "J s", [
        ("J·s", "joule-second", "joule second"), ("erg·s", "erg-second", "erg second"),
        ("ħ", "reduced Planck constant", "hbar"), ("h", "Planck constant", "h"),
        ("eV·s", "electronvolt-second", "electronvolt second"),
    ]),
    ("Magnetic flux density", "T", [
        ("nT", "nanotesla", None), ("µT", "microtesla", None), ("mT", "millitesla", None),
        ("T", "tesla", None), ("G", "gauss", None), ("kG", "kilogauss", None),
    ]),
]


def gnu_units(expr, base):
    out = subprocess.run(["units", "-t", "-d", "15", expr, base], capture_output=True, text=True,
                         env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    if out.returncode != 0:
        raise SystemExit(f"units {expr!r} {base!r}: {out.stdout.strip()} {out.stderr.strip()}")
    text = out.stdout.strip()
    return float(text)  # fails loudly on "Unknown unit" or "conformability error"


def cpp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


lines = ["#ifndef TOVRIKA_UNIT_TEMPERATURES", "// Written by tools/make_unit_reference.py from GNU units " +
         subprocess.run(["units", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
         .replace("GNU Units version ", "") + "; do not edit.",
         "// { category, symbol, English name, GNU units expression, size in the base unit }"]
for category, base, units in CATEGORIES:
    for symbol, name, expr in units:
        query = expr if expr else name.replace(" ", "").lower()
        value = gnu_units(query, base)
        lines.append("{%s, %s, %s, %s, %s}," % (cpp_string(category), cpp_string(symbol),
                                                cpp_string(name), cpp_string(query), repr(value)))
lines.append("#endif")
# Temperatures have no factor: a few conversions through GNU units' temperature functions.
TEMPERATURES = {"°C": "tempC", "°F": "tempF", "K": "tempK"}
lines.append("#ifdef TOVRIKA_UNIT_TEMPERATURES")
lines.append("// { value, from, to, converted }")
for value, a, b in [(100, "°C", "°F"), (98.6, "°F", "°C"), (0, "K", "°F"), (-40, "°C", "°F"), (451, "°F", "K"),
                    (21.5, "°C", "K"), (300, "K", "°C"), (-273.15, "°C", "°F")]:
    converted = gnu_units(f"{TEMPERATURES[a]}({value})", TEMPERATURES[b])
    lines.append("{%r, %s, %s, %r}," % (float(value), cpp_string(a), cpp_string(b), converted))
lines.append("#endif")
with open("tests/calculator/window/UnitReference.inc", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
print(f"{sum(len(u) for _, _, u in CATEGORIES)} units in {len(CATEGORIES)} categories")
