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
from its owner instead of including it). A project header is a project header
whether it is included in quotes or in angle brackets. Some headers are out
of reach of a folder even through other headers (UNREACHABLE): no file of
panels/ reaches the editor's state (editor/EditorState.h), the panels read
and call the editor through their narrow interfaces only.

A function declared in a unit's header is defined in that unit: a member
where its class's body is, a free function where it is declared. A .cpp
without a header of its own (a part of a big unit, as X.h with X.cpp,
XLoad.cpp and XDraw.cpp) belongs to the unit whose functions it defines, may
define those of one unit only, and its includes count with that unit's.
A .cpp declares no function of another unit itself: such a bare declaration
calls into that unit unseen by the include rules, so another unit's function
is reached through its header (a lower piece takes a callback instead).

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
    # The order without widgets: its files, their drawing, check and upload.
    # The editor's order road prepares the composition job from it.
    ("order", 15, False),
    # The undo commands stand below the editor that records and applies
    # them: they reach it only through IUndoContext.
    ("editor/commands", 19, False),
    ("editor", 20, False),
    ("ui/skin", 30, True),
    ("ui/richedit", 30, True),
    ("ui/dialogs", 30, True),
    ("retoucher", 31, True),
    ("photos", 32, False),
    ("preview", 32, False),
    ("clipshelf/core", 32, False),
    ("composition", 33, True),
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

