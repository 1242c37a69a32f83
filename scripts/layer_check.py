#!/usr/bin/env python3
"""Checks the layer rules of the source tree.

  layer_check.py --root SRC --widgets QTWIDGETS_INCLUDE_DIR [--links FILE] [--stamp FILE]

Every source folder belongs to one unit of the table below, and each unit has
a rank. A file may include headers of its own unit and of units of a lower
rank only: an include of a higher or equal rank in another unit is an upward
(or sideways) include. Units marked without widgets may include no Qt Widgets
header. With --links (written by cmake/LayerCheck.cmake: one line a target,
"target<TAB>source folder<TAB>linked libraries separated by ;"), a library
may link only libraries of its own or a lower rank, and a library without
widgets may not link Qt6::Widgets. The page model (model/) changes no file:
it names none of the calls that write, copy, move or delete files (the
editor does that work for it). No two source units include each other, not
even through others: a unit is a header with the .cpp files of the same base
name (X.h and X.cpp are unit X), and an include cycle between units is
reported with its members (a lower piece takes an interface or callbacks
from its owner instead of including it).

Prints one line a breach and exits 1 when there is any; writes the stamp
file (the build target's output) when the tree is clean.
"""
import argparse
import os
import re
import sys

# (folder, rank, widgets allowed). The longest matching folder names a file's
# unit. Units of equal rank stand side by side and do not include each other.
UNITS = [
    # The texts and art hold no code of the layers: the platform layer links
    # them in; their generator is a tool over the platform layer.
    ("resources", -1, False),
    ("resources/artgen", 1, False),
    ("resources/stencil", 1, False),
    ("platform", 0, False),
    # The folders of services/ build on each other in this order.
    ("services/core", 2, False),
    ("services/files", 3, False),
    ("services/net", 4, False),
    ("services/xml", 5, False),
    ("services/catalog", 6, False),
    ("services/image", 7, False),
    ("services/queries", 8, False),
    ("model/emf", 9, False),
    ("model/graphics", 10, False),
    ("model/text", 10, False),
    ("model/page", 11, False),
    ("model/render", 12, False),
    ("editor", 20, False),
    ("ui/skin", 30, True),
    ("ui/richedit", 30, True),
    ("ui/dialogs", 30, True),
    ("retoucher", 31, True),
    ("order", 32, False),
    ("photos", 32, False),
    ("preview", 32, False),
    ("clipshelf/core", 32, False),
    ("order/window", 33, True),
    ("photos/window", 33, True),
    ("preview/window", 33, True),
    ("clipshelf", 33, True),
    ("panels", 40, True),
    ("keepsake/shell", 41, False),
    ("keepsake", 42, True),
    ("tools", 50, True),
]

# Folders outside the layers: tests, benchmarks and fuzz targets may reach
# any layer, the build's own folders hold no sources of the program.
SKIPPED = ("tests", "bench", "fuzz", "build", "cmake", "scripts", "docs", ".git", ".ci")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# The calls that write, copy, move or delete files (the program's file layer,
# Qt's and the standard library's), which the page model never names.
NO_FILE_CHANGES = ("model",)
FILE_CHANGE = re.compile(
    r"\b(?:FolderOperation|FileCopyToResize|RemoveUseShellSinceVista|RenamePathFile|BackupDirectory|"
    r"AtomicFile|QSaveFile|QDir|QTemporaryFile)\b|QFile::(?:remove|rename|copy|link)\b|std::filesystem\b|"
    r"::(?:unlink|rename)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def unit_of(folder):
    best = None
    for name, rank, widgets in UNITS:
        if folder == name or folder.startswith(name + "/"):
            if best is None or len(name) > len(best[0]):
                best = (name, rank, widgets)
    return best


def unit_of_library(folder):
    """A library built from the objects of several folders stands in its
    parent folder: it ranks with the highest of them."""
    unit = unit_of(folder)
    if unit is not None:
        return unit
    under = [u for u in UNITS if u[0].startswith(folder + "/")]
    if not under:
        return None
    top = max(under, key=lambda u: u[1])
    return (folder, top[1], any(u[2] for u in under))


def widget_headers(widgets_dir):
    """The header names only Qt Widgets has (QtGui and QtCore forward a few
    lower-case names that are theirs too)."""
    names = set()
    base = os.path.dirname(widgets_dir.rstrip("/"))
    others = set()
    for other in ("QtGui", "QtCore"):
        path = os.path.join(base, other)
        if os.path.isdir(path):
            others.update(os.listdir(path))
    for entry in os.listdir(widgets_dir):
        if entry not in others and not os.path.isdir(os.path.join(widgets_dir, entry)):
            names.add(entry)
    return names


def source_unit(path):
    """The unit of a source file: its path without the extension."""
    return os.path.splitext(path)[0]


def include_cycles(edges):
    """The include cycles of the unit graph (unit -> units it includes), each
    as its members in order along one cycle, found as the graph's strongly
    connected components of more than one unit (Tarjan, without recursion)."""
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    cycles.append(sorted(members))
    return sorted(cycles)


def cycle_path(edges, members):
    """One way round a cycle: from its first member back to it through members only."""
    inside = set(members)
    first = members[0]
    previous = {first: None}
    queue = [first]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges.get(node, ())):
            if child == first:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [first]
            if child in inside and child not in previous:
                previous[child] = node
                queue.append(child)
    return members


