/*
 * Edits a whole figure in one dialog: a tree of canvas, axes and drawn elements on one side, a
 * page of settings for each on the other. The record parm feeds everything: the build steps turn
 * it into tree nodes and editors, readallparm lays the pages' values back over a copy of it, and
 * handOver checks the result, applies it to the window if there is one, and emits it. Opened on a
 * window, the dialog also keeps the figure's state at opening, so that Cancel can take back what
 * Apply did. A later rebuild reuses pages and refills those whose record changed.
 */
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/widget/basewidget/followlanguage.h"
#include "velmora/widget/basewidget/wheelguard.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>

VELMORA_LOGGER("velmora.apps.visualization.figureeditwidget.mplparamediter.paramedit")

namespace velmora::figureeditwidget {
namespace {

const QString kFigure = QStringLiteral("Figure");
// kCanvas and kAxes stand in column 1 of the tree's items, where updateItemView tells the kinds of
// node apart. They are compared as text and so must stay untranslated.
const QString kCanvas = QStringLiteral("Canvas");
const QString kAxes = QStringLiteral("axes");
constexpr int kKeyRole = Qt::UserRole;

// Returns a reference into r, so r must outlive the use of the result. A value of another type
// throws, and the message names the key.
const Record &recordAt(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record").arg(pyQuote(key)));
    return v.toRecord();
}

// Null means that no page has this name. The build steps take that as leave to make one,
// updateItemView as a reason to keep the page on show.
template <class T>
T *pageOf(const std::vector<FigureParamEditer::Page<T>> &pages, const QString &name)
{
    for (const auto &p : pages)
        if (p.name == name) return p.editor;
    return nullptr;
}

// The figure's canvas fields: a number of the record, or a pair's element.
double numberAt(const Record &r, const char *key)
{
    const Value &v = r.at(QString::fromLatin1(key));
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number").arg(pyQuote(QString::fromLatin1(key))));
    return v.toDouble();
}

QList<double> cellRatios(const QTableWidget *t)
{
    QList<double> out;
    for (int c = 0; c < t->columnCount(); ++c) {
        bool ok = false;
        const double v = t->item(0, c) ? t->item(0, c)->text().toDouble(&ok) : 0;
        if (!ok) throw ValueError(QCoreApplication::translate("paramedit", "A ratio cell does not hold a number."));
        out << v;
    }
    return out;
}

} // namespace

// Without a window nothing is applied from here: the edited record leaves only through parmSignal,
// and Cancel has nothing to restore.
FigureParamEditer::FigureParamEditer(QWidget *parent, const Record &p, bool grid) : FigureOptionsDialog(parent)
{
    construct();
    parm = p;
    isgrid = grid;
    buildui();
}

FigureParamEditer::FigureParamEditer(vlmfig::Fig2DCore *window) : FigureOptionsDialog(window), window_(window)
{
    construct();
    parm = window->figureoptions();
    isgrid = window->setupio().isgrid();
    // The state that reject puts back if Apply has changed the figure in the meantime.
    opened_ = parm;
    buildui();
}

void FigureParamEditer::construct()
{
    setupUi(this);
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, &FigureParamEditer::updateItemView);
    setWindowModality(Qt::WindowModal);
    treeWidget->setLineWidth(1);
    treeWidget->setColumnCount(1);
    figfc = new ColorLayout(this);
    formLayout->setWidget(3, QFormLayout::FieldRole, figfc);
    // Pages are chosen in the tree alone; the tab widget serves as a stack whose page 0 is the
    // canvas.
    tabWidget->tabBar()->hide();
    connect(bt_ok, &QPushButton::clicked, this, &FigureParamEditer::accept);
    connect(bt_apply, &QPushButton::clicked, this, &FigureParamEditer::apply);
    connect(bt_cancel, &QPushButton::clicked, this, &FigureParamEditer::reject);
    // The dialog filters its own events, so eventFilter sees a key press before QDialog does,
    // which would close on Escape and press the default button on Enter.
    installEventFilter(this);
}

AxesEdit *FigureParamEditer::axesEditor(const QString &name) const { return pageOf(axEditer, name); }

ArtistEditor *FigureParamEditer::artistEditor(const QString &name) const { return pageOf(artristEditer, name); }

