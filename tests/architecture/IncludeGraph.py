#!/usr/bin/env python3
"""The include graph of the product libraries, drawn floor by floor.

Every source file belongs to the library that builds it; a header to the library that lists it,
or builds the .cpp of the same name, or is the only library of its folder. Each #include between
two libraries is an arrow. The floors are the layers of cmake/Layers.cmake, highest first; an arrow
that points to a higher floor, or sideways to another subsystem on a feature floor, runs back up.

  IncludeGraph.py --graph <build>/link-graph.cmake --layers cmake/Layers.cmake --sources Sources
                  [--max-floors N] [--max-back N] [--inject from>to ...]

Prints the drawing; exits 1 when there are more floors or back arrows than allowed, or a header
that no library owns is included across libraries.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

PRODUCT = re.compile(r"^tovrika(_|$)")
NOT_PRODUCT = re.compile(
    r"^tovrika_test_|_tests$|_writer$|_probe$|_player$|_fake_app$|"
    r"^tovrika_x11_(test_client|session)$|^tovrika_(idle_client|first_window)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_graph(path):
    text = open(path, encoding="utf-8").read()
    types = dict(re.findall(r"set\(TOVRIKA_GRAPH_TYPE_(\S+) (\S+)\)", text))
    dirs = dict(re.findall(r"set\(TOVRIKA_GRAPH_DIR_(\S+) \[==\[(.*?)\]==\]\)", text))
    sources = {t: [s for s in v.split(";") if s]
               for t, v in re.findall(r"set\(TOVRIKA_GRAPH_SOURCES_(\S+) \[==\[(.*?)\]==\]\)", text)}
    return types, dirs, sources


def read_layers(path):
    text = re.sub(r"#[^\n]*", "", open(path, encoding="utf-8").read())
    values = {name: body.split() for name, body in re.findall(r"set\((TOVRIKA_\w+)\s*(.*?)\)", text, re.S)}
    return [(layer, values.get("TOVRIKA_LAYER_" + layer, [])) for layer in values["TOVRIKA_LAYERS"]]


def subsystem(lib):
    m = re.match(r"^tovrika_([a-z]+)", lib)
    return m.group(1) if m else lib


def folder_of(lib, dirs, root):
    """The subsystem folder a library lives in: Sources/<name>, with the calculator's and the
    platform's sub-folders counted as their own."""
    rel = os.path.relpath(os.path.realpath(dirs.get(lib, root)), root).split(os.sep)
    if rel[0] in ("calculator", "platform") and len(rel) > 1:
        return "/".join(rel[:2])
    return rel[0]