# (folder, header, why): no file of the folder includes the header, not even
# through other project headers.
UNREACHABLE = [
    ("panels", "editor/EditorState.h", "the panels see the editor only through their narrow interfaces"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# The calls that write, copy, move or delete files (the program's file layer,
# Qt's and the standard library's), which the page model never names.
NO_FILE_CHANGES = ("model",)
FILE_CHANGE = re.compile(
    r"\b(?:FolderOperation|FileCopyToResize|RenamePathFile|BackupDirectory|"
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


# Comments, string and character literals and preprocessor lines, which the
# reading of declarations and definitions skips (line breaks kept).
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|'
                      r'^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.S | re.M)
QUALIFIED_NAME = re.compile(r'((?:\w+\s*::\s*)*~?\w+)\s*$')
CLASS_HEAD = re.compile(r'\b(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^:{][^{]*)?$')
NAMESPACE_HEAD = re.compile(r'\bnamespace\s*((?:\w+(?:\s*::\s*\w+)*)?)\s*$')
NOT_FUNCTIONS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype", "alignof",
                 "static_assert", "noexcept", "alignas", "requires", "throw", "co_return"}


def code_only(text):
    def keep(m):
        s = m.group(0)
        return s[0] * 2 if s[0] in "\"'" else "\n" * s.count("\n")
    return NOT_CODE.sub(keep, text)


def function_head(head):
    """The name a function declaration or definition head names (the
    qualified name before its first parenthesis), or None when the head is
    none (a variable, a call, a macro, an operator, a type alias)."""
    depth = 0
    for i, c in enumerate(head):
        if c == "(":
            if depth == 0:
                m = QUALIFIED_NAME.search(head[:i])
                if not m:
                    return None
                before = head[:m.start()]
                name = re.sub(r"\s+", "", m.group(1))
                last = name.split("::")[-1].lstrip("~")
                if (re.search(r"=|\b(?:typedef|using|return|friend|new|delete|operator|decltype)\b|[.>-]$", before)
                        or last in NOT_FUNCTIONS or last.isupper() or "operator" in name):
                    return None
                # A bare name with nothing before it is a call or a macro,
                # unless it is qualified (a constructor defined out of its class).
                if not before.strip() and "::" not in name:
                    return None
                return name
            depth += 1
        elif c == ")":
            depth -= 1
    return None


def scan(text):
    """The statements and blocks of a source at namespace and class scope:
    (kind, scope, head, line) with kind "namespace", "class", "body" (a block
    opened by a function head) or "decl" (a statement ending in ';'); scope
    is the list of (kind, name) of the enclosing namespaces and classes."""
    code = code_only(text)
    stack, out = [], []
    start = paren = 0
    for i, c in enumerate(code):
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        if paren > 0 or c not in "{};":
            continue
        head = code[start:i].strip()
        start = i + 1
        inside = any(k == "block" for k, _ in stack)
        if c == "}":
            if stack:
                stack.pop()
            continue
        if inside:
            if c == "{":
                stack.append(("block", None))
            continue
        line = code.count("\n", 0, i) + 1
        if c == ";":
            out.append(("decl", list(stack), head, line))
            continue
        ns = NAMESPACE_HEAD.search(head)
        cls = CLASS_HEAD.search(head)
        if ns and not re.search(r"\b(?:using|enum)\b", head):
            entry = ("namespace", re.sub(r"\s+", "", ns.group(1)) or None)
        elif re.search(r'\bextern\s*""$', head):
            entry = ("namespace", "")
        elif re.search(r"\benum\b", head):
            entry = ("block", None)
        elif cls and "(" not in cls.group(0):
            entry = ("class", cls.group(1))
            out.append(("class", list(stack), cls.group(1), line))
        else:
            entry = ("block", None)
            out.append(("body", list(stack), head, line))
        stack.append(entry)
    return out


def namespace_of(scope):
    names = []
    for kind, name in scope:
        if kind == "namespace" and name:
            names += name.split("::")
    return names


def misplaced_definitions(root, sources):
    """Functions a .cpp defines that are declared in another unit's header.
    A .cpp beside a header of its base name (X.h, X.cpp) is unit X; a .cpp
    without one is a part of the unit whose declarations it defines, and may
    define those of one unit only. Returns (breaches, unit of each .cpp)."""
    scans = {}
    for path in sources:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            scans[path] = scan(f.read())
    class_homes, function_homes, namespaces = {}, {}, set()
    for path, items in scans.items():
        for kind, scope, head, line in items:
            namespaces.update(namespace_of(scope))
            if not path.endswith(".h"):
                continue
            if kind == "class":
                class_homes.setdefault(head, set()).add(path)
            elif kind in ("decl", "body") and not any(k == "class" for k, _ in scope):
                name = function_head(head)
                if name and "::" not in name and not re.search(r"\bstatic\b", head.split(name)[0]):
                    function_homes.setdefault("::".join(namespace_of(scope) + [name]), set()).add(path)
    breaches, part_units = [], {}
    for path in sorted(scans):
        if not path.endswith(".cpp"):
            continue
        own = os.path.splitext(path)[0]
        has_header = os.path.isfile(os.path.join(root, own + ".h"))
        local_classes = {head for kind, _, head, _ in scans[path] if kind == "class"}
        found = []   # (line, name, declaring headers)
        for kind, scope, head, line in scans[path]:
            if kind != "body" or any(k != "namespace" for k, _ in scope):
                continue
            if any(k == "namespace" and n is None for k, n in scope):
                continue   # an anonymous namespace holds the file's own
            name = function_head(head)
            if not name or re.search(r"\bstatic\b", head.split(name)[0]):
                continue
            parts = name.split("::")
            qualifiers = [q for q in parts[:-1] if q not in namespaces or q in class_homes]
            if qualifiers:
                owner = qualifiers[-1]
                if owner in local_classes or owner not in class_homes:
                    continue
                found.append((line, name, class_homes[owner]))
            else:
                full = "::".join(namespace_of(scope) + parts)
                homes = function_homes.get(full)
                if homes:
                    found.append((line, name, homes))
        if has_header:
            unit = own
        else:
            counts = {}
            for _, _, homes in found:
                for h in homes:
                    counts[os.path.splitext(h)[0]] = counts.get(os.path.splitext(h)[0], 0) + 1
            unit = max(sorted(counts), key=lambda u: counts[u]) if counts else own
            part_units[path] = unit
        for line, name, homes in found:
            if unit not in {os.path.splitext(h)[0] for h in homes}:
                breaches.append(f"{path}:{line}: {name} is declared in {', '.join(sorted(homes))} but defined "
                                f"outside its unit ({unit})")
    breaches += bare_declarations(scans, part_units)
    return breaches, part_units


def bare_declarations(scans, part_units):
    """Functions a .cpp declares itself that another unit defines: the call
    reaches that unit without an include, out of sight of the include rules
    (a lower piece would call its owner unseen). A .cpp names another unit's
    function through that unit's header, or takes a callback."""
    def unit_of_file(path):
        return part_units.get(path, os.path.splitext(path)[0])

    definers = {}   # full name -> {unit: the file defining it}
    for path, items in scans.items():
        for kind, scope, head, line in items:
            if kind != "body" or any(k != "namespace" or n is None for k, n in scope):
                continue
            name = function_head(head)
            if not name or re.search(r"\bstatic\b", head.split(name)[0]):
                continue
            full = "::".join(namespace_of(scope) + name.split("::"))
            definers.setdefault(full, {}).setdefault(unit_of_file(path), path)
    breaches = []
    for path in sorted(scans):
        if not path.endswith(".cpp"):
            continue
        own = unit_of_file(path)
        for kind, scope, head, line in scans[path]:
            if kind != "decl" or any(k != "namespace" or n is None for k, n in scope):
                continue
            name = function_head(head)
            if not name or "::" in name or re.search(r"\b(?:static|using)\b", head.split(name)[0]):
                continue
            full = "::".join(namespace_of(scope) + [name])
            homes = definers.get(full, {})
            if homes and own not in homes:
                where = ", ".join(sorted(homes.values()))
                breaches.append(f"{path}:{line}: {full} is declared here but defined in {where}: another unit's "
                                f"function is reached through its header (or a callback), not a bare declaration")
    return breaches


def project_folders(root):
    """The top folders of the source tree that hold layers: an include naming
    one of them is a project header, whether quoted or in angle brackets."""
    return {name.split("/")[0] for name, _, _ in UNITS if os.path.isdir(os.path.join(root, name.split("/")[0]))}


def include_chain(includes, start, target):
    """The shortest chain of project includes from a file to a header (the
    file first, the header last), or None when the header is out of reach."""
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        if node == target:
            chain = [node]
            while previous[chain[-1]] is not None:
                chain.append(previous[chain[-1]])
            return list(reversed(chain))
        for child in includes.get(node, ()):
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return None


def check_sources(root, widget_names):
    breaches = []
    edges = {}
    includes = {}   # file -> the project files it includes
    sources = []
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        if rel_top == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED and not d.startswith(".")]
            continue
        sources += [os.path.join(rel_top, name) for name in sorted(files) if name.endswith((".h", ".cpp"))]
    sources.sort()
    placed = [p for p in sources if unit_of(os.path.dirname(p)) is not None]
    misplaced, part_units = misplaced_definitions(root, placed)
    breaches += misplaced
    projects = project_folders(root)

    def unit_file(path):
        return part_units.get(path, source_unit(path))

    for path in sources:
        rel_top = os.path.dirname(path)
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
            first = target.split("/")[0]
            if kind == "<" and first not in projects:
                if not unit[2] and (first == "QtWidgets" or target in widget_names):
                    breaches.append(f"{path}:{line}: widget header <{target}> below ui/ (unit {unit[0]})")
                continue
            if os.path.isfile(os.path.join(root, target)):
                includes.setdefault(path, []).append(target)
                if source_unit(target) != unit_file(path):
                    edges.setdefault(unit_file(path), set()).add(source_unit(target))
            folder = os.path.dirname(target)
            if not folder or folder == rel_top:
                continue
            other = unit_of(folder)
            if other is None or other[0] == unit[0]:
                continue
            if other[1] >= unit[1]:
                side = "sideways" if other[1] == unit[1] else "upward"
                breaches.append(f'{path}:{line}: {side} include "{target}" ({unit[0]} may not include {other[0]})')
    for folder, header, why in UNREACHABLE:
        for path in sources:
            if not path.startswith(folder + "/"):
                continue
            chain = include_chain(includes, path, header)
            if chain:
                breaches.append(f"{path}: reaches {header} ({' -> '.join(chain)}): {why}")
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