// ---- building ----------------------------------------------------------------------

void FigureParamEditer::buildui()
{
    writcanvassetting(recordAt(parm, QStringLiteral("figureparam")));
    // The tree has to stand before the element pages are built: buildartrist may call leaveOut,
    // which removes the node of an element it cannot show.
    buildtreemodel();
    axEditer.clear();
    artristEditer.clear();
    artristqsa.clear();
    buildaxes();
    buildartrist();
    // Scrolling a page with the wheel must not change the lists and number boxes it
    // passes; one clicked into takes the wheel.
    guardWheel(this);
}

void FigureParamEditer::buildaxes()
{
    for (const auto &[name, rec] : recordAt(parm, QStringLiteral("axesparm"))) {
        // A name that has an editor already is skipped, so rebuild can call this again and only
        // new axes get a page. Pages that stay are refilled by updateaxesparm.
        if (axesEditor(name) || !rec.isRecord()) continue;
        auto *editor = new AxesEdit(rec.toRecord(), name);
        connect(editor, &AxesEdit::applyall, this, &FigureParamEditer::applyallaxsetting);
        axEditer.push_back({name, editor});
        editor->writesetting();
        tabWidget->addTab(editor, name);
    }
}

void FigureParamEditer::buildartrist()
{
    const ArtistEditorTable &table = artristparamEditer();
    for (const auto &[name, value] : recordAt(parm, QStringLiteral("artristparm"))) {
        if (artistEditor(name) || !value.isRecord()) continue;
        const Record &rec = value.toRecord();
        const QString kind = rec.value(QStringLiteral("artristtype")).asString();
        // Elements of a kind without an editor get no page and no message; buildtreemodel skips
        // them by the same test, so no node points at nothing.
        if (!table.contains(kind)) continue;
        // Declared outside the try so that the handler can delete a half-filled editor, which no
        // scroll area owns yet. If make itself threw, it is still null and the delete does
        // nothing.
        ArtistEditor *editor = nullptr;
        try {
            editor = table.make(kind, recordAt(rec, QStringLiteral("parm")));
            editor->writesetting();
        } catch (const std::exception &e) {
            // A record its editor cannot show (one kept from a figure file that the
            // drawing refused) leaves that element out with a word of why: it made the
            // whole dialog fail, and no axes or canvas of the figure could be edited.
            delete editor;
            leaveOut(name, e);
            continue;
        }
        editor->setObjectName(name);
        // Kept for dropGone, which compares it with the new record to notice a name that has
        // passed to another kind of element.
        editor->setProperty("kind", kind);
        connect(editor, &ArtistEditor::applyall, this, &FigureParamEditer::applyallartrist);
        auto *area = new QScrollArea(this);
        area->setWidget(editor);
        area->viewport()->installEventFilter(this);   // the editor widened to the page
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // These two lists run in parallel: entry i of one is the editor, entry i of the other its
        // scroll area. Whatever adds to or erases from one must do the same to the other at the
        // same index.
        artristEditer.push_back({name, editor});
        artristqsa.push_back({name, area});
        tabWidget->addTab(area, name);
    }
}

void FigureParamEditer::buildtreemodel()
{
    const ArtistEditorTable &table = artristparamEditer();
    // Filled in two passes: first an empty record for each axes, so that axes without elements
    // show too, then each element under the axes it names. An element "e1" of kind "k" on axes
    // "a1" gives {"Figure": {"a1": {"e1": "k"}}}. An element naming unknown axes is left out.
    Record axes;
    for (const QString &name : recordAt(parm, QStringLiteral("axesparm")).keys()) axes.insert(name, Record{});
    for (const auto &[name, value] : recordAt(parm, QStringLiteral("artristparm"))) {
        if (!value.isRecord()) continue;
        const Record &rec = value.toRecord();
        const QString kind = rec.value(QStringLiteral("artristtype")).asString();
        const QString axname = rec.value(QStringLiteral("axname")).asString();
        if (!table.contains(kind) || !axes.contains(axname)) continue;
        axes[axname].record().insert(name, kind);
    }
    treedict = Record{{kFigure, axes}};
    treeWidget->clear();
    auto *root = new QTreeWidgetItem(treeWidget, {QCoreApplication::translate("paramedit", "Figure"), kCanvas});
    // The key is stored apart from the text, because the text shown for the root is translated and
    // that of an element need not be unique.
    root->setData(0, kKeyRole, kFigure);
    for (const auto &[axname, elements] : axes) {
        auto *ax = new QTreeWidgetItem(root, {axname, kAxes});
        ax->setData(0, kKeyRole, axname);
        for (const auto &[key, kind] : elements.toRecord()) {
            // An element shows its own name; the key tells it from a namesake on other axes.
            const Record &rec = recordAt(recordAt(parm, QStringLiteral("artristparm")), key);
            auto *el = new QTreeWidgetItem(ax, {rec.value(QStringLiteral("artistname"), key).asString(), kind.asString()});
            el->setData(0, kKeyRole, key);
        }
    }
    // Selecting the root runs updateItemView unless rebuild has disconnected it. During the first
    // build only the canvas page exists, and that is the one the root asks for.
    treeWidget->setCurrentItem(root);
    treeWidget->expandAll();
}

