#!/usr/bin/python3
"""Writes the style resources under src/velmora/resources/ and docs/icons.md.

    /usr/bin/python3 scripts/tools/make_style_resources.py

From one drawing per icon (style_icons.py) it writes the icon in every icon style,
as ":/{style}/{name}_{style}.svg"; from one style-sheet template and one palette per
theme it writes ":/qss/{theme}.qss" with the small images the sheets refer to
(check marks, arrows, branch marks) under ":/qss/{theme}/"; it draws the application
icon (":/blue/velmora.svg", ".png", ".ico", and ":/blue/logo.ico" for the frameless
title bar), the run-button images ":/img/img47.ico" and ":/img/img47s.ico", and the
splash animation ":/blue/1.gif"; and it lists every file in files.cmake, which
resources.cmake hands to qt_add_resources.

Needs Debian's python3-pil (and fonts-dejavu-core for the splash title). The output
is deterministic and committed, so building never runs this script.
"""
import io
import math
import os
import string
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import style_icons as si                      # noqa: E402
from style_icon_users import USERS            # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "src", "velmora", "resources")

# ------------------------------------------------------------------ icon styles
# i ink, a accent, b second accent, d danger, g positive, p paper (surface colour).
ICON_STYLES = {
    "blue":  dict(i="#2b4a6f", a="#1e78d4", b="#c4660f", d="#d6433a", g="#2b9a55", p="#ffffff"),
    "gray":  dict(i="#3e4550", a="#138783", b="#c7762a", d="#c4453c", g="#3a8d52", p="#ffffff"),
    "white": dict(i="#d6dce4", a="#62b3ff", b="#ffb25c", d="#ff7068", g="#62d08d", p="#2b2f36"),
}
SOFT = 0.22      # opacity of the soft fills ("fa", "fb", ...)
MUTED = 0.55     # stroke opacity of the muted ink ("m")

# ------------------------------------------------------------------ themes
# Ordered: the theme menu lists them in this order; the first is the default.
THEMES = [
    ("lightblue", "blue", dict(
        title="Light blue", window="#eef2f7", base="#ffffff", alt="#f5f8fc", text="#1e2b3a", muted="#5a6878",
        disabled="#9aa6b2", border="#c8d2de", grid="#e1e7ee", accent="#1e78d4", accent_text="#ffffff", bar="#4896e5",
        select="#cfe3f8", select_text="#0d2a4a", hover="#e3edf8", header="#e8eef5", toolbar="#f6f8fb",
        menu="#ffffff", mdi="#d3dce7", tab="#e4eaf1", button="#f8fafc", button_hover="#e8f0fa",
        button_pressed="#cfe3f8", handle="#b8c5d3", handle_hover="#8fa2b7", input="#ffffff",
        dock_title="#e3eaf2")),
    ("lightgray", "gray", dict(
        title="Light gray", window="#efefef", base="#ffffff", alt="#f6f6f6", text="#222222", muted="#5f5f5f",
        disabled="#a0a0a0", border="#cdcdcd", grid="#e4e4e4", accent="#138783", accent_text="#ffffff", bar="#169c98",
        select="#cde8e6", select_text="#0d3b39", hover="#e5eeee", header="#e8e8e8", toolbar="#f7f7f7",
        menu="#ffffff", mdi="#d6d6d6", tab="#e3e3e3", button="#fafafa", button_hover="#ecf3f3",
        button_pressed="#cde8e6", handle="#bdbdbd", handle_hover="#979797", input="#ffffff",
        dock_title="#e4e4e4")),
    ("dark", "white", dict(
        title="Dark", window="#25272b", base="#1d1f23", alt="#222529", text="#dfe3e8", muted="#9aa3ad",
        disabled="#5f6670", border="#3b4047", grid="#30343a", accent="#5eb1ff", accent_text="#0e1a26", bar="#0061bd",
        select="#27476b", select_text="#ffffff", hover="#30353c", header="#2b2f35", toolbar="#2a2d32",
        menu="#2a2d32", mdi="#18191c", tab="#2b2f35", button="#32363c", button_hover="#3a4048",
        button_pressed="#27476b", handle="#4a515a", handle_hover="#5e6772", input="#1d1f23",
        dock_title="#2b2f35")),
    ("darkblue", "white", dict(
        title="Dark blue", window="#1a2332", base="#141c28", alt="#18212e", text="#d8e2ee", muted="#8d9db2",
        disabled="#56637a", border="#2c3a50", grid="#243146", accent="#4fa3ff", accent_text="#0b1624", bar="#005cc2",
        select="#1f4a7a", select_text="#ffffff", hover="#223048", header="#1f2a3b", toolbar="#1d2738",
        menu="#1d2738", mdi="#0f151f", tab="#1f2a3b", button="#233049", button_hover="#2a3a57",
        button_pressed="#1f4a7a", handle="#36465f", handle_hover="#4a5d7b", input="#141c28",
        dock_title="#1f2a3b")),
]


