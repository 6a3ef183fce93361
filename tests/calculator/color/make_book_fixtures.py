#!/usr/bin/env python3
"""Writes the binary colour-book fixtures of the reader tests, encoded here from the field layouts
of the two formats (independently of the C++ readers), and a manifest of what each file should
give:

  fixtures/*.acb, fixtures/*.ase   the books
  fixtures/manifest.json           per file: its reader, the expected entries, the offsets at
                                   which each entry's record is complete (for the truncation
                                   sweep) and where the header ends
  ../../../fuzz/corpus/color_books the same files as seeds of the readers' fuzz target

Expected colours are given in the entry's own space: "rgb", "cmyk", "gray" (components 0...1,
already clamped as the reader clamps them) or "lab" (L, a, b as handed to the Lab conversion).
Run it from anywhere: python3 tests/calculator/color/make_book_fixtures.py
"""
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "color_books"))


def u16(v):
    return struct.pack(">H", v)


def u32(v):
    return struct.pack(">I", v)


def f32(v):
    return struct.pack(">f", v)


def as_f32(v):
    """The value a big-endian single-precision field holds."""
    return struct.unpack(">f", f32(v))[0]


def unit(v):
    """How the reader keeps a component: NaN as 0, clamped to 0...1."""
    if math.isnan(v):
        return 0.0
    return min(max(v, 0.0), 1.0)


def utf16(text):
    return text.encode("utf-16-be", "surrogatepass")


# ---------------------------------------------------------------- binary books ("8BCB")