void FigureParamEditer::rebuild()
{
    // With no window to ask, the dialog goes back over its own record.
    if (!window_) return rebuild(parm);
    // Read again with the options, since it decides whether readfigsetting writes the ratio lists.
    isgrid = window_->setupio().isgrid();
    const Record now = window_->figureoptions();
    // The figure as it stands now becomes the state Cancel returns to, and nothing counts as
    // applied since.
    opened_ = now;
    applied_ = false;
    rebuild(now);
}

void FigureParamEditer::rebuild(const Record &p)
{
    parm = p;
    // Clearing and refilling the tree changes the selection, which would switch pages while some
    // are about to go. The view is brought up to date once, at the end.
    disconnect(treeWidget, &QTreeWidget::itemSelectionChanged, this, &FigureParamEditer::updateItemView);
    buildtreemodel();
    // Runs before the build steps: a page left over from an element of another kind would be found
    // by its name, and the new element would get no page of its own.
    dropGone();
    buildaxes();
    buildartrist();
    updateaxesparm();
    refreshArtists();
    const Record &canvas = recordAt(parm, QStringLiteral("figureparam"));
    // The canvas page is filled again only if its record differs from the one last shown, or after
    // a Cancel.
    if (refill_ || canvas != canvasShown_) {
        // Filling only ever ticks the box of automatic layout: a page filled again for
        // a figure laid out by hand (switched in the canvas settings, or a tick that
        // was cancelled) kept it ticked, and an OK without an edit put the automatic
        // layout back over the figure's margins.
        checkBox->setChecked(false);
        writcanvassetting(canvas);
    }
    // Cleared only here, after the axes, element and canvas pages have all looked at it.
    refill_ = false;
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, &FigureParamEditer::updateItemView);
    updateItemView();
    guardWheel(this);   // the pages made for new axes and elements
}

void FigureParamEditer::dropGone()
{
    const Record &axes = recordAt(parm, QStringLiteral("axesparm"));
    const Record &artists = recordAt(parm, QStringLiteral("artristparm"));
    auto drop = [this](QWidget *page) {
        // removeTab takes the page out without deleting it, hence the deleteLater.
        tabWidget->removeTab(tabWidget->indexOf(page));
        page->deleteLater();
    };
    for (auto it = axEditer.begin(); it != axEditer.end();) {
        if (axes.value(it->name).isRecord()) {
            ++it;
            continue;
        }
        drop(it->editor);
        it = axEditer.erase(it);
    }
    // Goes by index because two lists shrink together. After an erase the next entry has moved to
    // i, so i stays.
    for (size_t i = 0; i < artristEditer.size();) {
        // An element that is gone, or a name that now stands for an element of another kind.
        const Value &rec = artists.value(artristEditer[i].name);
        if (rec.isRecord() && rec.toRecord().value(QStringLiteral("artristtype")).asString() ==
                                  artristEditer[i].editor->property("kind").toString()) {
            ++i;
            continue;
        }
        // The scroll area is dropped, not the editor: setWidget made the area its owner, so the
        // editor goes with it.
        drop(artristqsa[i].editor);
        artristEditer.erase(artristEditer.begin() + long(i));
        artristqsa.erase(artristqsa.begin() + long(i));
    }
}