def write(rel, data):
    full = os.path.join(RES, rel) if not rel.startswith("/") else rel
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(full, mode, **({} if mode == "wb" else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)


# ------------------------------------------------------------------ SVG writer
def style_attrs(role, colours):
    stroke, fill, mods, fill_op = None, None, [], None
    for token in role.split("/"):
        base, *m = token.split(":")
        mods += m
        op = None
        if "@" in base:
            base, op = base.split("@")
            op = float(op)
        if base[0] in "fF" and len(base) == 2:
            fill = base[1]
            fill_op = op if op is not None else (1.0 if base[0] == "F" else SOFT)
        else:
            stroke = base
    attrs = {}
    if stroke:
        attrs["stroke"] = colours["i" if stroke == "m" else stroke]
        if stroke == "m":
            attrs["stroke-opacity"] = si.fmt(MUTED)
        if "t" in mods:
            attrs["stroke-width"] = "1.25"
        elif "s" in mods:
            attrs["stroke-width"] = "1.5"
        if "dash" in mods:
            attrs["stroke-dasharray"] = "2 2.25"
    else:
        attrs["stroke"] = "none"
    if fill:
        attrs["fill"] = colours[fill]
        if fill_op < 1:
            attrs["fill-opacity"] = si.fmt(fill_op)
    return attrs


def svg(name, elements, colours, title=None):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">',
           f"<title>{title or name}</title>",
           f'<g fill="none" stroke-width="{si.STROKE}" stroke-linecap="round" stroke-linejoin="round">']
    for e in elements:
        attrs = {k.replace("_", "-"): (si.fmt(v) if isinstance(v, (int, float)) else v) for k, v in e.attrs.items()}
        attrs.update(style_attrs(e.role, colours))
        out.append(f"<{e.tag} " + " ".join(f'{k}="{v}"' for k, v in attrs.items()) + "/>")
    out.append("</g></svg>\n")
    return "\n".join(out)


FIXED_PATH_ICONS = {
    "update": "blue/update.svg",
    "titleclose": "icon/primary/close.svg",
    "titleminimize": "icon/primary/checklist_indeterminate.svg",
}


def write_icons(files):
    for style, colours in ICON_STYLES.items():
        for name, (_, els) in sorted(si.ICONS.items()):
            if name in FIXED_PATH_ICONS:
                continue
            rel = f"{style}/{name}_{style}.svg"
            write(rel, svg(name, els, colours))
            files.append(rel)
    # the status bar's update button and the frameless title bar's buttons have
    # fixed paths, whatever the icon style
    for name, rel in FIXED_PATH_ICONS.items():
        write(rel, svg(name, si.ICONS[name][1], ICON_STYLES["blue"]))
        files.append(rel)


