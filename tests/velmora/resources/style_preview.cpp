// Pictures of the style resources for looking at them:
//   velmora_style_preview sheet <icon style> <out.png>   every icon at 48 and 24 pixels
//   velmora_style_preview window <theme> <out.png>       a sample main window in a theme
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

using namespace velmora;

namespace {

// Lists the SVG files under ":/<style>" and draws each at two sizes with its name, ten to a row.
// Returns 0 once the picture is saved and 1 if saving fails. A style that matches no file gives an
// image of zero rows, which is a null QImage and cannot be saved, so that also ends in 1.
int sheet(const QString &style, const QString &out)
{
    QStringList names;
    // The suffix cut off is "_", the style and ".svg", which is the style's length plus 5:
    // "new_blue.svg" has 12 characters, less 4 and 5 leaves "new". iconPath gets the style and
    // this short name further down.
    for (const QString &f : QDir(":/" + style).entryList({"*_" + style + ".svg"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << f.left(f.size() - style.size() - 5);
    const int cols = 10, cw = 118, ch = 96;
    // Rounds up so that a last row that is not full still gets its height: 23 names give (23 + 9)
    // / 10 = 3 rows.
    const int rows = (names.size() + cols - 1) / cols;
    QImage img(cols * cw, rows * ch, QImage::Format_ARGB32);
    // Icons of the "white" style would vanish on a light ground, so the background and the label
    // colour both switch on this flag.
    const bool dark = style == "white";
    img.fill(QColor(dark ? "#25272b" : "#f6f8fb"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int k = 0; k < names.size(); ++k) {
        // Number 23 lands in column 3 of row 2, so its cell starts at x = 354, y = 192.
        const int x = (k % cols) * cw, y = (k / cols) * ch;
        QSvgRenderer svg(iconPath(style, names[k]));
        // Both sizes are centred on the line y + 34 (10 + 24 and 22 + 12), and the smaller one
        // ends at x + 100, inside the 118 pixel cell.
        svg.render(&p, QRectF(x + 14, y + 10, 48, 48));
        svg.render(&p, QRectF(x + 76, y + 22, 24, 24));
        p.setPen(QColor(dark ? "#c8cdd4" : "#33404f"));
        p.drawText(QRect(x, y + 64, cw, 22), Qt::AlignCenter, names[k]);
    }
    // Ends the painting so that no painter is still active on the image when it is saved.
    p.end();
    // The cast makes the argument fit %lld whichever integer type size() returns.
    std::printf("%lld icons\n", static_cast<long long>(names.size()));
    return img.save(out) ? 0 : 1;
}

QIcon icon(const QString &name) { return QIcon(iconPath(findTheme(vlmtheme().style)->icostyle, name)); }

// Fills a main window with sample widgets, grabs it, grabs a menu separately and saves the two
// side by side. Widgets made with new are handed to a parent, by constructor, layout or add call,
// and go when the window does.
int window(const QString &theme, const QString &out)
{
    // Must come first: icon() and qssfile() below both work from the current theme.
    vlmtheme().style = theme;
    QMainWindow win;
    win.setWindowTitle("Velmora");
    auto *file = win.menuBar()->addMenu("File");
    // "File" was added above, where its pointer is kept for the entries that follow, so the loop
    // passes over it.
    for (const char *n : {"File", "Edit", "Data", "Plot", "Analysis", "View", "Tool", "Help"})
        if (QString(n) != "File")
            win.menuBar()->addMenu(n);
    file->addAction(icon("new"), "New Project");
    file->addAction(icon("open-file"), "Open Project");
    file->addAction(icon("save-file-option"), "Save Project");

    auto *tb = win.addToolBar("File");
    tb->setIconSize(QSize(24, 24));
    for (const char *n : {"new", "open-file", "save-file-option", "import", "export", "newsheet", "show-table",
                          "lineview", "func", "cluster", "nanopore"})
        tb->addAction(icon(n), n);
    auto *tb2 = win.addToolBar("Figures");
    tb2->setIconSize(QSize(24, 24));
    for (const char *n : {"line", "PieChart", "scatter", "bar", "histogram", "colormesh", "statdischart", "psd",
                          "surface3d"})
        tb2->addAction(icon(n), n);
    // Index 2 is "scatter"; checking it shows how the theme draws a pressed tool button.
    tb2->actions().at(2)->setCheckable(true);
    tb2->actions().at(2)->setChecked(true);

    auto *mdi = new QMdiArea;
    win.setCentralWidget(mdi);
    auto *table = new QTableWidget(12, 4);
    table->setHorizontalHeaderLabels({"time", "current", "dwell", "depth"});
    // The cell in row 2, column 1 reads 2 * 0.37 + 1 = "1.740".
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::number(r * 0.37 + c, 'f', 3)));
    table->selectRow(2);
    auto *sub = mdi->addSubWindow(table);
    sub->setWindowTitle("Table1");
    sub->setWindowIcon(QIcon(":/blue/data_sheet_blue.svg"));
    sub->setGeometry(10, 10, 420, 300);
    auto *form = new QWidget;
    auto *fl = new QVBoxLayout(form);
    auto *group = new QGroupBox("Detection");
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(new QLineEdit("threshold = 5 sigma"));
    auto *combo = new QComboBox;
    combo->addItems({"Butterworth", "Bessel"});
    gl->addWidget(combo);
    auto *spin = new QSpinBox;
    spin->setValue(4);
    gl->addWidget(spin);
    auto *check = new QCheckBox("Fit levels");
    check->setChecked(true);
    gl->addWidget(check);
    gl->addWidget(new QCheckBox("Keep raw"));
    fl->addWidget(group);
    auto *bar = new QProgressBar;
    bar->setValue(62);
    fl->addWidget(bar);
    auto *ok = new QPushButton("Run");
    ok->setDefault(true);
    fl->addWidget(ok);
    fl->addWidget(new QPushButton("Cancel"));
    auto *sub2 = mdi->addSubWindow(form);
    sub2->setWindowTitle("Settings");
    sub2->setGeometry(450, 40, 260, 330);

    auto *dock = new QDockWidget("Project", &win);
    auto *tabs = new QTabWidget;
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    // Constructing an item with a parent also inserts it there, so the children need no further
    // call.
    for (const char *f : {"Folder1", "Folder2"}) {
        auto *top = new QTreeWidgetItem(tree, QStringList{f});
        for (const char *c : {"Data", "Table", "Figure"})
            new QTreeWidgetItem(top, QStringList{c});
    }
    tree->expandItem(tree->topLevelItem(0));
    // Child 1 of the first folder is "Table"; its folder is expanded just above, so the
    // highlighted entry can be seen.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    auto *items = new QTableWidget(30, 2);
    items->setHorizontalHeaderLabels({"", "Name"});
    // Every third row from 0 is checked, ten of the 30, and there are enough rows to bring up a
    // scroll bar.
    for (int r = 0; r < 30; ++r) {
        auto *c = new QTableWidgetItem;
        c->setCheckState(r % 3 ? Qt::Unchecked : Qt::Checked);
        items->setItem(r, 0, c);
        items->setItem(r, 1, new QTableWidgetItem(QString("signal_%1.abf").arg(r)));
    }
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 1 and 2 give the list about twice the height of the tree.
    ll->addWidget(tree, 1);
    ll->addWidget(items, 2);
    tabs->addTab(left, "Project");
    tabs->addTab(new QWidget, "Log");
    tabs->setTabPosition(QTabWidget::South);
    dock->setWidget(tabs);
    win.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto *status = win.statusBar();
    status->addPermanentWidget(new QLabel("Memory 412 MB"));
    auto *upd = new QPushButton;
    upd->setFlat(true);
    upd->setFixedSize(25, 25);
    upd->setIcon(QIcon(":/blue/update.svg"));
    status->addPermanentWidget(upd);
    status->showMessage("Ready");

    // A style sheet set on the window reaches all its child widgets, so one call here covers
    // everything built above.
    QFile qss(vlmtheme().qssfile());
    qss.open(QIODevice::ReadOnly);
    win.setStyleSheet(QTextStream(&qss).readAll());
    win.resize(1000, 640);
    win.show();
    // Lets the pending show, layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    QImage shot = win.grab().toImage();

    QMenu plot;
    // The menu has no parent, so the window's style sheet does not reach it and is set again here.
    plot.setStyleSheet(win.styleSheet());
    for (const char *n : {"line", "lineyoffset", "stackchart", "linefill"})
        plot.addAction(icon(n), n);
    plot.addSeparator();
    auto *checked = plot.addAction("checked entry");
    checked->setCheckable(true);
    checked->setChecked(true);
    plot.addMenu(icon("theme"), "Apperarance");
    // Highlights "lineyoffset", the second entry, as if the mouse were over it.
    plot.setActiveAction(plot.actions().at(1));
    // The menu is never shown, so it is sized to its entries by hand before the grab.
    plot.adjustSize();
    const QImage menu = plot.grab().toImage();
    // Wide enough for the window, a gap of 20 pixels and the menu.
    QImage all(shot.width() + menu.width() + 20, qMax(shot.height(), menu.height()), QImage::Format_ARGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    p.drawImage(0, 0, shot);
    p.drawImage(shot.width() + 20, 40, menu);
    p.end();
    return all.save(out) ? 0 : 1;
}

} // namespace

// Both commands need exactly two arguments after their name. Anything else prints the usage and
// returns 2, which keeps a wrong call apart from a failed save, which returns 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Comes before either command, since both read files under ":/".
    initResources();
    // QApplication takes the options it knows, such as -platform, out of the list, so they do not
    // upset the count of four.
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "sheet")
        return sheet(args[2], args[3]);
    if (args.size() == 4 && args[1] == "window")
        return window(args[2], args[3]);
    std::fprintf(stderr, "usage: velmora_style_preview sheet <icon style> <out.png> | window <theme> <out.png>\n");
    return 2;
}