void FigureParamEditer::updateaxesparm()
{
    const Record &axes = recordAt(parm, QStringLiteral("axesparm"));
    for (const auto &[name, editor] : axEditer) {
        const Value &rec = axes.value(name);
        // An editor whose axesconfig equals the new record is passed over and its fields stay as
        // they are. refill_ overrides this after a Cancel, when the fields may hold edits the
        // record does not show.
        if (!rec.isRecord() || (!refill_ && editor->axesconfig == rec.toRecord())) continue;
        // writesetting fills the page from axesconfig, so the record has to be set first.
        editor->axesconfig = rec.toRecord();
        editor->writesetting();
    }
}

void FigureParamEditer::refreshArtists()
{
    const Record &artists = recordAt(parm, QStringLiteral("artristparm"));
    for (size_t i = 0; i < artristEditer.size();) {
        const auto &[name, editor] = artristEditer[i];
        const Value &rec = artists.value(name);
        try {
            if (rec.isRecord()) {
                const Record &p = recordAt(rec.toRecord(), QStringLiteral("parm"));
                if (refill_ || !(editor->settingparm() == p)) {
                    editor->setSettingparm(p);
                    editor->writesetting();
                }
            }
            // Advanced only once the page has been filled without an exception; the handler erases
            // entry i instead, which brings the next one to the same place.
            ++i;
        } catch (const std::exception &e) {
            // Its new record cannot be shown: the page goes, as at the first build.
            const QString gone = name;
            tabWidget->removeTab(tabWidget->indexOf(artristqsa[i].editor));
            artristqsa[i].editor->deleteLater();
            artristEditer.erase(artristEditer.begin() + long(i));
            artristqsa.erase(artristqsa.begin() + long(i));
            leaveOut(gone, e);
        }
    }
}

void FigureParamEditer::leaveOut(const QString &key, const std::exception &e)
{
    const Record &artists = recordAt(parm, QStringLiteral("artristparm"));
    const Value &rec = artists.value(key);
    // parm must already be the new record when this is called, as the name shown to the user is
    // looked up there. An element without a name of its own is called by its key.
    const QString shown = rec.isRecord() ? rec.toRecord().value(QStringLiteral("artistname"), key).asString() : key;
    const QString why = QCoreApplication::translate("paramedit", "The settings of %1 cannot be shown: %2").arg(shown, errorText(e));
    qCWarning(logger()).noquote() << why;
    // Collected rather than shown at once, so that several elements left out during a build end up
    // in one box, a line each.
    unshown_ << why;
    // Its node goes with its page.
    if (QTreeWidgetItem *root = treeWidget->topLevelItem(0)) {
        for (int a = 0; a < root->childCount(); ++a) {
            QTreeWidgetItem *ax = root->child(a);
            // Counts down so that taking a child out does not shift those still to be looked at.
            // takeChild hands the node over, and deleting it is left to the caller.
            for (int c = ax->childCount() - 1; c >= 0; --c)
                if (ax->child(c)->data(0, kKeyRole).toString() == key) delete ax->takeChild(c);
        }
    }
    // treedict mirrors the tree, so the element goes from both.
    Record &axes = treedict[kFigure].record();
    for (auto &[axname, elements] : axes)
        if (elements.isRecord()) elements.record().remove(key);
    // Before the dialog is on screen the text waits for showEvent.
    if (isVisible()) sayUnshown();
}

void FigureParamEditer::sayUnshown()
{
    if (unshown_.isEmpty()) return;
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("paramedit", "Warning"),
                                unshown_.join(QLatin1Char('\n')), QMessageBox::Ok, this);
    // Emptied once the box has its text, so the next showEvent does not say the same again.
    unshown_.clear();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void FigureParamEditer::showEvent(QShowEvent *event)
{
    FigureOptionsDialog::showEvent(event);
    // What was left out while the dialog was built, said once it is on screen.
    sayUnshown();
}

// ---- the canvas page ---------------------------------------------------------------