# ------------------------------------------------------------------ style sheets
QSS = string.Template(r"""/* Velmora: $title theme. Written by scripts/tools/make_style_resources.py. */

QWidget {
    color: $text;
    background-color: $window;
    selection-background-color: $select;
    selection-color: $select_text;
}
QWidget:disabled { color: $disabled; }
QMainWindow::separator { background: $border; width: 1px; height: 1px; }
QMainWindow::separator:hover { background: $accent; }
QToolTip {
    color: $text;
    background-color: $menu;
    border: 1px solid $border;
    padding: 3px 5px;
}

/* menu bar and menus */
QMenuBar {
    background-color: $toolbar;
    border-bottom: 1px solid $border;
    padding: 1px 2px;
}
QMenuBar::item { background: transparent; padding: 4px 9px; border-radius: 4px; }
QMenuBar::item:selected { background: $hover; }
QMenuBar::item:pressed { background: $select; color: $select_text; }
QMenuBar::item:disabled { color: $muted; }
QMenu {
    background-color: $menu;
    border: 1px solid $border;
    padding: 4px 0px;
}
QMenu::item { background: transparent; padding: 5px 24px 5px 30px; border: 1px solid transparent; }
QMenu::item:selected { background-color: $select; color: $select_text; }
QMenu::item:disabled { color: $disabled; }
QMenu::icon { padding-left: 8px; }
QMenu::separator { height: 1px; background: $border; margin: 4px 10px; }
QMenu::right-arrow { image: url(:/qss/$name/branch-closed.svg); width: 10px; height: 10px; padding-right: 6px; }
QMenu::indicator { width: 14px; height: 14px; padding-left: 8px; }
QMenu::indicator:non-exclusive:checked { image: url(:/qss/$name/check.svg); }
QMenu::indicator:exclusive:checked { image: url(:/qss/$name/radio-checked.svg); }
QMenu::indicator:exclusive:unchecked { image: url(:/qss/$name/radio.svg); }

/* tool bars and tool buttons */
QToolBar {
    background-color: $toolbar;
    border: none;
    border-bottom: 1px solid $border;
    spacing: 2px;
    padding: 2px 3px;
}
QToolBar::separator { background: $border; width: 1px; height: 1px; margin: 4px 3px; }
QToolButton {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 3px;
}
QToolButton:hover { background: $hover; border-color: $border; }
QToolButton:pressed, QToolButton:checked { background: $select; border-color: $accent; }
QToolButton[popupMode="2"] { padding-right: 9px; }
QToolButton::menu-indicator {
    image: url(:/qss/$name/down.svg);
    width: 7px; height: 7px;
    subcontrol-origin: padding;
    subcontrol-position: bottom right;
}

/* docks */
QDockWidget {
    color: $text;
    titlebar-close-icon: url(:/qss/$name/close.svg);
    titlebar-normal-icon: url(:/qss/$name/float.svg);
}
QDockWidget::title {
    background: $dock_title;
    padding: 5px 6px;
    border-bottom: 1px solid $border;
    text-align: left;
}
QDockWidget::close-button, QDockWidget::float-button {
    border: none; background: transparent; padding: 1px; icon-size: 12px;
}
QDockWidget::close-button:hover, QDockWidget::float-button:hover { background: $hover; border-radius: 3px; }

/* document area */
QMdiArea { qproperty-background: $mdi; border: none; }
QMdiSubWindow { background: $base; border: 1px solid $border; }

/* tabs */
QTabWidget::pane { border: 1px solid $border; background: $base; top: -1px; }
QTabBar { background: transparent; }
QTabBar::tab {
    background: $tab;
    color: $muted;
    border: 1px solid $border;
    padding: 4px 12px;
    margin-right: -1px;
}
QTabBar::tab:top { border-top-left-radius: 4px; border-top-right-radius: 4px; border-bottom: none; }
QTabBar::tab:top:selected { border-top: 2px solid $accent; }
QTabBar::tab:bottom { border-bottom-left-radius: 4px; border-bottom-right-radius: 4px; border-top: none; }
QTabBar::tab:bottom:selected { border-bottom: 2px solid $accent; }
QTabBar::tab:selected { background: $base; color: $text; }
QTabBar::tab:hover:!selected { background: $hover; color: $text; }
QTabBar::close-button { image: url(:/qss/$name/close.svg); subcontrol-position: right; }
QTabBar::close-button:hover { background: $hover; border-radius: 3px; }

/* tables, trees and lists */
QAbstractItemView {
    background-color: $base;
    alternate-background-color: $alt;
    border: 1px solid $border;
    selection-background-color: $select;
    selection-color: $select_text;
    outline: 0;
}
QTableView { gridline-color: $grid; }
QTableView::item:selected, QTreeView::item:selected, QListView::item:selected {
    background-color: $select; color: $select_text;
}
QTreeView::item, QListView::item { padding: 2px 1px; }
QTreeView::item:hover:!selected, QListView::item:hover:!selected { background: $hover; }
QTreeView::branch:selected { background: $select; }
QTreeView::branch:has-children:!has-siblings:closed,
QTreeView::branch:closed:has-children:has-siblings { border-image: none; image: url(:/qss/$name/branch-closed.svg); }
QTreeView::branch:open:has-children:!has-siblings,
QTreeView::branch:open:has-children:has-siblings { border-image: none; image: url(:/qss/$name/branch-open.svg); }
QHeaderView { background-color: $header; border: none; }
QHeaderView::section {
    background-color: $header;
    color: $text;
    padding: 3px 6px;
    border: none;
    border-right: 1px solid $border;
    border-bottom: 1px solid $border;
}
QHeaderView::section:checked { background-color: $select; color: $select_text; }
QHeaderView::down-arrow { image: url(:/qss/$name/down.svg); width: 9px; height: 9px; }
QHeaderView::up-arrow { image: url(:/qss/$name/up.svg); width: 9px; height: 9px; }
QTableCornerButton::section { background: $header; border: none; border-right: 1px solid $border; border-bottom: 1px solid $border; }
QAbstractItemView::indicator, QCheckBox::indicator, QGroupBox::indicator { width: 14px; height: 14px; }
QAbstractItemView::indicator:unchecked, QCheckBox::indicator:unchecked, QGroupBox::indicator:unchecked {
    image: url(:/qss/$name/checkbox.svg);
}
QAbstractItemView::indicator:checked, QCheckBox::indicator:checked, QGroupBox::indicator:checked {
    image: url(:/qss/$name/checkbox-checked.svg);
}
QAbstractItemView::indicator:indeterminate, QCheckBox::indicator:indeterminate {
    image: url(:/qss/$name/checkbox-partial.svg);
}
QRadioButton::indicator { width: 14px; height: 14px; }
QRadioButton::indicator:unchecked { image: url(:/qss/$name/radio.svg); }
QRadioButton::indicator:checked { image: url(:/qss/$name/radio-checked.svg); }
QCheckBox, QRadioButton { spacing: 6px; background: transparent; }

/* buttons and inputs */
QPushButton {
    background-color: $button;
    color: $text;
    border: 1px solid $border;
    border-radius: 4px;
    padding: 4px 14px;
    min-height: 18px;
}
QPushButton:hover { background-color: $button_hover; border-color: $accent; }
QPushButton:pressed, QPushButton:checked { background-color: $button_pressed; }
QPushButton:default { border-color: $accent; }
QPushButton:disabled { color: $disabled; background-color: $window; border-color: $border; }
QPushButton:flat { border: none; background: transparent; padding: 2px; }
/* the forms' small "..." choosers are narrower than the padding of a button */
QPushButton[text="..."] { padding: 0px; }
QPushButton:flat:hover { background: $hover; }
QLineEdit, QAbstractSpinBox, QComboBox, QTextEdit, QPlainTextEdit, QTextBrowser {
    background-color: $input;
    color: $text;
    border: 1px solid $border;
    border-radius: 3px;
    selection-background-color: $accent;
    selection-color: $accent_text;
}
QLineEdit, QAbstractSpinBox, QComboBox { padding: 2px 5px; min-height: 18px; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: $accent; }
QComboBox:hover, QAbstractSpinBox:hover, QLineEdit:hover { border-color: $handle_hover; }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox::down-arrow { image: url(:/qss/$name/down.svg); width: 9px; height: 9px; }
QComboBox QAbstractItemView { background-color: $menu; border: 1px solid $border; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    border: none; background: transparent; width: 16px; subcontrol-origin: border;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: $hover; }
QAbstractSpinBox::up-arrow { image: url(:/qss/$name/up.svg); width: 8px; height: 8px; }
QAbstractSpinBox::down-arrow { image: url(:/qss/$name/down.svg); width: 8px; height: 8px; }
QGroupBox {
    border: 1px solid $border;
    border-radius: 4px;
    margin-top: 12px;
    padding-top: 4px;
}
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 4px; color: $muted; }
QProgressBar {
    background-color: $input;
    border: 1px solid $border;
    border-radius: 3px;
    text-align: center;
    color: $text;
}
/* The filled part is a shade of the accent on which the bar's text reads (4.5:1), as
   it does on the empty part. */
QProgressBar::chunk { background-color: $bar; border-radius: 2px; }
QSlider::groove:horizontal { height: 4px; background: $border; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0px; border-radius: 6px; background: $accent; }
QSlider::groove:vertical { width: 4px; background: $border; border-radius: 2px; }
QSlider::handle:vertical { height: 12px; margin: 0px -5px; border-radius: 6px; background: $accent; }

/* scroll bars */
QScrollBar:vertical { background: $window; width: 12px; margin: 0px; border: none; }
QScrollBar:horizontal { background: $window; height: 12px; margin: 0px; border: none; }
QScrollBar::handle:vertical { background: $handle; min-height: 24px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:horizontal { background: $handle; min-width: 24px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:hover { background: $handle_hover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: $window; border: none; }

/* splitters and status bar */
QSplitter::handle { background: $window; }
QSplitter::handle:horizontal { width: 4px; }
QSplitter::handle:vertical { height: 4px; }
QSplitter::handle:hover { background: $accent; }
QStatusBar { background-color: $toolbar; border-top: 1px solid $border; color: $muted; }
QStatusBar::item { border: none; }
QStatusBar QLabel { color: $muted; background: transparent; }
""")