def acb_text(text):
    data = utf16(text)
    return u32(len(data) // 2) + data


def acb(records, space, count=None, header_texts=None, trailer=b""):
    """records: (name bytes as an ACB text field, 6 code bytes, component bytes, expected entry)."""
    texts = header_texts
    if texts is None:
        texts = [acb_text(t) for t in ("$$$/fixture/title=Fixture book", "FX ", " C", "made by the test script")]
    out = b"8BCB" + u16(1) + u16(3001) + b"".join(texts)
    out += u16(len(records) if count is None else count) + u16(8) + u16(0) + u16(space)
    header_end = len(out)
    ends, entries = [], []
    for name, code, components, expected in records:
        assert len(code) == 6
        out += name + code + bytes(components)
        ends.append(len(out))
        entries.append(expected)
    return out + trailer, header_end, ends, entries


def rgb_record(name, code, r, g, b, shown=None):
    return (acb_text(name), code, (r, g, b),
            {"name": name if shown is None else shown, "rgb": [r / 255, g / 255, b / 255]})


def cmyk_record(name, code, c, m, y, k):
    return (acb_text(name), code, (c, m, y, k),
            {"name": name, "cmyk": [1 - c / 255, 1 - m / 255, 1 - y / 255, 1 - k / 255]})


def lab_record(name, code, l, a, b):
    return (acb_text(name), code, (l, a, b), {"name": name, "lab": [l * 100 / 255, a - 128, b - 128]})


RGB_RECORDS = [
    rgb_record("Ochre Field", b"OF 001", 204, 119, 34),
    rgb_record("R\u00f6d \u2013 \u2713", b"RD 002", 255, 0, 0),
    rgb_record("\U0001F3A8 Palette", b"PT 003", 1, 2, 3),
]


def acb_files():
    files = {}
    files["rgb.acb"] = acb(RGB_RECORDS, 0)
    # Spaces the reader does not take (HSB, greyscale): no entries at all.
    for name, space in (("hsb.acb", 1), ("greyscale.acb", 8)):
        data, header_end, _, _ = acb(RGB_RECORDS, space)
        files[name] = (data, header_end, [], [])
    files["cmyk.acb"] = acb([
        cmyk_record("No ink", b"CM 001", 255, 255, 255, 255),
        cmyk_record("Full ink", b"CM 002", 0, 0, 0, 0),
        cmyk_record("Mixed", b"CM 003", 127, 64, 255, 200),
    ], 2)
    files["lab.acb"] = acb([
        lab_record("White", b"LB 001", 255, 128, 128),
        lab_record("Black", b"LB 002", 0, 128, 128),
        lab_record("Warm", b"LB 003", 160, 170, 200),
        lab_record("Cool", b"LB 004", 100, 140, 60),
    ], 7)
    # Records without names are listed by their code, trimmed of blanks and tabs; a code that is
    # not ASCII is empty.
    files["codes.acb"] = acb([
        rgb_record("", b" AB12 ", 10, 20, 30, shown="AB12"),
        rgb_record("", b"\tX9 \t ", 40, 50, 60, shown="X9"),
        rgb_record("", b"\xc0DE 01", 70, 80, 90, shown=""),
        rgb_record("  Spaced name ", b"NM 001", 100, 110, 120),
    ], 0)
    five = [rgb_record("Colour %d" % i, b"FV %03d" % i, 50 * i, 255 - 50 * i, 7 * i) for i in range(1, 6)]
    files["five.acb"] = acb(five, 0)
    # A colour count beyond the records: the records there are.
    files["count-more.acb"] = acb(RGB_RECORDS, 0, count=10)
    data, header_end, _, _ = acb(RGB_RECORDS, 0, count=0)
    files["count-zero.acb"] = (data, header_end, [], [])
    # A header text whose count runs past the end: only its count is passed over, and reading
    # goes on with the next field (here the three remaining texts, then the colours).
    overrun_texts = [u32(0xFFFFFFFF), acb_text("FX "), acb_text(" C"), acb_text("description")]
    files["header-overrun.acb"] = acb(RGB_RECORDS, 0, header_texts=overrun_texts)
    # A name that is not UTF-16 (a lone surrogate), or whose count runs past the end, ends the book.
    bad_name = (u32(2) + b"\xd8\x00\x00A", b"BD 002", (1, 1, 1), None)
    data, header_end, ends, entries = acb([RGB_RECORDS[0], bad_name, RGB_RECORDS[2]], 0)
    files["bad-utf16.acb"] = (data, header_end, ends[:1], entries[:1])
    long_name = (u32(0x7FFFFFFF) + utf16("Cut"), b"LN 002", (1, 1, 1), None)
    data, header_end, ends, entries = acb([RGB_RECORDS[0], long_name], 0)
    files["name-overrun.acb"] = (data, header_end, ends[:1], entries[:1])
    files["trailer.acb"] = acb(RGB_RECORDS, 0, trailer=bytes(range(256)) * 2)
    return files


# ---------------------------------------------------------------- swatch exchange ("ASEF")

def ase_name(text, terminator=True):
    data = utf16(text) + (b"\x00\x00" if terminator else b"")
    return u16(len(data) // 2) + data


def ase_colour(name_field, model, values, colour_type=2, padding=b""):
    body = name_field + model + b"".join(f32(v) for v in values)
    values_end = len(body)
    body += u16(colour_type) + padding
    return u16(1), body, values_end


def ase_block(block_type, body):
    return (u16(block_type), body, None)


def ase(blocks, expected, count=None, length_override=None):
    """blocks: (type bytes, body, offset in the body after the values or None). expected: one
    entry or None per block, in order."""
    out = b"ASEF" + u16(1) + u16(0) + u32(len(blocks) if count is None else count)
    header_end = len(out)
    ends, entries = [], []
    for i, ((block_type, body, values_end), exp) in enumerate(zip(blocks, expected)):
        length = len(body) if length_override is None or i not in length_override else length_override[i]
        out += block_type + u32(length)
        start = len(out)
        out += body
        if exp is not None:
            ends.append(start + values_end)
            entries.append(exp)
    return out, header_end, ends, entries


def rgb_entry(name, r, g, b):
    return {"name": name, "rgb": [unit(as_f32(r)), unit(as_f32(g)), unit(as_f32(b))]}


def ase_files():
    files = {}
    group_start = ase_block(0xC001, ase_name("Brand"))
    group_end = ase_block(0xC002, b"")
    files["models.ase"] = ase([
        group_start,
        ase_colour(ase_name("Sky"), b"RGB ", [0.2, 0.52, 0.9], colour_type=0),
        ase_colour(ase_name("Ink"), b"CMYK", [0.1, 0.2, 0.3, 0.4], colour_type=1),
        ase_colour(ase_name("Lab grey"), b"LAB ", [0.5, 0.0, 0.0]),
        ase_colour(ase_name("Half"), b"Gray", [0.5]),
        group_end,
        ase_colour(ase_name("Gr\u00fcn \U0001F33F"), b"RGB ", [0.1, 0.8, 0.3]),
        ase_colour(ase_name("Lab orange"), b"LAB ", [0.7, 35.5, 60.25]),
    ], [
        None,
        rgb_entry("Sky", 0.2, 0.52, 0.9),
        {"name": "Ink", "cmyk": [as_f32(0.1), as_f32(0.2), as_f32(0.3), as_f32(0.4)]},
        {"name": "Lab grey", "lab": [as_f32(0.5) * 100, 0.0, 0.0]},
        {"name": "Half", "gray": [0.5]},
        None,
        rgb_entry("Gr\u00fcn \U0001F33F", 0.1, 0.8, 0.3),
        {"name": "Lab orange", "lab": [as_f32(0.7) * 100, as_f32(35.5), as_f32(60.25)]},
    ])
    # Left out, reading going on: an empty name (only its terminator), a model the reader does not
    # know, a name that is not UTF-16, a block of an unknown type. A body longer than its entry
    # uses is passed over to its declared end.
    files["skipping.ase"] = ase([
        ase_colour(ase_name(""), b"RGB ", [1, 0, 0]),
        ase_colour(ase_name("Hue"), b"HSV ", [0.5, 0.5, 0.5]),
        ase_colour(u16(2) + b"\xdc\x00\x00\x00", b"RGB ", [0, 1, 0]),
        ase_colour(ase_name("Padded"), b"RGB ", [0.25, 0.5, 0.75], padding=b"RGB " + bytes(12)),
        ase_block(0x0003, bytes(range(20))),
        ase_colour(ase_name("No terminator", terminator=False), b"Gray", [0.25]),
        ase_colour(ase_name("\x00\x00Zeros\x00"), b"RGB ", [0, 0, 1]),
    ], [
        None, None, None,
        rgb_entry("Padded", 0.25, 0.5, 0.75),
        None,
        {"name": "No terminator", "gray": [0.25]},
        rgb_entry("Zeros", 0, 0, 1),
    ])
    # Values outside 0...1, infinite or not numbers are clamped (NaN to 0).
    nan, inf = float("nan"), float("inf")
    files["odd-values.ase"] = ase([
        ase_colour(ase_name("Wild"), b"RGB ", [nan, inf, -0.5]),
        ase_colour(ase_name("Bright"), b"RGB ", [1.5, -inf, 0.5]),
        ase_colour(ase_name("Over"), b"Gray", [2.0]),
        ase_colour(ase_name("Lab nan"), b"LAB ", [nan, 0, 0]),
    ], [
        rgb_entry("Wild", nan, inf, -0.5),
        rgb_entry("Bright", 1.5, -inf, 0.5),
        {"name": "Over", "gray": [1.0]},
        {"name": "Lab nan", "rgb": [0.0, 0.0, 0.0]},  # every component NaN: black
    ])
    # A model that is not ASCII ends the file.
    files["bad-model.ase"] = ase([
        ase_colour(ase_name("First"), b"RGB ", [0.5, 0.5, 0.5]),
        ase_colour(ase_name("Broken"), b"\xffGB ", [0.5, 0.5, 0.5]),
        ase_colour(ase_name("Unread"), b"RGB ", [0.5, 0.5, 0.5]),
    ], [rgb_entry("First", 0.5, 0.5, 0.5), None, None])
    # A body length past the end: the entry is read, then the position stops at the end of the data.
    files["long-body.ase"] = ase([
        ase_colour(ase_name("First"), b"RGB ", [0.1, 0.2, 0.3]),
        ase_colour(ase_name("Long"), b"RGB ", [0.4, 0.5, 0.6]),
        ase_colour(ase_name("Unread"), b"RGB ", [0.7, 0.8, 0.9]),
    ], [rgb_entry("First", 0.1, 0.2, 0.3), rgb_entry("Long", 0.4, 0.5, 0.6), None],
        length_override={1: 0xFFFFFFF0})
    files["count-more.ase"] = ase([
        ase_colour(ase_name("One"), b"RGB ", [1, 1, 1]),
        ase_colour(ase_name("Two"), b"Gray", [0]),
    ], [rgb_entry("One", 1, 1, 1), {"name": "Two", "gray": [0.0]}], count=1000)
    data, header_end, _, _ = ase([ase_colour(ase_name("One"), b"RGB ", [1, 1, 1])], [None], count=0)
    files["count-zero.ase"] = (data, header_end, [], [])
    return files


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    os.makedirs(CORPUS, exist_ok=True)
    manifest = {}
    for reader, files in (("acb", acb_files()), ("ase", ase_files())):
        for name, (data, header_end, ends, entries) in sorted(files.items()):
            with open(os.path.join(FIXTURES, name), "wb") as f:
                f.write(data)
            with open(os.path.join(CORPUS, name), "wb") as f:
                f.write(data)
            manifest[name] = {"reader": reader, "headerEnd": header_end, "ends": ends, "entries": entries}
    with open(os.path.join(FIXTURES, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