void FigureParamEditer::writcanvassetting(const Record &f)
{
    const Value &size = f.at(QStringLiteral("figsize"));
    // Checked before a field is touched: a figsize that is no pair of numbers throws with the page
    // unchanged.
    if (!size.isList() || size.toList().size() != 2 || !size.toList()[0].isNumber() || !size.toList()[1].isNumber())
        throw TypeError(QStringLiteral("'figsize' must be a pair of numbers"));
    canvasNumbers_.show(figwidth, size.toList()[0].toDouble());
    canvasNumbers_.show(figheight, size.toList()[1].toDouble());
    figfc->_initsetcolor(f.at(QStringLiteral("facecolor")));
    if (f.at(QStringLiteral("autolayout")).truthy()) checkBox->setChecked(true);
    canvasNumbers_.show(sub_top, numberAt(f, "top"));
    canvasNumbers_.show(sub_bottom, numberAt(f, "bottom"));
    canvasNumbers_.show(sub_left, numberAt(f, "left"));
    canvasNumbers_.show(sub_right, numberAt(f, "right"));
    canvasNumbers_.show(sub_hspace, numberAt(f, "hspace"));
    canvasNumbers_.show(sub_wspace, numberAt(f, "wspace"));
    writeRatios(htb, label_18, f.value(QStringLiteral("height_ratios")));
    writeRatios(wtb, label_19, f.value(QStringLiteral("width_ratios")));
    // Set last: if a value above throws, the record of the previous complete filling stays here,
    // and rebuild compares the next one with that.
    canvasShown_ = f;
}

void FigureParamEditer::writeRatios(QTableWidget *table, QLabel *caption, const Value &ratios)
{
    // No list, or one with a single ratio, leaves nothing to divide, so table and caption are
    // hidden. readfigsetting takes the hidden table as its sign to answer with the list [1].
    if (!ratios.isList() || ratios.toList().size() < 2) {
        table->hide();
        caption->hide();
        return;
    }
    const List &values = ratios.toList();
    table->setColumnCount(int(values.size()));
    for (int i = 0; i < int(values.size()); ++i) {
        // Whole numbers keep their form: an integer 2 is shown as "2", other numbers go through
        // formatPyFloat.
        auto *cell = new QTableWidgetItem(values[size_t(i)].isInt() ? QString::number(values[size_t(i)].toInt())
                                                                    : formatPyFloat(values[size_t(i)].asDouble()));
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setData(Qt::UserRole, values[size_t(i)].asDouble());
        table->setItem(0, i, cell);
    }
    table->setItemDelegate(new DoubleDelegate(table));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

Record FigureParamEditer::readfigsetting() const
{
    Record f;
    f.insert(QStringLiteral("figsize"), List{canvasNumbers_.read(figwidth), canvasNumbers_.read(figheight)});
    f.insert(QStringLiteral("facecolor"), figfc->lineedit->text());
    f.insert(QStringLiteral("autolayout"), checkBox->isChecked());
    f.insert(QStringLiteral("top"), canvasNumbers_.read(sub_top));
    f.insert(QStringLiteral("bottom"), canvasNumbers_.read(sub_bottom));
    f.insert(QStringLiteral("left"), canvasNumbers_.read(sub_left));
    f.insert(QStringLiteral("right"), canvasNumbers_.read(sub_right));
    f.insert(QStringLiteral("hspace"), canvasNumbers_.read(sub_hspace));
    f.insert(QStringLiteral("wspace"), canvasNumbers_.read(sub_wspace));
    // Without a grid the two ratio keys are absent from the record. With one, cells "2" and "1"
    // read as [2.0, 1.0]; a cell that holds no number throws, and handOver reports it.
    if (isgrid) {
        auto ratios = [](const QTableWidget *t) {
            List out;
            // isHidden tells whether the table itself was hidden by writeRatios. isVisible would
            // also be false while another page is in front, and the ratios would be lost.
            if (t->isHidden()) return List{1};
            for (double v : cellRatios(t)) out.push_back(v);
            return out;
        };
        f.insert(QStringLiteral("height_ratios"), ratios(htb));
        f.insert(QStringLiteral("width_ratios"), ratios(wtb));
    }
    return f;
}

// ---- reading back ------------------------------------------------------------------

Record FigureParamEditer::readaxesconfig() const
{
    Record out;
    for (const auto &[name, editor] : axEditer) out.insert(name, editor->readsetting());
    return out;
}

Record FigureParamEditer::readartristparm() const
{
    Record out;
    for (const auto &[name, editor] : artristEditer) out.insert(name, editor->readsetting());
    return out;
}

Record FigureParamEditer::readallparm() const
{
    // Starts from a copy of parm, so whatever has no page, such as an element left out or of a
    // kind without an editor, is handed back unchanged.
    Record out = parm;
    out.insert(QStringLiteral("figureparam"), readfigsetting());
    Record axes = recordAt(out, QStringLiteral("axesparm"));
    for (const auto &[name, settings] : readaxesconfig()) axes.insert(name, settings);
    out.insert(QStringLiteral("axesparm"), axes);
    Record artists = recordAt(out, QStringLiteral("artristparm"));
    for (const auto &[name, settings] : readartristparm()) {
        Record rec = recordAt(artists, name);
        // Only the settings under "parm" are replaced; the element's kind, name and axes stay as
        // they came.
        rec.insert(QStringLiteral("parm"), settings);
        artists.insert(name, rec);
    }
    out.insert(QStringLiteral("artristparm"), artists);
    return out;
}

// ---- the tree ----------------------------------------------------------------------

void FigureParamEditer::updateItemView()
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    // There is no current item while the tree is empty.
    if (!item) return;
    const QString kind = item->text(1);
    const QString key = item->data(0, kKeyRole).toString();
    QWidget *page = nullptr;
    QString caption;
    if (kind == kCanvas) {
        // The canvas is the form's own first page; the others are added behind it with addTab, so
        // index 0 holds.
        page = tabWidget->widget(0);
        caption = item->text(0) + QLatin1Char('_') + QCoreApplication::translate("paramedit", "Canvas");
    } else if (kind == kAxes) {
        page = axesEditor(key);
        caption = QCoreApplication::translate("paramedit", "axes") + QLatin1Char('_') + item->text(0);
    } else {
        page = pageOf(artristqsa, key);
        caption = kind + QLatin1Char('_') + item->text(0);
    }
    // A node without a page leaves both the page on show and its caption alone.
    if (!page) return;
    tabWidget->setCurrentWidget(page);
    label_4->setText(caption);
}

