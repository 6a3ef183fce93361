#!/usr/bin/env python3
"""The include graph of the product libraries, drawn floor by floor.

Every source file belongs to the library that builds it; a header to the library that lists it,
or builds the .cpp of the same name, or is the only library of its folder. Each #include between
two libraries is an arrow. The floors are the layers of cmake/Layers.cmake, highest first; an arrow
that points to a higher floor, or sideways to another subsystem on a feature floor, runs back up.
The libraries are drawn a second time from their includes alone, so that a cycle the table cannot
show (two libraries of one subsystem and floor including each other) fails as well.

  IncludeGraph.py --graph <build>/link-graph.cmake --layers cmake/Layers.cmake --sources Sources
                  [--max-floors N] [--max-back N] [--max-back-inside folder=N ...]
                  [--max-back-inside-others N] [--inject from>to ...]

Inside each folder the files are drawn the same way: a .h and its .cpp are one node, and an include
of a sibling is an arrow between them. An owner that hands itself to its parts shows up here as
arrows running back up from the parts.

Prints the drawing; exits 1 when there are more floors or back arrows than allowed, or a header
that no library owns is included across libraries. An injected arrow between two paths
(taskbar/A.h>taskbar/B.h) is an include between files of a folder.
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
    back = break_cycles(folders, edges, lambda f: (-height[f], f))
    floors = floors_without(folders, edges, back)
    print(f"Folders: {len(folders)} on {len(floors)} floors, highest first")
    for n in sorted(floors, reverse=True):
        print(f"  floor {n}: {' '.join(sorted(floors[n]))}")
    print(f"Arrows between folders running back up: {len(back)}")
    for f, g in sorted(back):
        print(f"  {f} -> {g}")
    return len(floors), len(back)


def draw_libraries_by_includes(arrows, products, floor_of):
    """The libraries drawn from their includes alone, without the layer table: cycles broken as for
    the folders, floors the longest path of what remains. An arrow left over is a cycle between
    libraries, which the table cannot show where both stand on one floor."""
    edges = defaultdict(set)
    for (a, b) in arrows:
        edges[a].add(b)
    back = break_cycles(products, edges, lambda t: (-floor_of[t], t))
    floors = floors_without(products, edges, back)
    print(f"Libraries by their includes alone: {len(floors)} floors, highest first")
    for n in sorted(floors, reverse=True):
        print(f"  floor {n}: {' '.join(sorted(floors[n]))}")
    print(f"Includes between libraries that close a cycle: {len(back)}")
    for a, b in sorted(back):
        print(f"  {a} -> {b}, e.g. {arrows[(a, b)][0]}")
    return len(back)


def floors_without(nodes, edges, back):
    """The nodes by floor once the arrows that run back up are left out: a node stands one floor
    above the highest it reaches."""
    kept = {n: {m for m in edges[n] if (n, m) not in back} for n in nodes}
    memo = {}

    def depth(n):
        if n not in memo:
            memo[n] = 1 + max((depth(m) for m in kept[n]), default=0)
        return memo[n]

    floors = defaultdict(list)
    for n in nodes:
        floors[depth(n)].append(n)
    return floors


def break_cycles(nodes, edges, rank):
    """The arrows that run back up once cycles are broken: a depth-first walk that starts at the
    highest node by `rank` and takes the higher targets first keeps every arrow except those that
    reach a node still on the walk."""
    state, back = {}, []

    def walk(n):
        state[n] = 1
        for m in sorted(edges[n], key=rank):
            if state.get(m) == 1:
                back.append((n, m))
            elif m not in state:
                walk(m)
        state[n] = 2

    for n in sorted(nodes, key=rank):
        if n not in state:
            walk(n)
    return back


def files_by_folder(root):
    """Each folder's nodes (a path without its extension) and the includes between them."""
    folders = defaultdict(lambda: defaultdict(set))
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            node = os.path.splitext(os.path.relpath(path, root))[0]
            edges = folders[os.path.relpath(folder, root)]
            edges[node]  # a file that includes no sibling is still a node
            for inc in INCLUDE.findall(open(path, encoding="utf-8", errors="replace").read()):
                target = os.path.join(root, inc)
                if not os.path.isfile(target):
                    target = os.path.join(folder, inc)
                if not os.path.isfile(target) or os.path.dirname(os.path.realpath(target)) != os.path.realpath(folder):
                    continue
                to = os.path.splitext(os.path.relpath(os.path.realpath(target), os.path.realpath(root)))[0]
                if to != node:
                    edges[node].add(to)
    return folders


