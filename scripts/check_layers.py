#!/usr/bin/python3
"""The layering check: what the code under src/ may include.

Every file under src/ belongs to one layer, a CMake target (a source it lists, or a
header beside a source of the same name). The rules, all in this file:

1. A file includes only its own layer, the layers its target links and what those
   pass on publicly (the include paths CMake would hand it), and only the Qt
   modules reached the same way. So a layer's includes follow its target's links.
2. Libraries outside src/velmora/ (the stand-ins for other languages' libraries)
   link and include nothing of src/velmora/.
3. The widget-free layers (WIDGET_FREE below, and every library outside
   src/velmora/ but the plot canvas) neither link Qt6::Widgets themselves nor
   include a QtWidgets header, so they run on worker threads and test without a
   window.

Each offending include is reported as "file:line: ..." with the include and the
rule; the check fails when there is any. The build writes the targets' sources and
links into the manifest (tests/layers.cmake); ctest runs the check as "layers".

    /usr/bin/python3 scripts/check_layers.py --root . --manifest build/layers.manifest
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# The application's layers that show no widget.
WIDGET_FREE = {
    "velmora_data",
    "velmora_preprocessing",
    "velmora_signalfrequency",
    "velmora_model",
    "velmora_config",
    "velmora_resources",
    "velmora_fileio",
    "velmora_eventanalysis",
    "velmora_datasets",
    "velmora_speconvert",
    "velmora_figuresetup",
    "velmora_signalmodel",
    "velmora_curvefitmodels",
    "velmora_clustering",
    "velmora_toolboxbatch",
    "velmora_consolekernel",
}
# Libraries outside src/velmora/ that are widgets themselves.
WIDGET_LIBRARIES = {"velmora_plotcanvas"}

APP_DIR = "src/velmora"
WIDGETS = "Qt6::Widgets"
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".ui")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Manifest:
    def __init__(self):
        self.types = {}          # target -> CMake type
        self.dirs = {}           # target -> source dir (absolute)
        self.sources = defaultdict(list)
        self.links = defaultdict(list)
        self.public = defaultdict(list)
        self.qtroot = None


def read_manifest(path):
    m = Manifest()
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            kind = fields[0]
            if kind == "target":
                m.types[fields[1]] = fields[2]
                m.dirs[fields[1]] = fields[3]
            elif kind == "source":
                m.sources[fields[1]].append(fields[2])
            elif kind == "link":
                m.links[fields[1]].append(fields[2])
            elif kind == "public":
                m.public[fields[1]].append(fields[2])
            elif kind == "qtroot":
                m.qtroot = fields[1]
    return m


def rel(root, path):
    return os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/")


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


class Layers:
    """Which layer owns each file, and what each layer reaches."""

    def __init__(self, root, manifest):
        self.root = root
        self.m = manifest
        self.owner = {}                 # repository-relative file -> target
        self.generated = {}             # "ui_<form>.h" -> target of the form
        self.problems = []
        for t, sources in manifest.sources.items():
            for s in sources:
                path = rel(root, os.path.join(manifest.dirs[t], s))
                if not inside(path, "src"):
                    continue
                self.owner.setdefault(path, t)
                if path.endswith(".ui"):
                    self.generated["ui_" + os.path.basename(path)[:-3] + ".h"] = t
        self._own_headers()
        self.reach = {t: self._reach(t) for t in manifest.types}

    def _own_headers(self):
        by_stem = {}
        by_dir = defaultdict(set)
        for path, t in self.owner.items():
            if path.endswith(SOURCE_SUFFIXES):
                by_stem.setdefault(os.path.splitext(path)[0], t)
                by_dir[os.path.dirname(path)].add(t)
        for folder, _, files in os.walk(os.path.join(self.root, "src")):
            for name in files:
                path = rel(self.root, os.path.join(folder, name))
                if not name.endswith(HEADER_SUFFIXES) or path in self.owner:
                    continue
                t = by_stem.get(os.path.splitext(path)[0])
                if t is None:
                    t = self._lowest(by_dir.get(os.path.dirname(path), set()))
                if t is None:
                    self.problems.append(f"{path}: no layer owns this header; list it in its target's sources")
                else:
                    self.owner[path] = t

    def _lowest(self, targets):
        # A header with no source of its own belongs to its folder's lowest layer,
        # the one every other layer of the folder reaches.
        for t in targets:
            if all(t == u or t in self._reach(u) for u in targets):
                return t
        return None

    def _reach(self, target):
        seen = set()
        todo = list(self.m.links.get(target, []))
        while todo:
            d = todo.pop()
            if d in seen:
                continue
            seen.add(d)
            todo.extend(self.m.public.get(d, []))
        return seen

    def app_layer(self, target):
        return inside(rel(self.root, self.m.dirs[target]), APP_DIR)

    def widget_free(self, target):
        if self.app_layer(target):
            return target in WIDGET_FREE
        return target not in WIDGET_LIBRARIES


def qt_headers(qtroot):
    """Header name -> Qt target, from the module folders (QtWidgets -> Qt6::Widgets)."""
    headers = {}
    if not qtroot or not os.path.isdir(qtroot):
        return headers
    for module in sorted(os.listdir(qtroot)):
        folder = os.path.join(qtroot, module)
        if not module.startswith("Qt") or not os.path.isdir(folder):
            continue
        target = "Qt6::" + module[2:]
        headers[module] = target
        for name in os.listdir(folder):
            if os.path.isfile(os.path.join(folder, name)):
                headers.setdefault(name, target)
                headers[module + "/" + name] = target
    return headers


def resolve(layers, path, quoted, name):
    """The repository file an include names, or None for one outside src/."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(layers.root, os.path.dirname(path), name))
    candidates.append(os.path.join(layers.root, "src", name))
    for c in candidates:
        if os.path.isfile(c):
            found = rel(layers.root, c)
            return found if inside(found, "src") else None
    return None