def indicator_svgs(p):
    """The small images the style sheets use, in a theme's colours (12 x 12 grid)."""
    def s(body):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">'
                f'<g fill="none" stroke-linecap="round" stroke-linejoin="round">{body}</g></svg>\n')
    box = f'<rect x="0.75" y="0.75" width="10.5" height="10.5" rx="2" stroke="{p["handle_hover"]}" fill="{p["input"]}" stroke-width="1.2"/>'
    onbox = f'<rect x="0.75" y="0.75" width="10.5" height="10.5" rx="2" stroke="{p["accent"]}" fill="{p["accent"]}" stroke-width="1.2"/>'
    tick = f'<path d="M3 6.2L5 8.2L9 3.8" stroke="{p["accent_text"]}" stroke-width="1.6"/>'
    return {
        "checkbox.svg": s(box),
        "checkbox-checked.svg": s(onbox + tick),
        "checkbox-partial.svg": s(onbox + f'<path d="M3.2 6H8.8" stroke="{p["accent_text"]}" stroke-width="1.6"/>'),
        "check.svg": s(f'<path d="M2.2 6.3L4.8 8.9L9.8 3.2" stroke="{p["accent"]}" stroke-width="1.7"/>'),
        "radio.svg": s(f'<circle cx="6" cy="6" r="5.2" stroke="{p["handle_hover"]}" fill="{p["input"]}" stroke-width="1.2"/>'),
        "radio-checked.svg": s(f'<circle cx="6" cy="6" r="5.2" stroke="{p["accent"]}" fill="{p["input"]}" stroke-width="1.2"/>'
                               f'<circle cx="6" cy="6" r="2.6" fill="{p["accent"]}"/>'),
        "down.svg": s(f'<path d="M2.5 4.5L6 8L9.5 4.5" stroke="{p["muted"]}" stroke-width="1.6"/>'),
        "up.svg": s(f'<path d="M2.5 7.5L6 4L9.5 7.5" stroke="{p["muted"]}" stroke-width="1.6"/>'),
        "branch-closed.svg": s(f'<path d="M4.5 2.5L8 6L4.5 9.5" stroke="{p["muted"]}" stroke-width="1.6"/>'),
        "branch-open.svg": s(f'<path d="M2.5 4.5L6 8L9.5 4.5" stroke="{p["muted"]}" stroke-width="1.6"/>'),
        "close.svg": s(f'<path d="M3 3L9 9M9 3L3 9" stroke="{p["muted"]}" stroke-width="1.5"/>'),
        "float.svg": s(f'<rect x="1.5" y="3.5" width="7" height="7" rx="1" stroke="{p["muted"]}" stroke-width="1.3"/>'
                       f'<path d="M4 1.5H10.5V8" stroke="{p["muted"]}" stroke-width="1.3"/>'),
    }


