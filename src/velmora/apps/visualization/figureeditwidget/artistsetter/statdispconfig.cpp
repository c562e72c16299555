/*
 * Runs the settings dialog of the distribution figure and holds the column, palette and
 * normalisation helpers that the pair dialog shares. Construction takes the column lists from the
 * settings, fills the boxes from them and then selects the initial choices; that order matters,
 * because a choice is set by its position in a filled box. The labels and keys of the pair in
 * datalist are matched by position. Settings come in as column keys, while readsetting() gives
 * back the labels shown, and getcolumn() turns a label into its key. OK and applytoall() hand out
 * the same record.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/DialogLineConfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/cm.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QIcon>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QMessageBox>
#include <QSize>
#include <QTabBar>

namespace velmora::figureeditwidget {

namespace {
// The plot kinds and histogram statistics in the order of the form's lists, shown translated.
const QStringList &plotKinds()
{
    // Built on the first call and then kept, so the reference stays valid while the program runs.
    // The settings carry these untranslated names, and the order has to follow the form's entries:
    // if only one side is reordered, a chosen row stands for another kind.
    static const QStringList names{QStringLiteral("hist"), QStringLiteral("kde"), QStringLiteral("ecdf")};
    return names;
}
const QStringList &histStats()
{
    // Same rule as for the plot kinds: the position ties the translated entry to the name stored
    // under "stat".
    static const QStringList names{QStringLiteral("count"), QStringLiteral("frequency"), QStringLiteral("probability"),
                                   QStringLiteral("percent"), QStringLiteral("density")};
    return names;
}
} // namespace

Value columnText(const QComboBox *box)
{
    // The test is on the text, not on the position, so "None" may stand anywhere in the list. A
    // column whose label is "None" can't be told from no column.
    const QString t = box->currentText();
    return t == u"None" ? Value() : Value(t);
}

const Value &requiredEntry(const Record &r, const char *key)
{
    const QString k = QString::fromLatin1(key);
    // Checked first so that the error names the missing key. The result refers into the record, so
    // it must not be used after the record is gone or the entry replaced.
    if (!r.contains(k)) throw KeyError(pyQuote(k));
    return r.at(k);
}

QStringList columnListLabels(const List &lists)
{
    // The sizes are compared as well as the types, since callers use a label's position as an
    // index into the keys. [["a", "None"], ["k1", null]] passes; with a single key it would be
    // refused.
    if (lists.size() != 2 || !lists[0].isList() || !lists[1].isList() || lists[0].toList().size() != lists[1].toList().size())
        throw TypeError(QStringLiteral("the column lists must be two lists of equal length, not %1").arg(Value(lists).repr()));
    QStringList labels;
    for (const Value &v : lists[0].toList())
        labels << v.asString();
    return labels;
}

Value columnListKey(const List &lists, const QString &label)
{
    // With labels ["a", "b", "None"] and keys ["k1", "k2", null], "b" is found at 1 and gives
    // "k2", and "None" gives null. Of two equal labels the first one wins. The index needs no
    // further check because columnListLabels() has already refused lists of unequal length.
    const int at = columnListLabels(lists).indexOf(label);
    if (at < 0) throw KeyError(QStringLiteral("%1 is not in list").arg(pyQuote(label)));
    return lists[1].toList().at(size_t(at));
}

QPixmap paletteSwatch(const QString &name, QSize size)
{
    QPixmap swatch(size);
    // A new pixmap has undefined content, so it is cleared before the early return below can hand
    // it out.
    swatch.fill(Qt::transparent);
    const plot::Colormap map = plot::get_cmap(name);
    const std::vector<plot::Rgba> &colours = map.colors();
    if (map.kind() != plot::Colormap::Kind::Listed || colours.empty())
        return swatch;
    QPainter painter(&swatch);
    const int n = int(colours.size());
    // The edges are whole pixels worked out from the full width, so the rounding does not add up.
    // For 12 colours on 150 pixels the edges are 0, 12, 25, 37 and so on to 150, with blocks 12 or
    // 13 wide; a fixed block of 12 would leave 6 pixels empty on the right.
    for (int i = 0; i < n; ++i) {
        // Each colour from its own left edge to the next one's, so the blocks fill the
        // width without gaps.
        const int left = i * size.width() / n;
        const int right = (i + 1) * size.width() / n;
        painter.fillRect(QRect(left, 0, right - left, size.height()), colours[size_t(i)].toQColor());
    }
    return swatch;
}

void fillPaletteBox(QComboBox *box)
{
    const QStringList cmaps = SNSDISEditer::cmaplist();
    // The icons are set further down at rows 0 to 11, so the box is expected to be empty here;
    // entries already in it would shift the palettes away from their pictures.
    box->addItems(cmaps);
    box->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px;}"));
    // An explicit list view brings a delegate that follows the item height of the style sheet,
    // which the default popup ignores under some styles. The box takes ownership of the view.
    box->setView(new QListView(box));
    box->setMinimumHeight(25);
    const QSize iconSize(150, 40);
    // The palettes' pictures are drawn from their colours, as the colour-map lists
    // draw theirs; there is no image of them in the resources.
    for (int i = 0; i < cmaps.size(); ++i)
        box->setItemIcon(i, QIcon(paletteSwatch(cmaps[i], iconSize)));
    box->setIconSize(iconSize);
}

// Wraps a copy of the settings in a shared record and delegates, so both ways in run the same
// checks.
SNSDISEditer::SNSDISEditer(QWidget *parent, const Record &dispsetting)
    : SNSDISEditer(parent, std::make_shared<Record>(dispsetting))
{
}

SNSDISEditer::SNSDISEditer(QWidget *, std::shared_ptr<Record> dispsetting) : QDialog(nullptr)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("snsdispedit", "Displot Editer"));
    setStyleSheet(vlmtheme().readstyle());
    settingparm.share(std::move(dispsetting));
    // Only the outer shape is checked here. It has to happen before _initcontrol(), which reads
    // both the labels and the list shape without asking again.
    const Value &lists = requiredEntry(settingparm, "datalist");
    if (!lists.isList() || lists.toList().size() != 2 || !lists.toList()[0].isList() || !lists.toList()[1].isList())
        throw TypeError(QStringLiteral("datalist must be a pair of lists, not %1").arg(lists.repr()));
    datalist = lists.toList();
    tabWidget->tabBar()->hide();
    _initcontrol();
    writebaseparmsetting();
    comboBox_cmap->setEnabled(true);
    // Connected after the initial choices are written. The bin width is not computed during
    // construction; it follows the first change of the bin count or of either limit.
    connect(binnum, &QSpinBox::valueChanged, this, [this] { updatebinwidth(); });
    for (QDoubleSpinBox *b : {binmax, binmin})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { updatebinwidth(); });
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QStringList SNSDISEditer::cmaplist()
{
    return {"Pastel1", "Pastel2", "Paired", "Accent", "Dark2", "Set1", "Set2", "Set3", "tab10", "tab20", "tab20b", "tab20c"};
}

Record SNSDISEditer::linebaseparm()
{
    const QString blue = QStringLiteral("#1f77b4ff");
    return Record{{QStringLiteral("linelabel"), QString()},   {QStringLiteral("linewidth"), 1},
                  {QStringLiteral("linestyle"), QStringLiteral("-")}, {QStringLiteral("drawstyle"), QStringLiteral("default")},
                  {QStringLiteral("linecolor"), blue},         {QStringLiteral("markerstyle"), QStringLiteral("None")},
                  {QStringLiteral("markersize"), 3},           {QStringLiteral("markeredgewidth"), 0},
                  {QStringLiteral("markeredgecolor"), blue},   {QStringLiteral("markerfacecolor"), blue},
                  {QStringLiteral("fillstyle"), QStringLiteral("full")}};
}

List SNSDISEditer::hatchstyle()
{
    // Null leads the list, ahead of 20 patterns: ten single signs, then ten pairs.
    List out{Value()};
    for (const char *h : {"/", "\\", "|", "-", "+", "x", "o", "O", ".", "*", "/o", "\\|", "|*", "-\\", "+o", "x*", "o-", "O|",
                          "O.", "*-"})
        out.push_back(QString::fromLatin1(h));
    return out;
}

std::pair<QStringList, QStringList> SNSDISEditer::linestyle()
{
    // Two parallel lists, the style codes and their names: "-." at position 2 goes with "Dash_dot"
    // at position 2. An entry added to one needs its partner in the other.
    return {{"-", "--", "-.", ":", "None"}, {"Solid", "dashed", "Dash_dot", "Dotted", "None"}};
}

void SNSDISEditer::_initcontrol()
{
    // Two separate records, so editing the line of one curve does not change the other.
    hist_kdelineparm = linebaseparm();
    kdelineparm = linebaseparm();
    fillPaletteBox(comboBox_cmap);
    QStringList labels;
    for (const Value &v : datalist[0].toList())
        labels << v.asString();
    // The labels go in unsorted and in the order of datalist, since positionOf() uses a key's
    // position directly as a box index.
    for (QComboBox *box : {combox_xdata, combox_ydata, combox_hue})
        box->addItems(labels);
    connect(norm_pbt, &QPushButton::clicked, this, [this] { getnormparm(); });
    for (QComboBox *box : {combox_col, combox_row})
        box->addItems(labels);
    // Has to exist before writebaseparmsetting(), which writes the initial colour into it.
    color = new ColorLayout(this);
    color->_initsetcolor(QStringLiteral("#1f77b4ff"));
    color->setFixedHeight(25);
    formLayout->setWidget(10, QFormLayout::FieldRole, color);
}

int SNSDISEditer::positionOf(const Value &key) const
{
    // The first equal key wins. A null key is compared like the others, so a setting of null
    // selects the row whose key is null, which is the "None" entry.
    const List &keys = datalist[1].toList();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return int(i);
    throw KeyError(QStringLiteral("%1 is not in list").arg(key.repr()));
}

void SNSDISEditer::writebaseparmsetting()
{
    const Value &base = requiredEntry(settingparm, "baseparm");
    if (!base.isRecord()) throw TypeError(QStringLiteral("baseparm must be a record, not %1").arg(base.repr()));
    const Record &b = base.toRecord();
    // The initial choice is a key, not a label: with labels ["a", "b", "None"] and keys ["k1",
    // "k2", null], an x of "k2" selects row 1, and readsetting() later returns "b".
    combox_xdata->setCurrentIndex(positionOf(requiredEntry(b, "x")));
    combox_ydata->setCurrentIndex(positionOf(requiredEntry(b, "y")));
    combox_hue->setCurrentIndex(positionOf(requiredEntry(b, "hue")));
    selectNamed(combox_kind, plotKinds(), requiredEntry(b, "kind").asString());
    const Value &norm = requiredEntry(b, "hue_norm");
    if (!norm.isRecord()) throw TypeError(QStringLiteral("hue_norm must be a record, not %1").arg(norm.repr()));
    // A shared record is taken over as the same record, a plain one is copied into a new shared
    // one. Either way normparm is a record from here on, never null.
    normparm = norm.isShared() ? norm : Value::shared(norm.toRecord());
    normlineEdit->setText(requiredEntry(normparm.toRecord(), "normtype").asString());
    comboBox_cmap->setCurrentText(requiredEntry(b, "palette").asString());
    checkBox->setChecked(requiredEntry(b, "log_scale").truthy());
    checkBox_rugshow->setChecked(requiredEntry(b, "rug").truthy());
    combox_col->setCurrentIndex(positionOf(requiredEntry(b, "col")));
    combox_row->setCurrentIndex(positionOf(requiredEntry(b, "row")));
    color->_initsetcolor(requiredEntry(b, "color"));
}

void SNSDISEditer::updateunivariate()
{
    // Shows a message and puts x back to the first entry when neither axis has a column; y stays
    // as it is.
    if (combox_xdata->currentText() == u"None" && combox_ydata->currentText() == u"None") {
        QMessageBox::information(this, QCoreApplication::translate("snsdispedit", "Alert"),
                                 QCoreApplication::translate("snsdispedit", "Please Set xdata or ydata at least One!"),
                                 QMessageBox::Ok);
        combox_xdata->setCurrentIndex(0);
    }
}

Value SNSDISEditer::getcolumn(const QString &index) const
{
    const List &labels = datalist[0].toList();
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].asString() == index) return datalist[1].toList().at(i);
    throw KeyError(QStringLiteral("%1 is not in list").arg(pyQuote(index)));
}

bool SNSDISEditer::isunivariate() const
{
    // True when exactly one side is "None": x "a" with y "None" gives true, two columns or two
    // "None" give false.
    return (combox_xdata->currentText() == u"None") != (combox_ydata->currentText() == u"None");
}

Record SNSDISEditer::readsetting() const
{
    Record r;
    // These five are labels, with null for "None"; a caller that needs the column key passes the
    // label through getcolumn().
    r.insert(QStringLiteral("x"), columnText(combox_xdata));
    r.insert(QStringLiteral("y"), columnText(combox_ydata));
    r.insert(QStringLiteral("hue"), columnText(combox_hue));
    r.insert(QStringLiteral("row"), columnText(combox_row));
    r.insert(QStringLiteral("col"), columnText(combox_col));
    const QString kind = namedValue(combox_kind, plotKinds());
    r.insert(QStringLiteral("kind"), kind);
    r.insert(QStringLiteral("rug"), checkBox_rugshow->isChecked());
    r.insert(QStringLiteral("color"), color->lineedit->text());
    // The normalisation is kept as its record; building it here refuses a record
    // no normaliser can be made of.
    const Value &norm = normparm;
    if (!norm.isRecord()) throw TypeError(QStringLiteral("the hue normalisation must be a record, not %1").arg(norm.repr()));
    (void)makenorm(norm.toRecord());
    r.insert(QStringLiteral("hue_norm"), norm);
    r.insert(QStringLiteral("palette"), comboBox_cmap->currentText());
    r.insert(QStringLiteral("log_scale"), checkBox->isChecked());
    // Eleven entries are in the record by now. "hist" adds two or, with one axis only, three;
    // "kde" adds two; "ecdf" stays at eleven. Entries of the other kinds are left out, not set to
    // null.
    if (kind == u"hist") {
        r.insert(QStringLiteral("bins"), binnum->value());
        r.insert(QStringLiteral("stat"), namedValue(combox_histstate, histStats()));
        if (isunivariate()) r.insert(QStringLiteral("kde"), checkBox_kdeshow->isChecked());
    } else if (kind == u"kde") {
        r.insert(QStringLiteral("cumulative"), checkBox_kdecum->isChecked());
        r.insert(QStringLiteral("fill"), checkBox_kdefill->isChecked());
    }
    return r;
}

// Limits 0 and 10 with 5 bins show 2. The width is for display: readsetting() returns the number
// of bins, not this value.
void SNSDISEditer::updatebinwidth() { binwidth->setValue((binmax->value() - binmin->value()) / double(binnum->value())); }

void choosenormparm(Value &normparm, QLineEdit *shown)
{
    // The default is stored before the chooser opens, so it remains in normparm even if nothing is
    // chosen; the text shown changes only with a choice.
    if (normparm.isNull())
        normparm = Record{{QStringLiteral("normtype"), QStringLiteral("Normalize")},
                          {QStringLiteral("value"), Record{{QStringLiteral("vmax"), 0}, {QStringLiteral("vmin"), 1}}}};
    if (const std::optional<Record> got = choosenorm(normparm.toRecord())) {
        // A new record is put in place instead of changing the old one, so settings that share the
        // old record keep their normalisation.
        normparm = Value::shared(*got);
        shown->setText(got->value(QStringLiteral("normtype")).asString());
    }
}

void SNSDISEditer::getnormparm() { choosenormparm(normparm, normlineEdit); }

void SNSDISEditer::gethist_kdelineparm()
{
    FigLineConfig dialog(hist_kdelineparm, this);
    // Without a result the line record stays as it was.
    if (const std::optional<Record> got = dialog.getValue()) hist_kdelineparm = *got;
}

void SNSDISEditer::getkdelineparm()
{
    hist_kdelineparm = linebaseparm();
    FigLineConfig dialog(kdelineparm, this);
    if (const std::optional<Record> got = dialog.getValue()) kdelineparm = *got;
}

// Sends what OK would return while the dialog stays open; the object name tells the receiver which
// editor sent it.
void SNSDISEditer::applytoall() { emit applyall(objectName(), readsetting()); }

std::optional<Record> SNSDISEditer::getValue()
{
    // The widgets outlive the closing of the window, so they can be read after exec(). An error
    // thrown by readsetting(), such as for an unusable normalisation, reaches the caller.
    if (exec() == QDialog::Accepted) return readsetting();
    return std::nullopt;
}

} // namespace velmora::figureeditwidget
