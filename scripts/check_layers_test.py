#!/usr/bin/python3
"""The layering check on small trees, each with one planted fault (ctest: layers_check_test)."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True   # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# A library, two application layers (data below model) and a window layer, with
# links as the real tree has them: public unless marked private.
TARGETS = {
    "velmora_core": ("src/core", ["record.cpp"], ["Qt6::Core"], []),
    "velmora_lib": ("src/lib", ["table.cpp", "helper.cpp"], ["velmora_core", "Qt6::Core"], []),
    "velmora_data": ("src/velmora", ["utils/vlmarray.cpp"], ["velmora_core"], []),
    "velmora_model": ("src/velmora", ["utils/vlmmodel.cpp"], ["velmora_data"], ["velmora_lib"]),
    "velmora_gui": ("src/velmora", ["ui/window.cpp", "ui/window.ui"], ["velmora_model", "Qt6::Widgets"], []),
}
FILES = {
    "src/core/record.h": "#pragma once\n#include <QString>\n",
    "src/core/record.cpp": '#include "core/record.h"\n#include <vector>\n',
    "src/core/version.h": '#pragma once\n#include "core/record.h"\n',
    "src/lib/table.h": '#pragma once\n#include "core/record.h"\n',
    "src/lib/table.cpp": '#include "lib/table.h"\n#include "detail.h"\n',
    "src/lib/detail.h": "#pragma once\n",
    "src/lib/helper.cpp": '#include "core/version.h"\n',
    "src/velmora/utils/vlmarray.h": '#pragma once\n#include "core/record.h"\n',
    "src/velmora/utils/vlmarray.cpp": '#include "velmora/utils/vlmarray.h"\n#include "names.h"\n',
    "src/velmora/utils/names.h": "#pragma once\n",   # data's, not model's, though both live here
    "src/velmora/utils/vlmmodel.h": '#pragma once\n#include "velmora/utils/vlmarray.h"\n#include "lib/table.h"\n',
    "src/velmora/utils/vlmmodel.cpp": '#include "velmora/utils/vlmmodel.h"\n#include <QtCore/QString>\n',
    "src/velmora/ui/window.h": '#pragma once\n#include "velmora/utils/vlmmodel.h"\n#include <QWidget>\n',
    "src/velmora/ui/window.cpp": '#include "velmora/ui/window.h"\n#include "ui_window.h"\n#include <QtWidgets/QDialog>\n',
    "src/velmora/ui/window.ui": "<ui/>\n",
    # Qt's module folders
    "qt/QtCore/QString": "", "qt/QtCore/qstring.h": "",
    "qt/QtGui/QImage": "",
    "qt/QtWidgets/QWidget": "", "qt/QtWidgets/QDialog": "",
}
QT_PUBLIC = {"Qt6::Gui": ["Qt6::Core"], "Qt6::Widgets": ["Qt6::Gui", "Qt6::Core"]}


class Tree:
    def __init__(self, files=None, targets=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self.tmp.name)
        merged = dict(FILES)
        merged.update(files or {})
        for path, text in merged.items():
            if text is None:
                continue
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        records = []
        for name, (folder, sources, public, private) in (targets or TARGETS).items():
            records.append(f"target\t{name}\tSTATIC_LIBRARY\t{self.root}/{folder}")
            records += [f"source\t{name}\t{s}" for s in sources]
            records += [f"link\t{name}\t{d}" for d in public + private]
            records += [f"public\t{name}\t{d}" for d in public]
        for qt, deps in QT_PUBLIC.items():
            records += [f"public\t{qt}\t{d}" for d in deps]
        records.append(f"qtroot\t{self.root}/qt")
        self.manifest = os.path.join(self.root, "layers.manifest")
        with open(self.manifest, "w", encoding="utf-8") as f:
            f.write("\n".join(records) + "\n")

    def faults(self):
        return check_layers.check(self.root, check_layers.read_manifest(self.manifest))

    def run(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            code = check_layers.main(["--root", self.root, "--manifest", self.manifest])
        return code, out.getvalue()


def with_targets(**changes):
    targets = dict(TARGETS)
    targets.update(changes)
    return targets


class LayeringCheck(unittest.TestCase):
    def tree(self, files=None, targets=None):
        tree = Tree(files, targets)
        self.addCleanup(tree.tmp.cleanup)
        return tree

    def test_a_tree_that_keeps_its_layers_passes(self):
        # Headers without a source of their own belong to their folder's lowest
        # layer (version.h, detail.h, names.h); forms' generated headers to the form's layer;
        # Qt headers in either spelling to their module.
        tree = self.tree()
        self.assertEqual(tree.faults(), [])
        code, out = tree.run()
        self.assertEqual(code, 0, out)

    def test_planted_faults_name_file_line_include_and_rule(self):
        cases = [
            ("library includes the application",
             {"src/lib/table.cpp": '#include "lib/table.h"\n\n#include "velmora/utils/vlmarray.h"\n'}, None,
             'src/lib/table.cpp:3: #include "velmora/utils/vlmarray.h": velmora_lib is a library outside src/velmora/ and includes velmora_data'),
            ("lower layer includes a higher one",
             {"src/velmora/utils/vlmarray.cpp": '#include "velmora/utils/vlmarray.h"\n#include "velmora/utils/vlmmodel.h"\n'}, None,
             'src/velmora/utils/vlmarray.cpp:2: #include "velmora/utils/vlmmodel.h": velmora_data does not link velmora_model'),
            ("a private link passes nothing on",
             {"src/velmora/ui/window.cpp": '#include "lib/table.h"\n'}, None,
             'src/velmora/ui/window.cpp:1: #include "lib/table.h": velmora_gui does not link velmora_lib'),
            ("widget header in a widget-free layer",
             {"src/velmora/utils/vlmmodel.cpp": '#include "velmora/utils/vlmmodel.h"\n  #  include <QWidget>\n'}, None,
             "src/velmora/utils/vlmmodel.cpp:2: #include <QWidget>: velmora_model shows no widget"),
            ("widget header spelt with its module in a library",
             {"src/core/record.cpp": "#include <QtWidgets/QDialog>\n"}, None,
             "src/core/record.cpp:1: #include <QtWidgets/QDialog>: velmora_core shows no widget"),
            ("a Qt module the layer does not link",
             {"src/lib/helper.cpp": "#include <QImage>\n"}, None,
             "src/lib/helper.cpp:1: #include <QImage>: velmora_lib does not link Qt6::Gui"),
            ("generated form header of another layer",
             {"src/velmora/utils/vlmmodel.cpp": '#include "ui_window.h"\n'}, None,
             'src/velmora/utils/vlmmodel.cpp:1: #include "ui_window.h": velmora_model does not link velmora_gui'),
            ("widget-free layer linking widgets",
             {}, with_targets(velmora_data=("src/velmora", ["utils/vlmarray.cpp"], ["velmora_core", "Qt6::Widgets"], [])),
             "velmora_data: links Qt6::Widgets: the layer shows no widget"),
            ("library linking an application layer",
             {}, with_targets(velmora_lib=("src/lib", ["table.cpp", "helper.cpp"], ["velmora_core", "Qt6::Core"], ["velmora_data"])),
             "velmora_lib: links velmora_data: libraries outside src/velmora/ link nothing of it"),
            ("header no layer owns",
             {"src/stray/orphan.h": "#pragma once\n"}, None,
             "src/stray/orphan.h: no layer owns this header; list it in its target's sources"),
        ]
        for name, files, targets, expected in cases:
            with self.subTest(name):
                tree = self.tree(files, targets)
                self.assertEqual(tree.faults(), [expected])
                code, out = tree.run()
                self.assertEqual(code, 1)
                self.assertIn(expected, out)

    def test_the_model_layer_is_held_to_the_rule_like_every_file(self):
        # The model's item-table widgets are gone to the GUI layer: neither the project
        # model's files nor any other of the layer may include or link widgets.
        held = {"src/velmora/utils/vlmbase/vlmmodel.cpp": '#include <QWidget>\n',
                "src/velmora/utils/vlmbase/vlmtbdict.cpp": '#include <QWidget>\n',
                "src/velmora/utils/vlmmodel.h": None, "src/velmora/utils/vlmmodel.cpp": None}
        model = ("src/velmora", ["utils/vlmbase/vlmmodel.cpp", "utils/vlmbase/vlmtbdict.cpp"],
                 ["velmora_data", "Qt6::Widgets"], [])
        tree = self.tree(held, with_targets(velmora_model=model))
        self.assertEqual(tree.faults(),
                         ["velmora_model: links Qt6::Widgets: the layer shows no widget",
                          "src/velmora/utils/vlmbase/vlmmodel.cpp:1: #include <QWidget>: velmora_model shows no widget",
                          "src/velmora/utils/vlmbase/vlmtbdict.cpp:1: #include <QWidget>: velmora_model shows no widget"])

if __name__ == "__main__":
    unittest.main()