// ---- apply to all ------------------------------------------------------------------

void FigureParamEditer::applyallaxsetting(const QString &obname, const Record &axparm)
{
    for (const auto &[name, editor] : axEditer) {
        if (name == obname) continue;
        // Merges rather than replaces: {a: 1, b: 2} given {b: 5} becomes {a: 1, b: 5}. Only the
        // editors change here; the figure follows with the next OK or Apply.
        for (const auto &[k, v] : axparm) editor->axesconfig.insert(k, v);
        editor->writesetting();
    }
}

void FigureParamEditer::applyallartrist(const QString &obname, const Record &artristparm)
{
    const Record &artists = recordAt(parm, QStringLiteral("artristparm"));
    // Kinds are looked up in parm, and only elements of the sender's kind take the settings, on
    // whichever axes they are.
    const Value kind = recordAt(artists, obname).at(QStringLiteral("artristtype"));
    for (const auto &[name, editor] : artristEditer) {
        if (name == obname || recordAt(artists, name).at(QStringLiteral("artristtype")) != kind) continue;
        // An update of the editor's own record, seen by whoever holds it with the editor.
        Record &settings = *editor->sharedSettingparm();
        for (const auto &[k, v] : artristparm) settings.insert(k, v);
        editor->writesetting();
    }
}

// ---- OK, Apply, Cancel -------------------------------------------------------------

