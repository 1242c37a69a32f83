#!/usr/bin/env python3
"""The layer check refuses each kind of breach and passes the real tree.

  layer_check_test.py SCRIPT SOURCE_ROOT QT_WIDGETS_DIR LINKS_FILE
"""
import os
import subprocess
import sys
import tempfile

script, source_root, widgets_dir, links_file = sys.argv[1:5]


def run(root, links=None):
    cmd = [sys.executable, script, "--root", root, "--widgets", widgets_dir]
    if links:
        cmd += ["--links", links]
    return subprocess.run(cmd, capture_output=True, text=True)


def tree(files):
    root = tempfile.mkdtemp(prefix="layers-")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


CLEAN = {
    "platform/Log.h": "#pragma once\n",
    "services/core/Folders.h": '#include "platform/Log.h"\n',
    "model/page/Page.h": '#include "services/core/Folders.h"\n#include <QImage>\n',
    "editor/Doc.h": '#include "model/page/Page.h"\n#include <QDir>\nvoid f() { QFile::remove("a.tmp"); }\n',
    "model/page/Read.cpp": '#include <QFile>\n// reads only; QFile::remove is the editor\'s\nvoid f() { QFile("a").open(QIODevice::ReadOnly); }\n',
    "ui/skin/Button.h": "#include <QWidget>\n",
    "panels/Panel.h": '#include "editor/Doc.h"\n#include "ui/skin/Button.h"\n',
    # A unit defines what its header declares; a .cpp without a header of its
    # own is a part of the unit whose functions it defines.
    "model/page/Item.h": "namespace ac {\nclass Item {\npublic:\n  int Draw() const;\n  int Load();\n};\n"
                         "int ItemCount();\n}  // namespace ac\n",
    "model/page/Item.cpp": '#include "model/page/Item.h"\nnamespace ac {\nint Item::Draw() const { return 1; }\n'
                           "int ItemCount() { return 2; }\n}  // namespace ac\n",
    "model/page/ItemLoad.cpp": '#include "model/page/Item.h"\nnamespace {\nint Helper() { return 3; }\n}\n'
                               "int ac::Item::Load() { return Helper(); }\n",
    # A .cpp may declare ahead what it defines itself, and what no unit of the
    # tree defines (a generated resource file's function).
    "model/page/Pool.cpp": "int qInitResources_pool();\nnamespace ac {\nnamespace {\nvoid Help();\n}\n"
                           "void Run() { Help(); qInitResources_pool(); }\nnamespace {\nvoid Help() {}\n}\n}\n",
}