def check_sources(root, widget_names):
    breaches = []
    edges = {}
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        if rel_top == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED and not d.startswith(".")]
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(rel_top, name)
            unit = unit_of(rel_top)
            if unit is None:
                breaches.append(f"{path}: folder {rel_top} belongs to no layer")
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if unit[0].split("/")[0] in NO_FILE_CHANGES:
                code = COMMENT.sub(lambda c: "\n" * c.group(0).count("\n"), text)
                for m in FILE_CHANGE.finditer(code):
                    line = code.count("\n", 0, m.start()) + 1
                    breaches.append(f"{path}:{line}: file change {m.group(0).strip()} in {unit[0]} (the editor changes files)")
            for m in INCLUDE.finditer(text):
                kind, target = m.group(1), m.group(2)
                line = text.count("\n", 0, m.start()) + 1
                if kind == "<":
                    first = target.split("/")[0]
                    if not unit[2] and (first == "QtWidgets" or target in widget_names):
                        breaches.append(f"{path}:{line}: widget header <{target}> below ui/ (unit {unit[0]})")
                    continue
                if os.path.isfile(os.path.join(root, target)) and source_unit(target) != source_unit(path):
                    edges.setdefault(source_unit(path), set()).add(source_unit(target))
                folder = os.path.dirname(target)
                if not folder or folder == rel_top:
                    continue
                other = unit_of(folder)
                if other is None or other[0] == unit[0]:
                    continue
                if other[1] >= unit[1]:
                    side = "sideways" if other[1] == unit[1] else "upward"
                    breaches.append(f'{path}:{line}: {side} include "{target}" ({unit[0]} may not include {other[0]})')
    for members in include_cycles(edges):
        path = " -> ".join(cycle_path(edges, members))
        breaches.append(f"include cycle between {len(members)} units: {', '.join(members)} ({path})")
    return breaches


def check_links(root, links_file):
    breaches = []
    with open(links_file, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    folder_of = {}
    for row in rows:
        if len(row) >= 2:
            folder_of[row[0]] = os.path.relpath(row[1], root)
    for row in rows:
        if len(row) < 3:
            continue
        target, folder = row[0], folder_of[row[0]]
        unit = unit_of_library(folder)
        if unit is None or folder.split("/")[0] in SKIPPED:
            continue
        for lib in filter(None, row[2].split(";")):
            lib = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", lib)
            if lib == "Qt6::Widgets" and not unit[2]:
                breaches.append(f"{target} ({folder}): links Qt6::Widgets below ui/")
                continue
            if lib not in folder_of:
                continue
            other = unit_of_library(folder_of[lib])
            if other is None or other[0] == unit[0] or folder_of[lib].split("/")[0] in SKIPPED:
                continue
            if other[1] >= unit[1]:
                breaches.append(f"{target} ({folder}): links {lib} ({folder_of[lib]}), a library of a higher layer")
    return breaches


def main():
    parser = argparse.ArgumentParser(description="Checks the layer rules of the source tree.")
    parser.add_argument("--root", required=True)
    parser.add_argument("--widgets", required=True, help="the Qt Widgets include folder")
    parser.add_argument("--links")
    parser.add_argument("--stamp")
    args = parser.parse_args()
    breaches = check_sources(args.root, widget_headers(args.widgets))
    if args.links:
        breaches += check_links(args.root, args.links)
    breaches = list(dict.fromkeys(breaches))
    for b in breaches:
        print(b)
    if breaches:
        print(f"layer check: {len(breaches)} breach(es) of the layer rules", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("clean\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