bool FigureParamEditer::handOver(bool ok)
{
    try {
        const Record edited = readallparm();
        // Crossed margins and what no axis can take (fixed ticks without positions, a
        // tick count of 0) are said in words, naming the axes, where the figure's
        // refusal named a record path.
        QString why = vlmfig::Fig2DCore::canvasRefusal(recordAt(edited, QStringLiteral("figureparam")));
        for (const auto &[name, editor] : axEditer) {
            if (!why.isEmpty()) break;
            why = vlmfig::Fig2DCore::axesPartsRefusal(recordAt(recordAt(edited, QStringLiteral("axesparm")), name));
            if (!why.isEmpty()) why = QStringLiteral("%1: %2").arg(name, why);
        }
        // A colour-bar tick count of 0 is said in words too, naming the element.
        for (const auto &[name, editor] : artristEditer) {
            if (!why.isEmpty()) break;
            why = colourBarTickCountRefusal(editor->readsetting());
            if (!why.isEmpty()) why = QStringLiteral("%1: %2").arg(name, why);
        }
        if (!why.isEmpty()) {
            auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("paramedit", "Warning"), why,
                                        QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            return false;
        }
        if (window_) {
            window_->applyfigureoptions(edited);
            // Set only after the figure has taken the record, since reject reads it to learn
            // whether there is anything to undo.
            applied_ = true;
        }
        // Sent after the window has been updated, so a receiver that looks at the figure finds the
        // new state. ok is true for OK and false for Apply.
        emit parmSignal(edited, ok);
        return true;
    } catch (const std::exception &e) {
        // Catches a page that cannot be read as well as a figure that refuses the record. False
        // keeps the dialog open with its edits.
        qCWarning(logger()).noquote() << errorText(e);
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("paramedit", "Warning"),
                                    vlmfig::engineWords(QCoreApplication::translate("paramedit", "The settings were not applied: %1").arg(errorText(e))), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
}

void FigureParamEditer::accept()
{
    if (!handOver(true)) return;
    // The accepted state is the new one to return to. With applied_ cleared as well, a later
    // Cancel does not undo this OK.
    if (window_) opened_ = window_->figureoptions();
    applied_ = false;
    QDialog::accept();
}

void FigureParamEditer::apply()
{
    // After a failure the pages keep what was typed, so that it can be corrected. Without a window
    // there is no figure to read back.
    if (!handOver(false) || !window_) return;
    // The pages show what the figure now holds (colour limits that follow the drawing
    // among it), so that a later OK hands that over, not what the pages showed before.
    parm = window_->figureoptions();
    // Only pages whose record differs from the figure's are filled again, as refill_ is normally
    // false here.
    updateaxesparm();
    refreshArtists();
}

void FigureParamEditer::reject()
{
    // The figure is touched only if an Apply went through since opening; otherwise Cancel just
    // closes.
    if (window_ && applied_ && opened_) {
        try {
            window_->applyfigureoptions(*opened_);
        } catch (const std::exception &e) {
            // A failed restore is logged and no more: the dialog closes all the same.
            qCWarning(logger()).noquote() << errorText(e);
        }
    }
    applied_ = false;
    refill_ = true;   // the pages hold what was cancelled: the next opening fills them all
    QDialog::reject();
}

bool FigureParamEditer::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // A page keeps the size its editor's form was made at (400 wide), which squeezes
        // rows that need more: a colour-map list showed "je" for "jet" beside its strip.
        // The editor takes the width its rows need, as far as the page has room.
        for (const auto &page : artristqsa)
            if (page.editor->viewport() == obj) {
                QWidget *editor = page.editor->widget();
                const int room = static_cast<QResizeEvent *>(event)->size().width();
                // With a page 500 wide and rows that need 460, an editor 400 wide grows to 460;
                // with a page of 430 it grows to 430. With a page of 300 it stays at 400, because
                // it is never made narrower here, and the area scrolls.
                const int want = std::min(editor->minimumSizeHint().width(), std::min(room, editor->maximumWidth()));
                if (want > editor->width()) editor->resize(want, editor->height());
            }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowed, so that Enter or Escape reaching the dialog from a field neither closes it
        // nor presses a button. Other events go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Escape || key == Qt::Key_Enter) return true;
    }
    return FigureOptionsDialog::eventFilter(obj, event);
}

void registerFigureOptions()
{
    // Gives the figure window a way to make this dialog without knowing its class. The window is
    // passed on as the parent too.
    vlmfig::Fig2DCore::setFigureOptionsMaker([](vlmfig::Fig2DCore *w) { return new FigureParamEditer(w); });
}

void FigureParamEditer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm(this, [this] { retranslateUi(this); });
        // Of the tree only the root's shown text is translated. Names of axes and elements are the
        // figure's own, and column 1 has to keep its fixed words.
        if (QTreeWidgetItem *root = treeWidget->topLevelItem(0))
            root->setText(0, QCoreApplication::translate("paramedit", "Figure"));
        // The caption above the page is put together from translated words, so it is made anew
        // after the form's texts have changed.
        updateItemView();
    }
    FigureOptionsDialog::changeEvent(event);
}

} // namespace velmora::figureeditwidget