# (what, extra files, links rows, the words the report must hold)
BREACHES = [
    ("upward include", {"model/page/Bad.h": '#include "editor/Doc.h"\n'}, None, 'upward include "editor/Doc.h"'),
    ("undo command reaching into the editor",
     {"editor/commands/Bad.h": '#include "editor/Doc.h"\n'}, None, 'upward include "editor/Doc.h"'),
    ("services folder reaching up", {"services/xml/Doc.h": "#pragma once\n",
                                     "services/core/Bad.cpp": '#include "services/xml/Doc.h"\n'},
     None, "services/core may not include services/xml"),
    ("sideways include", {"model/text/Rtf.h": "#pragma once\n", "model/graphics/Bad.h": '#include "model/text/Rtf.h"\n'},
     None, "sideways include"),
    ("widget header below ui", {"editor/Bad.cpp": "#include <QLabel>\n"}, None, "widget header <QLabel>"),
    ("widget module below ui", {"services/core/Bad.cpp": "#include <QtWidgets/QDialog>\n"}, None, "widget header"),
    ("page model deleting a file", {"model/page/Bad.cpp": '#include <QFile>\nvoid f() { QFile::remove("a.tmp"); }\n'},
     None, "file change QFile::remove in model/page"),
    ("page model writing through the atomic writer",
     {"model/render/Bad.cpp": '#include "platform/AtomicFile.h"\n// AtomicFile in a comment is no call\n'},
     None, "Bad.cpp:1: file change AtomicFile"),
    # A header and the .cpp of its base name are one unit: the view's .cpp
    # including its owner closes the circle its owner's header opened.
    ("include cycle between units",
     {"panels/Owner.h": '#include "panels/View.h"\n', "panels/View.h": "#pragma once\n",
      "panels/View.cpp": '#include "panels/View.h"\n#include "panels/Owner.h"\n'},
     None, "include cycle between 2 units: panels/Owner, panels/View"),
    ("include cycle through a third unit",
     {"model/page/A.h": '#include "model/page/B.h"\n', "model/page/B.h": '#include "model/page/C.h"\n',
      "model/page/C.h": "#pragma once\n", "model/page/C.cpp": '#include "model/page/A.h"\n'},
     None, "model/page/A, model/page/B, model/page/C (model/page/A -> model/page/B -> model/page/C -> model/page/A)"),
    # A project header in angle brackets is a project header all the same.
    ("upward include in angle brackets", {"model/page/Bad.h": "#include <editor/Doc.h>\n"}, None,
     'upward include "editor/Doc.h"'),
    ("include cycle closed in angle brackets",
     {"panels/Owner.h": '#include "panels/View.h"\n', "panels/View.h": "#pragma once\n",
      "panels/View.cpp": "#include <panels/View.h>\n#include <panels/Owner.h>\n"},
     None, "include cycle between 2 units: panels/Owner, panels/View"),
    # A function declared in one unit's header is defined in that unit only.
    ("member defined in another unit",
     {"model/render/Draw.h": "#pragma once\n",
      "model/render/Draw.cpp": '#include "model/render/Draw.h"\n#include "model/page/Item.h"\n'
                               "int ac::Item::Draw() const { return 0; }\n"},
     None, "model/render/Draw.cpp:3: ac::Item::Draw is declared in model/page/Item.h but defined outside its unit"),
    ("free function defined in another unit",
     {"model/page/Other.h": "#pragma once\n",
      "model/page/Other.cpp": '#include "model/page/Item.h"\nnamespace ac {\nint ItemCount() { return 0; }\n}\n'},
     None, "model/page/Other.cpp:3: ItemCount is declared in model/page/Item.h but defined outside its unit"),
    ("part file defining the functions of two units",
     {"model/page/Tool.h": "void Use();\nvoid Keep();\n", "model/page/Tool.cpp": "void Use() {}\n",
      "model/page/ItemExtras.cpp": '#include "model/page/Item.h"\n#include "model/page/Tool.h"\n'
                                   "int ac::Item::Load() { return 0; }\nint ac::Item::Draw() const { return 0; }\n"
                                   "void Keep() {}\n"},
     None, "ItemExtras.cpp:5: Keep is declared in model/page/Tool.h but defined outside its unit (model/page/Item)"),
    # A part file counts with its unit: its includes close the unit's cycles.
    ("include cycle closed by a part file",
     {"model/page/Sorter.h": '#include "model/page/Item.h"\n',
      "model/page/ItemSort.cpp": '#include "model/page/Sorter.h"\nint ac::Item::Load() { return 0; }\n'},
     None, "include cycle between 2 units: model/page/Item, model/page/Sorter"),
    # A .cpp that declares another unit's function itself calls it without an
    # include, past every rule above: here the page model calling the editor.
    ("bare declaration calling upward",
     {"editor/Doc.cpp": '#include "editor/Doc.h"\nnamespace ac {\nvoid SaveAll() {}\n}\n',
      "model/page/Bad.cpp": "namespace ac {\nvoid SaveAll();\n}\nvoid g() { ac::SaveAll(); }\n"},
     None, "model/page/Bad.cpp:2: ac::SaveAll is declared here but defined in editor/Doc.cpp"),
    # The panels never reach the editor's state, not even through another header.
    ("panel header reaching the editor state",
     {"editor/EditorState.h": "#pragma once\n", "editor/Masks.h": '#include "editor/EditorState.h"\n',
      "panels/MaskPage.h": '#include "editor/Masks.h"\n'},
     None, "panels/MaskPage.h: reaches editor/EditorState.h (panels/MaskPage.h -> editor/Masks.h -> "
           "editor/EditorState.h)"),
    ("panel source including the editor state",
     {"editor/EditorState.h": "#pragma once\n", "panels/Panel.cpp": '#include "editor/EditorState.h"\n'},
     None, "panels/Panel.cpp: reaches editor/EditorState.h"),
    ("folder without a layer", {"gadgets/Thing.h": "#pragma once\n"}, None, "belongs to no layer"),
    ("link to a higher layer", {}, "lib_model\t{root}/model/page\tlib_editor\nlib_editor\t{root}/editor\tlib_model\n",
     "a library of a higher layer"),
    ("Qt Widgets linked below ui", {}, "lib_editor\t{root}/editor\tQt6::Core;$<LINK_ONLY:Qt6::Widgets>\n",
     "links Qt6::Widgets below ui/"),
]

failures = []
clean_root = tree(CLEAN)
result = run(clean_root)
if result.returncode != 0:
    failures.append(f"a clean tree was refused:\n{result.stdout}")

for what, extra, links, words in BREACHES:
    root = tree({**CLEAN, **extra})
    links_path = None
    if links:
        links_path = os.path.join(root, "links.txt")
        with open(links_path, "w", encoding="utf-8") as f:
            f.write(links.format(root=root))
    result = run(root, links_path)
    if result.returncode == 0 or words not in result.stdout:
        failures.append(f"{what}: not refused as expected (exit {result.returncode}):\n{result.stdout}")

result = run(source_root, links_file)
if result.returncode != 0:
    failures.append(f"the project's own tree breaks the layer rules:\n{result.stdout}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