def write_qss(files):
    for name, _, palette in THEMES:
        write(f"qss/{name}.qss", QSS.substitute(palette, name=name))
        files.append(f"qss/{name}.qss")
        for fname, body in indicator_svgs(palette).items():
            write(f"qss/{name}/{fname}", body)
            files.append(f"qss/{name}/{fname}")


# ------------------------------------------------------------------ application icon
LOGO_BG = "#1f6cbf"
LOGO_BAR = "#ffffff"
LOGO_STRAND = "#f6a433"


def strand_points(n=60):
    pts = []
    for k in range(n + 1):
        y = 34 + (222 - 34) * k / n
        damp = 1 - math.exp(-((y - 128) / 30.0) ** 2)     # straight where it passes the pore
        pts.append((128 + 27 * math.sin((y - 128) / 47.0 * math.pi) * damp, y))
    return pts


def logo_svg():
    pts = " ".join(f"{si.fmt(x)},{si.fmt(y)}" for x, y in strand_points())
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
            '<title>Velmora</title>\n'
            f'<rect x="16" y="16" width="224" height="224" rx="52" fill="{LOGO_BG}"/>\n'
            f'<rect x="38" y="110" width="72" height="36" rx="14" fill="{LOGO_BAR}"/>\n'
            f'<rect x="146" y="110" width="72" height="36" rx="14" fill="{LOGO_BAR}"/>\n'
            f'<polyline points="{pts}" fill="none" stroke="{LOGO_STRAND}" stroke-width="20" '
            'stroke-linecap="round" stroke-linejoin="round"/>\n</svg>\n')