def draw_inside_folders(root, injected):
    """The arrows inside each folder that run back up. A node stands higher the more of its folder
    it reaches, then the more siblings it includes: an owner stands above its parts."""
    folders = files_by_folder(root)
    for a, b in injected:
        folders[os.path.dirname(a)][os.path.splitext(a)[0]].add(os.path.splitext(b)[0])
    result = {}
    for folder, edges in sorted(folders.items()):
        reach = {}
        for n in list(edges):
            seen, todo = set(), [n]
            while todo:
                for m in edges[todo.pop()]:
                    if m not in seen:
                        seen.add(m)
                        todo.append(m)
            reach[n] = len(seen)
        back = break_cycles(set(edges), edges, lambda n: (-reach.get(n, 0), -len(edges[n]), n))
        result[folder] = sorted(back)
    print("Arrows inside folders running back up:")
    for folder, back in result.items():
        if back:
            print(f"  {folder}: {len(back)}")
            for a, b in back:
                print(f"    {os.path.basename(a)} -> {os.path.basename(b)}")
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--graph", required=True)
    ap.add_argument("--layers", required=True)
    ap.add_argument("--sources", required=True)
    ap.add_argument("--max-floors", type=int, default=0)
    ap.add_argument("--max-back", type=int, default=-1)
    ap.add_argument("--max-back-inside", action="append", default=[], metavar="FOLDER=N",
                    help="arrows back up allowed inside one folder (a path under --sources)")
    ap.add_argument("--max-back-inside-others", type=int, default=-1,
                    help="arrows back up allowed inside each folder not named by --max-back-inside")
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
    injected_inside = []
    for edge in args.inject:
        a, b = edge.split(">")
        if "/" in a and "/" in b:
            injected_inside.append((a, b))
        else:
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

    library_cycles = draw_libraries_by_includes(arrows, products, floor_of)
    folder_floors, folder_back = draw_folders(arrows, products, dirs, root, floor_of)

    inside = draw_inside_folders(root, injected_inside)

    failed = False
    if args.max_floors and len(floors_used) > args.max_floors:
        print(f"FAIL: {len(floors_used)} floors, at most {args.max_floors} allowed")
        failed = True
    if args.max_back >= 0 and len(back) > args.max_back:
        print(f"FAIL: {len(back)} arrows run back up, at most {args.max_back} allowed")
        failed = True
    if args.max_back >= 0 and library_cycles > args.max_back:
        print(f"FAIL: {library_cycles} includes close a cycle between libraries, at most {args.max_back} allowed")
        failed = True
    if args.max_floors and folder_floors > args.max_floors:
        print(f"FAIL: the folders stand on {folder_floors} floors, at most {args.max_floors} allowed")
        failed = True
    if args.max_back >= 0 and folder_back > args.max_back:
        print(f"FAIL: {folder_back} arrows between folders run back up, at most {args.max_back} allowed")
        failed = True
    limits = dict((f, int(n)) for f, n in (item.rsplit("=", 1) for item in args.max_back_inside))
    for folder in sorted(set(limits) - set(inside)):
        print(f"FAIL: --max-back-inside names {folder}, which has no sources")
        failed = True
    for folder, upward in inside.items():
        limit = limits.get(folder, args.max_back_inside_others)
        if limit >= 0 and len(upward) > limit:
            print(f"FAIL: {len(upward)} arrows inside {folder} run back up, at most {limit} allowed")
            failed = True
    if unowned:
        print("FAIL: every included header must belong to a library")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