def draw_folders(arrows, products, dirs, root, floor_of):
    """The same arrows between folders. Cycles are broken by keeping each arrow that points down the
    libraries' layers (or, between equals, is met first in a depth-first walk from the top); the arrows
    left are the ones that run back up. Floors are the longest path of what remains."""
    edges = defaultdict(set)
    for (a, b) in arrows:
        fa, fb = folder_of(a, dirs, root), folder_of(b, dirs, root)
        if fa != fb:
            edges[fa].add(fb)
    folders = {folder_of(t, dirs, root) for t in products}
    height = {f: max(floor_of[t] for t in products if folder_of(t, dirs, root) == f) for f in folders}
    order = sorted(folders, key=lambda f: (-height[f], f))
    state, back = {}, []

    def walk(f):
        state[f] = 1
        for g in sorted(edges[f], key=lambda g: (-height[g], g)):
            if state.get(g) == 1:
                back.append((f, g))
            elif g not in state:
                walk(g)
        state[f] = 2

    for f in order:
        if f not in state:
            walk(f)
    kept = {f: {g for g in edges[f] if (f, g) not in back} for f in folders}
    memo = {}

    def depth(f):
        if f not in memo:
            memo[f] = 1 + max((depth(g) for g in kept[f]), default=0)
        return memo[f]

    floors = defaultdict(list)
    for f in folders:
        floors[depth(f)].append(f)
    print(f"Folders: {len(folders)} on {len(floors)} floors, highest first")
    for n in sorted(floors, reverse=True):
        print(f"  floor {n}: {' '.join(sorted(floors[n]))}")
    print(f"Arrows between folders running back up: {len(back)}")
    for f, g in sorted(back):
        print(f"  {f} -> {g}")
    return len(floors), len(back)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--graph", required=True)
    ap.add_argument("--layers", required=True)
    ap.add_argument("--sources", required=True)
    ap.add_argument("--max-floors", type=int, default=0)
    ap.add_argument("--max-back", type=int, default=-1)
    ap.add_argument("--inject", action="append", default=[],
                    help="from>to: an include added to show the check notices it")
    args = ap.parse_args()

    types, dirs, sources = read_graph(args.graph)
    layers = read_layers(args.layers)
    floor_of = {}
    for index, (_, libs) in enumerate(layers):
        for lib in libs:
            floor_of[lib] = index
    api_floor = next(i for i, (name, _) in enumerate(layers) if name == "api")

    products = []
    for t, kind in types.items():
        if not PRODUCT.match(t) or NOT_PRODUCT.search(t) or kind == "OBJECT_LIBRARY":
            continue
        if t not in floor_of and re.match(r"^tovrika_[a-z_]+_api$", t):
            floor_of[t] = api_floor
        if t in floor_of:
            products.append(t)

    root = os.path.realpath(args.sources)
    shared_headers = set()
    # Which library each file belongs to.
    owner = {}
    stems = {}
    by_dir = defaultdict(list)
    # A file built by several libraries belongs to the lowest.
    for t in sorted(products, key=lambda t: floor_of[t]):
        by_dir[os.path.realpath(dirs.get(t, ""))].append(t)
        for s in sources.get(t, []):
            real = os.path.realpath(s)
            owner.setdefault(real, t)
            stems.setdefault(os.path.splitext(real)[0], t)

    def owner_of(path):
        if path in owner:
            return owner[path]
        if os.path.splitext(path)[0] in stems:
            return stems[os.path.splitext(path)[0]]
        folder = os.path.dirname(path)
        while folder.startswith(os.path.realpath(args.sources)):
            candidates = by_dir.get(folder, [])
            if candidates:
                # A header only one of several libraries of its folder uses: the lowest holds it.
                if len(candidates) > 1:
                    shared_headers.add(os.path.relpath(path, root))
                return min(candidates, key=lambda t: floor_of[t])
            folder = os.path.dirname(folder)
        return None

    arrows = defaultdict(list)  # (from, to) -> example includes
    unowned = set()
    for t in products:
        files = set(os.path.realpath(s) for s in sources.get(t, []))
        files |= {p for p, o in owner.items() if o == t}
        for f in sorted(files):
            if not os.path.isfile(f) or not f.endswith((".h", ".cpp")):
                continue
            for inc in INCLUDE.findall(open(f, encoding="utf-8", errors="replace").read()):
                target = os.path.realpath(os.path.join(root, inc))
                if not os.path.isfile(target):
                    target = os.path.realpath(os.path.join(os.path.dirname(f), inc))
                if not os.path.isfile(target) or not target.startswith(root):
                    continue
                to = owner_of(target)
                if to is None:
                    unowned.add(os.path.relpath(target, root))
                    continue
                if to != t:
                    arrows[(t, to)].append(f"{os.path.relpath(f, root)} -> {inc}")
    for edge in args.inject:
        a, b = edge.split(">")
        arrows[(a, b)].append("(injected)")

    def runs_back(a, b):
        fa, fb = floor_of[a], floor_of[b]
        if fb > fa:
            return True
        return fb == fa and subsystem(a) != subsystem(b) and layers[fa][0].startswith("feature")

    floors_used = sorted({floor_of[t] for t in products}, reverse=True)
    print(f"Include graph: {len(products)} libraries on {len(floors_used)} floors, highest first")
    for f in floors_used:
        print(f"  floor {f + 1} {layers[f][0]}: {' '.join(sorted(t for t in products if floor_of[t] == f))}")
    down = defaultdict(int)
    for (a, b) in arrows:
        if not runs_back(a, b):
            down[(layers[floor_of[a]][0], layers[floor_of[b]][0])] += 1
    print("Arrows between floors (libraries that include another's headers):")
    for (fa, fb), n in sorted(down.items()):
        print(f"  {fa} -> {fb}: {n}")
    back = sorted(e for e in arrows if runs_back(*e))
    print(f"Arrows running back up: {len(back)}")
    for a, b in back:
        print(f"  {a} ({layers[floor_of[a]][0]}) -> {b} ({layers[floor_of[b]][0]}), "
              f"e.g. {arrows[(a, b)][0]}")
    if unowned:
        print("Headers no library owns, included from another folder:")
        for h in sorted(unowned):
            print(f"  {h}")

    folder_floors, folder_back = draw_folders(arrows, products, dirs, root, floor_of)

    failed = False
    if args.max_floors and len(floors_used) > args.max_floors:
        print(f"FAIL: {len(floors_used)} floors, at most {args.max_floors} allowed")
        failed = True
    if args.max_back >= 0 and len(back) > args.max_back:
        print(f"FAIL: {len(back)} arrows run back up, at most {args.max_back} allowed")
        failed = True
    if args.max_floors and folder_floors > args.max_floors:
        print(f"FAIL: the folders stand on {folder_floors} floors, at most {args.max_floors} allowed")
        failed = True
    if args.max_back >= 0 and folder_back > args.max_back:
        print(f"FAIL: {folder_back} arrows between folders run back up, at most {args.max_back} allowed")
        failed = True
    if unowned:
        print("FAIL: every included header must belong to a library")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