def draw_logo(size):
    from PIL import Image, ImageDraw
    k = 4 * size / 256.0
    big = Image.new("RGBA", (4 * size, 4 * size), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    S = lambda v: v * k
    d.rounded_rectangle([S(16), S(16), S(240), S(240)], radius=S(52), fill=LOGO_BG)
    for x in (38, 146):
        d.rounded_rectangle([S(x), S(110), S(x + 72), S(146)], radius=S(14), fill=LOGO_BAR)
    r = S(10)
    for x, y in strand_points(600):       # a round brush along the strand: clean joins
        d.ellipse([S(x) - r, S(y) - r, S(x) + r, S(y) + r], fill=LOGO_STRAND)
    return big.resize((size, size), Image.LANCZOS)


def ico_bytes(images):
    """An .ico holding each given image at its own size (PNG-compressed entries)."""
    import struct
    entries, blobs = [], []
    for im in images:
        buf = io.BytesIO()
        im.save(buf, "PNG", optimize=True)
        blobs.append(buf.getvalue())
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    for im, blob in zip(images, blobs):
        w, h = im.size
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        offset += len(blob)
    return head + b"".join(entries) + b"".join(blobs)


def write_app_icons(files):
    write("blue/velmora.svg", logo_svg())
    sizes = [16, 24, 32, 48, 64, 128, 256]
    images = [draw_logo(s) for s in sizes]
    buf = io.BytesIO()
    images[-1].save(buf, "PNG", optimize=True)
    write("blue/velmora.png", buf.getvalue())
    ico = ico_bytes(images)
    write("blue/velmora.ico", ico)
    write("blue/logo.ico", ico_bytes(images[:4]))
    files += ["blue/velmora.svg", "blue/velmora.png", "blue/velmora.ico", "blue/logo.ico"]


def write_run_icons(files):
    """A round run button: outlined (normal) and filled (hover, pressed, checked)."""
    from PIL import Image, ImageDraw
    orange = (230, 126, 34, 255)
    for fname, filled in (("img/img47.ico", False), ("img/img47s.ico", True)):
        images = []
        for size in (16, 24, 32, 48, 64):
            n = size * 4
            im = Image.new("RGBA", (n, n), (0, 0, 0, 0))
            d = ImageDraw.Draw(im)
            w = n * 0.09
            d.ellipse([w, w, n - w, n - w], outline=orange, width=int(w), fill=orange if filled else None)
            tri = [(n * 0.40, n * 0.30), (n * 0.40, n * 0.70), (n * 0.72, n * 0.50)]
            d.polygon(tri, fill=(255, 255, 255, 255) if filled else orange)
            images.append(im.resize((size, size), Image.LANCZOS))
        write(fname, ico_bytes(images))
        files.append(fname)


# ------------------------------------------------------------------ splash animation
def write_splash(files):
    from PIL import Image, ImageDraw, ImageFont
    W, H, SS = 480, 300, 2
    frames_n, period = 40, 40
    bg = (244, 247, 251)
    ink = (30, 43, 58)
    muted = (90, 104, 120)
    accent = (30, 120, 212)
    orange = (239, 138, 35)
    membrane = (138, 160, 184)
    grid = (200, 210, 222)
    fonts = "/usr/share/fonts/truetype/dejavu/"
    title_font = ImageFont.truetype(fonts + "DejaVuSans-Bold.ttf", 34 * SS)
    sub_font = ImageFont.truetype(fonts + "DejaVuSans.ttf", 13 * SS)
    logo = draw_logo(84 * SS)

    # geometry (in output pixels)
    pore_x, mem_y0, mem_y1 = 130, 196, 212
    mol_len = 34

    def molecule_top(t, phase):
        u = ((t + phase) % period) / period
        return 128 + u * 150 - mol_len           # enters at the top, leaves at the bottom

    def blocked(t):
        for phase in (0, period / 2):
            top = molecule_top(t, phase)
            if top < mem_y1 and top + mol_len > mem_y0:
                return True
        return False

    frames = []
    for f in range(frames_n):
        im = Image.new("RGB", (W * SS, H * SS), bg)
        d = ImageDraw.Draw(im)
        S = lambda v: int(round(v * SS))
        im.paste(logo, (S(40), S(34)), logo)
        d.text((S(142), S(44)), "Velmora", font=title_font, fill=ink)
        d.text((S(144), S(92)), "nanopore measurement workbench", font=sub_font, fill=muted)
        # the pore: a membrane with a gap, molecules threading through it
        d.rounded_rectangle([S(40), S(mem_y0), S(pore_x - 9), S(mem_y1)], radius=S(5), fill=membrane)
        d.rounded_rectangle([S(pore_x + 9), S(mem_y0), S(220), S(mem_y1)], radius=S(5), fill=membrane)
        for phase in (0, period / 2):
            top = molecule_top(f, phase)
            pts = []
            for k in range(25):
                y = top + mol_len * k / 24
                inside = mem_y0 - 4 < y < mem_y1 + 4
                amp = 1.5 if inside else 5
                pts.append((S(pore_x + amp * math.sin(k / 24 * 4 * math.pi)), S(y)))
            clipped = [(x, y) for x, y in pts if S(132) <= y <= S(266)]
            if len(clipped) > 3:
                d.line(clipped, fill=orange, width=S(4), joint="curve")
        # the current trace: open level, dropping while a molecule sits in the pore
        x0, x1, y_open, y_block = 250, 440, 170, 206
        d.line([S(x0), S(236), S(x1), S(236)], fill=grid, width=S(1))
        d.line([S(x0), S(140), S(x0), S(236)], fill=grid, width=S(1))
        pts = []
        for px in range(x0 + 2, x1 + 1):
            t = f - (x1 - px) / 4.0
            level = y_block if blocked(t) else y_open
            noise = 1.6 * math.sin(px * 2.7) * math.cos(px * 1.3 + t)
            pts.append((S(px), S(level + noise)))
        d.line(pts, fill=accent, width=S(2))
        frames.append(im.resize((W, H), Image.LANCZOS).quantize(colors=64, method=Image.MEDIANCUT,
                                                                 dither=Image.Dither.NONE))
    buf = io.BytesIO()
    frames[0].save(buf, "GIF", save_all=True, append_images=frames[1:], duration=60, loop=0, disposal=1,
                   optimize=False)
    write("blue/1.gif", buf.getvalue())
    files.append("blue/1.gif")


# ------------------------------------------------------------------ lists and docs
def write_file_list(files):
    lines = ["# Every file of the style resources.",
             "# Written by scripts/tools/make_style_resources.py; do not edit.",
             "set(VELMORA_STYLE_RESOURCE_FILES"]
    lines += [f"  ${{CMAKE_CURRENT_LIST_DIR}}/{f}" for f in sorted(files)]
    lines.append(")")
    write("files.cmake", "\n".join(lines) + "\n")


def write_docs():
    out = ["# Icons and themes", "",
           "Written by `scripts/tools/make_style_resources.py` from one drawing per icon",
           "(`scripts/tools/style_icons.py`); run it again after changing a drawing, a colour",
           "or a theme, and commit what it writes (it draws the bitmaps with Pillow, Debian's",
           "`python3-pil`, which the build does not need).", "",
           "## In code", "",
           "Link `velmora_resources`. `velmora::vlmtheme()` is the shared theme object (its",
           "`style` names the current theme; `icostyle()` and `qssfile()` follow it),",
           "`velmora::iconPath(style, name)` gives an icon's resource path, and",
           "`velmora::initResources()` registers the resources explicitly (linking the",
           "library registers them already; `vlmtheme()` calls it on first use).", "",
           "To look at the set: `velmora_style_preview sheet <style> out.png` draws every icon",
           "of a style, `velmora_style_preview window <theme> out.png` a sample window in a",
           "theme (run with `QT_QPA_PLATFORM=offscreen`; the tool is built with the tests).", "",
           "## Themes", "",
           "`velmora::stylelist()` (`src/velmora/ui/stylesheet/theme.h`) lists them in this order;",
           "the first is the default, and a theme name that is not listed falls back to it.", "",
           "| Theme | Icon style | Style sheet |", "|---|---|---|"]
    for name, ico, _ in THEMES:
        out.append(f"| {name} | {ico} | `:/qss/{name}.qss` |")
    out += ["", "## Following the theme", "",
            "The main window carries the theme's style sheet, and windows inside it inherit it.",
            "Windows of their own (no parent: the nanopore toolbox, the figure windows it opens,",
            "parentless dialogs) take the current theme's sheet when they are shown and again at",
            "every switch (a kept decision: every open window follows a live switch of theme, its",
            "icons included, where only windows made after the switch would show it otherwise) (`MainPanel::applyThemeToWindows`, and an application event filter for",
            "the show); one that set a sheet of its own, not a theme's, keeps it. A window reloads",
            "its icons in the new icon style when the sheet reaches it (`QEvent::StyleChange`):",
            "figure windows, the spectrum and signal windows, the table window and the toolbox.",
            "",
            "Every colour an icon draws at full strength reaches 3:1 against its theme's window",
            "and tool-bar backgrounds (`Icons.EveryIconStandsOutFromItsThemesBackgrounds`); a",
            "surface colour close to the background (the paper inside an outline) and tinted",
            "cells are left out."]
    out += ["", "## Icon styles", "",
            "Every icon exists in every style at `:/{style}/{name}_{style}.svg`. The drawings sit on",
            "a 24 x 24 grid with 1.75-wide round-capped strokes; each style fills the same colour",
            "roles (ink, accent, second accent, danger, positive, paper):", "",
            "| Style | Ink | Accent | Second | Danger | Positive | Paper |", "|---|---|---|---|---|---|---|"]
    for style, c in ICON_STYLES.items():
        out.append(f"| {style} | {c['i']} | {c['a']} | {c['b']} | {c['d']} | {c['g']} | {c['p']} |")
    out += ["", "## Other images", "",
            "| Resource | What it is | Who uses it |", "|---|---|---|",
            "| `:/blue/velmora.ico`, `.png`, `.svg` | the application icon: a pore in a membrane with a strand threading through | main window icon |",
            "| `:/blue/logo.ico` | the application icon, small sizes | frameless title bar |",
            "| `:/blue/update.svg` | an upward arrow in a circle | status bar update button |",
            "| `:/icon/primary/close.svg`, `:/icon/primary/checklist_indeterminate.svg` | a cross, a short bar | frameless title bar close and minimise buttons |",
            "| `:/blue/1.gif` | splash animation: molecules passing a pore while the current trace drops | program start |",
            "| `:/img/img47.ico`, `:/img/img47s.ico` | round run button, outlined and filled | pore-size calculator |",
            "| `:/marker/<name>.svg` | the 38 markers of the marker combo boxes, one picture per marker name (\"point\" … \"nothing\", an empty picture), written by `scripts/tools/make_marker_icons.py` | the line setting dialog, the density-scatter editors |",
            "| `:/qss/{theme}/*.svg` | check boxes, radio buttons, arrows, branch marks, dock buttons | the style sheets |",
            "", "## Icons", "", "| Name | What it depicts | Who uses it |", "|---|---|---|"]
    for name in sorted(si.ICONS, key=str.lower):
        what = si.ICONS[name][0]
        users = "; ".join(USERS.get(name, []))
        out.append(f"| `{name}` | {what} | {users} |")
    with open(os.path.join(ROOT, "docs", "icons.md"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    files = []
    write_icons(files)
    write_qss(files)
    write_app_icons(files)
    write_run_icons(files)
    write_splash(files)
    write_file_list(files)
    write_docs()
    missing = sorted(set(USERS) - set(si.ICONS)) + sorted(set(si.ICONS) - set(USERS))
    if missing:
        sys.exit(f"icons and users differ: {missing}")
    print(f"{len(files)} files written under {RES}")


if __name__ == "__main__":
    main()