def check(root, manifest):
    layers = Layers(root, manifest)
    qt = qt_headers(manifest.qtroot)
    faults = list(layers.problems)

    for t in sorted(manifest.types):
        if layers.app_layer(t):
            continue
        for d in manifest.links.get(t, []):
            if d in manifest.types and layers.app_layer(d):
                faults.append(f"{t}: links {d}: libraries outside {APP_DIR}/ link nothing of it")
    for t in sorted(manifest.types):
        if layers.widget_free(t) and WIDGETS in manifest.links.get(t, []):
            faults.append(f"{t}: links {WIDGETS}: the layer shows no widget")

    for path in sorted(layers.owner):
        t = layers.owner[path]
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, name = match.group(1) == '"', match.group(2)
            close = '"' if quoted else ">"
            where = f"{path}:{number}: #include {match.group(1)}{name}{close}"
            target = None
            found = resolve(layers, path, quoted, name)
            if found is not None:
                target = layers.owner.get(found)
            elif name in layers.generated:
                target = layers.generated[name]
            elif not quoted or name in qt:
                target = qt.get(name)
            if target is None or target == t:
                continue
            if target == WIDGETS and layers.widget_free(t):
                faults.append(f"{where}: {t} shows no widget")
            elif target in manifest.types and not layers.app_layer(t) and layers.app_layer(target):
                faults.append(f"{where}: {t} is a library outside {APP_DIR}/ and includes {target}")
            elif target not in layers.reach[t]:
                faults.append(f"{where}: {t} does not link {target}")
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the repository (default: this script's)")
    parser.add_argument("--manifest", required=True, help="layers.manifest written by the build")
    args = parser.parse_args(argv)
    root = os.path.realpath(args.root)
    faults = check(root, read_manifest(args.manifest))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or link(s) break the layering", file=sys.stderr)
        return 1
    print("layering: every include reaches only the layers its target links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
