/*
 * Fills a form from the settings record of one axes and collects the edited form into a record
 * with the same keys. The constructor builds the controls for the parts the record holds,
 * writesetting copies the stored values into them, and readsetting gathers them again, for the
 * host or for applytoall, which sends them out by signal. The three axes share one set of
 * functions that work on an AxisTab, a table of that axis's widgets looked up by name. The stored
 * record stays in axesconfig for the values the form cannot show. Within an axis the major locator
 * comes first, since choosing it empties and refills the lists of minor locators and formatters.
 */
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QEvent>
#include <QLocale>
#include <QMessageBox>
#include <QLayout>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace velmora::figureeditwidget {
namespace {

// The shown words of the lists the editor fills itself; the values stay these words.
[[maybe_unused]] const char *const kListTexts[] = {
    QT_TRANSLATE_NOOP("AxesEditorForm", "Solid"),  QT_TRANSLATE_NOOP("AxesEditorForm", "dashed"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "Dash_dot"), QT_TRANSLATE_NOOP("AxesEditorForm", "Dotted"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "None"),   QT_TRANSLATE_NOOP("AxesEditorForm", "Scale Factor"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "left"),   QT_TRANSLATE_NOOP("AxesEditorForm", "right"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "top"),    QT_TRANSLATE_NOOP("AxesEditorForm", "bottom"),
    // tick sides a record may hold that the lists add when they show it
    QT_TRANSLATE_NOOP("AxesEditorForm", "default"), QT_TRANSLATE_NOOP("AxesEditorForm", "both"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "none"),    QT_TRANSLATE_NOOP("AxesEditorForm", "unknown"),
    QT_TRANSLATE_NOOP("AxesEditorForm", "lower"),   QT_TRANSLATE_NOOP("AxesEditorForm", "upper")};

// Both words are compared with the item data of the function lists, not with the shown text, so
// they have to stay untranslated and spelled as the items' data are.
const QString kNone = QStringLiteral("None");
const QString kScaleFactor = QStringLiteral("Scale Factor");

// A list whose items keep their value as item data (the function formatters).
void selectData(QComboBox *box, const QString &value)
{
    // findData gives -1 for a value the list lacks; the current entry then stays.
    const int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
}

// Reads the value behind the shown entry, since the shown text changes with the language.
QString dataOf(const QComboBox *box) { return box->currentData().toString(); }

// The key is no lookup here: v is already the value, and key only goes along to numberOf as its
// name. The box rounds to its own decimals and clamps to its range, so what is read back may
// differ from what was stored.
void setDouble(QDoubleSpinBox *box, const Value &v, const QString &key) { box->setValue(numberOf(v, key)); }

// Whole-number boxes take a number rounded; any other value (MaxNLocator's "auto",
// a null count) leaves the box as it is.
void setInt(QSpinBox *box, const Value &v)
{
    // The clamp comes before the rounding so that the result fits an int: 1e12 becomes 1000000000
    // rather than overflowing. Halves round away from zero, 2.5 to 3, and the box then applies its
    // own range.
    if (v.isNumber() && std::isfinite(v.toDouble())) box->setValue(int(std::lround(std::clamp(v.toDouble(), -1e9, 1e9))));
}

// A number as a line edit shows it: an integer in plain digits, a real as Python writes it.
QString numberText(const Value &v)
{
    // Integer and real are told apart so that the text shows which one was stored; anything that
    // is no number goes through asString.
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return formatPyFloat(v.toDouble());
    return v.asString();
}

// The C locale's digits without group separators: "1,000" is no number (read as a
// thousand, a limit typed with a decimal comma came out a thousand times too big).
QLocale numberLocale()
{
    QLocale digits = QLocale::c();
    digits.setNumberOptions(QLocale::RejectGroupSeparator);
    return digits;
}

// The number a field spells: decimal, with an optional exponent, blanks around allowed.
double fieldNumber(const QLineEdit *edit, const QString &what)
{
    // Blanks are trimmed for the conversion only; the message quotes the field as typed. " 2.5e3 "
    // reads as 2500, while "1,5" and an empty field are refused.
    const QString text = edit->text().trimmed();
    bool ok = false;
    const double v = numberLocale().toDouble(text, &ok);
    // The finite check is needed because the conversion also accepts words such as "inf" and
    // "nan". Both texts go to a single arg call, so a "%1" typed into the field is not taken for a
    // placeholder.
    if (!ok || !std::isfinite(v)) throw ValueError(QCoreApplication::translate("AxesEditorForm", "%1: '%2' is not a number").arg(what, edit->text()));
    return v;
}

// Limits typing to the same notation fieldNumber reads, as both take numberLocale. A validator
// does not touch text set by the program, so a stored number with more decimals still shows whole.
// The parent owns the result.
QDoubleValidator *numberValidator(QObject *parent, int decimals)
{
    auto *v = new QDoubleValidator(parent);
    v->setDecimals(decimals);
    v->setLocale(numberLocale());
    return v;
}

// For keys the record is expected to hold; optional ones are read with value() instead. The result
// refers into r, so r has to outlive it unchanged.
const Value &need(const Record &r, const QString &key) { return r.at(key); }

// A field at least as wide as its text, with the room its frame and margins take.
void fitText(QLineEdit *edit)
{
    // The minimum is worked out from the present text at each call, so it shrinks again when the
    // text gets shorter. The frame counts twice, for the left and right edge, and 12 pixels are
    // added on top.
    const QMargins m = edit->textMargins();
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int text = edit->fontMetrics().horizontalAdvance(edit->text());
    edit->setMinimumWidth(text + frame + m.left() + m.right() + 12);
}

// Returns a copy of r with four font keys added, so callers have to assign the result back. With
// the suffix "lg" the family lands under "fontname_lg".
Record fontRecord(const Record &r, const QString &suffix, const Record &font)
{
    Record out = r;
    out.insert(QStringLiteral("fontname_") + suffix, font.at(QStringLiteral("family")));
    out.insert(QStringLiteral("fontstyle_") + suffix, font.at(QStringLiteral("style")));
    out.insert(QStringLiteral("fontweight_") + suffix, font.at(QStringLiteral("weight")));
    out.insert(QStringLiteral("fontsize_") + suffix, font.at(QStringLiteral("size")));
    return out;
}

// The reverse of fontRecord: the same four prefixes with the same suffix. The suffix depends on
// the record: the face record uses "tl" for its title, while an axis record uses "xtl", "ytl" or
// "ztl" for its tick labels.
void initFont(Fontlayout *f, const Record &r, const QString &suffix)
{
    const Value &family = need(r, QStringLiteral("fontname_") + suffix);
    const Value &style = need(r, QStringLiteral("fontstyle_") + suffix);
    const Value &weight = need(r, QStringLiteral("fontweight_") + suffix);
    const Value &size = need(r, QStringLiteral("fontsize_") + suffix);
    f->initFont(family, style, weight, size);
}

// Paired by index with the spines array in writefaceparm, so the two have to keep the same order.
// readfaceparm walks the sides in another order and has its own list for that.
const char *const kSides[] = {"left", "bottom", "right", "top"};

} // namespace

// Puts the axis letter in place of each '@', which lets one pattern serve three axes. It makes
// both widget names and record keys: on the y tab "@limmin" gives the widget "ylimmin" and
// "pad_@l" the key "pad_yl". The letter has to be set before the first call.
QString AxesEdit::AxisTab::key(const char *pattern) const
{
    return QString::fromLatin1(pattern).replace(QLatin1Char('@'), letter);
}

// The stored words behind the entries of the aspect list. Filling and reading both go through this
// one list, so a change to it changes the two together; the same holds for the two lists that
// follow.
const QStringList &AxesEdit::aspectValues()
{
    static const QStringList v{"on", "off", "equal", "scaled", "tight", "auto", "image", "square", "customed"};
    return v;
}

const QStringList &AxesEdit::spinePositionValues()
{
    static const QStringList v{"outward", "data", "axes"};
    return v;
}

const QStringList &AxesEdit::tickDirectionValues()
{
    static const QStringList v{"in", "out", "inout"};
    return v;
}

// Two lists matched by index: the stored style first, the shown word second. "-." sits at index 2,
// as does "Dash_dot", so the grid style list can go from one to the other by its current index. An
// entry added to one needs its partner in the other.
std::pair<QStringList, QStringList> AxesEdit::linestyle()
{
    return {{"-", "--", "-.", ":", "None"}, {"Solid", "dashed", "Dash_dot", "Dotted", "None"}};
}

// Builds and connects the controls but leaves them unfilled; the stored values arrive with
// writesetting. The order matters in several places, as lists are filled before their signals are
// connected and the y tick sides are set after the y tab is built.
AxesEdit::AxesEdit(const Record &config, const QString &obname, QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    // applytoall sends this name along with the settings, so a receiver can tell which axes they
    // come from.
    setObjectName(obname);
    tabWidget->setTabPosition(QTabWidget::North);
    // Kept for the life of the editor: writesetting fills the form from it, and the read functions
    // take from it what the form has no control for, such as fixed tick positions or a legend
    // place of its own.
    axesconfig = config;
    // These tab widgets serve as stacks of parameter pages. Without a tab bar the user cannot
    // switch them by hand; updatemajor and updatefmt choose the page that goes with the selected
    // locator or formatter.
    for (QTabWidget *stack : {tabWidget_2, tabWidget_3, tabWidget_4, tabWidget_5}) stack->tabBar()->hide();
    for (QTabWidget *stack : {tabWidget_2, tabWidget_3, tabWidget_4, tabWidget_5}) stack->setFixedHeight(35);

    // The function formatters keep their table names as item data.
    QStringList funcs = vlmfig::vlmfuncformater();
    funcs << kNone;
    for (QComboBox *box : {comboBox_xfunc, comboBox_yfunc, comboBox_zfunc})
        for (const QString &f : funcs) addShownItem(box, "AxesEditorForm", f, f);
    // Connected only after the lists are filled: the first item added to an empty list changes its
    // index, and the slot would then use a tab whose func pointer buildAxisTab has not set yet.
    connect(comboBox_xfunc, &QComboBox::currentIndexChanged, this, [this] { updatexfuncediter(); });
    connect(comboBox_yfunc, &QComboBox::currentIndexChanged, this, [this] { updateyfuncediter(); });
    connect(comboBox_zfunc, &QComboBox::currentIndexChanged, this, [this] { updatezfuncediter(); });
    lineEdit_xMultipleLocatorbase->setValidator(numberValidator(this, 2));
    lineEdit_yMultipleLocatorbase->setValidator(numberValidator(this, 2));

    // A part whose value is null counts as absent. Its tab is disabled and its flag keeps
    // writesetting and readsetting away from it.
    auto present = [&](const char *k) { return !axesconfig.value(QString::fromLatin1(k)).isNull(); };
    hasface = present("faceparm");
    // The font and colour controls of this tab exist only in this branch, so code that uses them
    // has to be guarded by hasface.
    if (hasface) {
        addShownItems(gridls, "AxesEditorForm", linestyle().second);
        titlefont = placeRow<Fontlayout>(this, formLayout_3, 1);
        titlecolor = placeRow<ColorLayout>(this, formLayout_3, 2);
        axfc = placeRow<ColorLayout>(this, formLayout_3, 3);
        splinecolor = placeRow<ColorLayout>(this, formLayout_3, 8);
        lgfont = placeRow<Fontlayout>(this, formLayout_3, 14);
        lgcolor = placeRow<ColorLayout>(this, formLayout_3, 15);
        gridcolor = placeRow<ColorLayout>(this, formLayout_3, 20);
    } else {
        tabWidget->setTabEnabled(0, false);
    }
    // updatemajor uses the index in this list as the page number of the locator stack, so the
    // order has to match the order of the pages in the form.
    locator = QStringList{"AutoLocator", "LinearLocator", "MultipleLocator", "MaxNLocator", "LogLocator",
                          "SymmetricalLogLocator", "NullLocator", "StrCategoryLocator", "FixedLocator"};
    // Unlike the locators, formatters find their page by name, so here the spelling counts and not
    // the order. The names are also what the record stores.
    formatter = QStringList{"ScalarFormatter", "NullFormatter",        "StrMethodFormatter", "EngFormatter",
                            "PercentFormatter", "StrCategoryFormatter", "FuncFormatter",      "FixedFormatter"};
    // Kept apart because a logarithmic major locator offers these alone, while the other locators
    // offer them after the general ones.
    logformatter = QStringList{"LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent"};

    hasxaxis = present("xaxisparm");
    buildAxisTab(0, hasxaxis, formLayout_5, gridLayout_8);
    hasyaxis = present("yaxisparm");
    buildAxisTab(1, hasyaxis, formLayout_4, gridLayout_7);
    // A 3-D axes puts its y ticks on the upper or lower side, a 2-D one on the left or right.
    haszaxis = present("zaxisparm");
    // Has to follow buildAxisTab(1), which gives the y tab the sides "top" and "bottom" and would
    // overwrite the choice made here. The shown list is emptied and refilled from the same values
    // so that entries and values stay in step.
    ytickpos->clear();
    tab(1).tickposValues = haszaxis ? QStringList{"top", "bottom"} : QStringList{"left", "right"};
    addShownItems(ytickpos, "AxesEditorForm", tab(1).tickposValues);
    buildAxisTab(2, haszaxis, formLayout_6, gridLayout_11);

    // Connected before the form is filled, so the stored limits already widen their fields when
    // writesetting sets them.
    for (QLineEdit *e : {xlimmin, xlimmax, ylimmin, ylimmax, zlimmin, zlimmax}) {
        e->setValidator(numberValidator(this, 4));
        // A limit is shown whole, however long its shortest text (it was cut at the
        // field's width).
        connect(e, &QLineEdit::textChanged, this, [e] { fitText(e); });
    }
    allfont = placeCell<Fontlayout>(this, gridLayout, 1, 0);
    connect(applyaxset, &QPushButton::clicked, this, [this] { applytoall(); });
    connect(pbt_reverseX, &QPushButton::clicked, this, [this] { reverseXlim(); });
    connect(pbt_reverseY, &QPushButton::clicked, this, [this] { reverseYlim(); });
    connect(pbt_reverseZ, &QPushButton::clicked, this, [this] { reverseZlim(); });
}

// Looks up the widgets of one axis by name and stores them in its AxisTab, with i being 0 for x, 1
// for y and 2 for z. The lookup runs for an absent axis too, so the plain widget pointers are set
// for all three; the font and colour controls, the list entries and the connections are made only
// for a present one.
void AxesEdit::buildAxisTab(int i, bool present, QFormLayout *form, QGridLayout *tickGrid)
{
    AxisTab &t = tab(i);
    // Set first because each lookup below builds its name from it through key().
    t.letter = QLatin1Char("xyz"[i]);
    t.isX = i == 0;
    // Ending of the formatter pages' object names on this axis: none for x, "_y" and "_z" for the
    // others. updatefmt relies on it.
    t.pageSuffix = QStringList{"", "_y", "_z"}[i];
    // Stops a debug build when the form has no widget of that name. The casts below are unchecked,
    // so a widget whose class changes in the form has to be changed here as well.
    auto w = [&](const char *pattern) -> QWidget * {
        QWidget *found = findChild<QWidget *>(t.key(pattern));
        Q_ASSERT(found);
        return found;
    };
    t.labeledit = static_cast<QLineEdit *>(w("@labeledit"));
    t.labelloc = static_cast<QComboBox *>(w("@labelloc"));
    // The label runs along its axis, so its places are left to right on x and top to bottom on y
    // and z.
    t.labellocValues = t.isX ? QStringList{"left", "center", "right"} : QStringList{"top", "center", "bottom"};
    t.lpad = static_cast<QDoubleSpinBox *>(w("@lpad"));
    t.limmin = static_cast<QLineEdit *>(w("@limmin"));
    t.limmax = static_cast<QLineEdit *>(w("@limmax"));
    t.tickpos = static_cast<QComboBox *>(w("@tickpos"));
    // For the y tab this is only a first value; the constructor replaces it once it knows whether
    // there is a z axis.
    t.tickposValues = i == 0 ? QStringList{"bottom", "top"} : QStringList{"top", "bottom"};
    t.tickstyle = static_cast<QComboBox *>(w("@tickstyle"));
    t.ticklength = static_cast<QDoubleSpinBox *>(w("@ticklength"));
    t.tickwidth = static_cast<QDoubleSpinBox *>(w("@tickwidth"));
    t.tickspad = static_cast<QDoubleSpinBox *>(w("@tickspad"));
    t.majorlocator = static_cast<QComboBox *>(w("@majorlocator"));
    t.minorlocator = static_cast<QComboBox *>(w("@minorlocator"));
    t.tformatter = static_cast<QComboBox *>(w("@tformatter"));
    t.locatorStack = std::array<QTabWidget *, 3>{tabWidget_2, tabWidget_3, tabWidget_6}[size_t(i)];
    t.formatterStack = std::array<QTabWidget *, 3>{tabWidget_4, tabWidget_5, tabWidget_7}[size_t(i)];
    t.linenumticks = static_cast<QSpinBox *>(w("spinBox_@linelocator_numticks"));
    t.multiplebase = static_cast<QLineEdit *>(w("lineEdit_@MultipleLocatorbase"));
    t.maxnbins = static_cast<QSpinBox *>(w("spinBox_@maxlocator_nbins"));
    t.maxinteger = static_cast<QCheckBox *>(w("checkBox_@maxlocator_int"));
    t.logbase = static_cast<QSpinBox *>(w("spinbox_@loglocator_base"));
    t.lognumticks = static_cast<QSpinBox *>(w("spinbox_@loglocator_numticks"));
    t.symbase = static_cast<QSpinBox *>(w("spinbox_@symloglocator_base"));
    t.symlinthresh = static_cast<QDoubleSpinBox *>(w("spinbox_@symloglocator_linthresh"));
    t.symnumticks = static_cast<QSpinBox *>(w("spinbox_@symloglocator_numticks"));
    t.fixnbins = static_cast<QSpinBox *>(w("spinBox_@fixlocator_nbins"));
    t.mlNum = static_cast<QSpinBox *>(w("@mlNum"));
    t.mlBase = static_cast<QSpinBox *>(w("@mlBase"));
    t.tlfmt = static_cast<QLineEdit *>(w("@tlfmt"));
    t.tlunit = static_cast<QLineEdit *>(w("@tlunit"));
    // The pattern does not cover all three names: the x field is called "xtlseq", while the y and
    // z ones are "yxtlseq" and "zxtlseq".
    t.tlsep = static_cast<QLineEdit *>(w(t.isX ? "xtlseq" : "@xtlseq"));
    t.tlxmax = static_cast<QSpinBox *>(w("@tlxmax"));
    t.tldecimals = static_cast<QSpinBox *>(w("@tldecimals"));
    t.func = static_cast<QComboBox *>(w("comboBox_@func"));
    t.funcparm = static_cast<QLineEdit *>(w("lineEdit_@funcparm"));
    t.tldeg = static_cast<QSpinBox *>(w("@tldeg"));
    // Addresses of the members, not the widgets themselves, because the widgets are made further
    // down. After that *t.lfont and xlfont are the same widget. For an absent axis there is
    // nothing behind these addresses, so they must not be followed twice.
    t.lfont = std::array<Fontlayout **, 3>{&xlfont, &ylfont, &zlfont}[size_t(i)];
    t.lcolor = std::array<ColorLayout **, 3>{&xlcolor, &ylcolor, &zlcolor}[size_t(i)];
    t.tcolor = std::array<ColorLayout **, 3>{&xtcolor, &ytcolor, &ztcolor}[size_t(i)];
    t.tlfont = std::array<Fontlayout **, 3>{&xtlfont, &ytlfont, &ztlfont}[size_t(i)];
    t.tlcolor = std::array<ColorLayout **, 3>{&xtlcolor, &ytlcolor, &ztlcolor}[size_t(i)];
    if (!present) {
        // Tab 0 is the face tab, so axis i sits on tab i + 1.
        tabWidget->setTabEnabled(i + 1, false);
        return;
    }
    *t.lfont = placeRow<Fontlayout>(this, form, 2);
    *t.lcolor = placeRow<ColorLayout>(this, form, 3);
    *t.tcolor = placeCell<ColorLayout>(this, tickGrid, 1, 1);
    *t.tlfont = placeRow<Fontlayout>(this, form, 19);
    *t.tlcolor = placeRow<ColorLayout>(this, form, 20);
    // Added as plain names, without translation, because readaxis writes the current text of these
    // lists straight into the record. They are filled before the connections below, so building
    // the form does not run the update functions.
    t.majorlocator->addItems(locator);
    t.minorlocator->addItems(locator);
    t.tformatter->addItems(formatter + logformatter);
    connect(t.majorlocator, &QComboBox::currentIndexChanged, this, [this, i] { updatemajor(tab(i)); });
    connect(t.minorlocator, &QComboBox::currentIndexChanged, this, [this, i] { updateminor(tab(i)); });
    connect(t.tformatter, &QComboBox::currentIndexChanged, this, [this, i] { updatefmt(tab(i)); });
}

// ---- exchange with the host -------------------------------------------------------

void AxesEdit::writesetting()
{
    if (hasface) writefaceparm(axesconfig.at(QStringLiteral("faceparm")).toRecord());
    if (hasxaxis) writexaxisparm(axesconfig.at(QStringLiteral("xaxisparm")).toRecord());
    if (hasyaxis) writeyaxisparm(axesconfig.at(QStringLiteral("yaxisparm")).toRecord());
    if (haszaxis) writezaxisparm(axesconfig.at(QStringLiteral("zaxisparm")).toRecord());
}

// Returns only the parts that are present, so the result has the same top-level keys as the record
// given. It passes on the ValueError readaxis raises for a field that holds no number; callers
// have to be ready for that.
Record AxesEdit::readsetting() const
{
    Record out;
    if (hasface) out.insert(QStringLiteral("faceparm"), readfaceparm());
    if (hasxaxis) out.insert(QStringLiteral("xaxisparm"), readxaxisparm());
    if (hasyaxis) out.insert(QStringLiteral("yaxisparm"), readyaxisparm());
    if (haszaxis) out.insert(QStringLiteral("zaxisparm"), readzaxisparm());
    return out;
}

// Reads the whole form before it sends anything, so one bad field stops the signal altogether. The
// user then sees the message and the function returns false.
bool AxesEdit::applytoall()
{
    Record parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("AxesEditorForm", "Warning"), errorText(e), QMessageBox::Ok, this);
        // open() returns at once and nobody keeps the pointer, so the box has to delete itself
        // when it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    emit applyall(objectName(), parm);
    return true;
}

// ---- face tab ---------------------------------------------------------------------

void AxesEdit::writefaceparm(const Record &f)
{
    auto at = [&](const char *k) -> const Value & { return need(f, QString::fromLatin1(k)); };
    axtitleEdit->setText(at("title").asString());
    initFont(titlefont, f, QStringLiteral("tl"));
    titlecolor->_initsetcolor(at("titleColor"));
    axfc->_initsetcolor(at("axfc"));
    selectValue(aspecttype, aspectValues(), at("aspecttype"));
    setDouble(acpectvalue, at("aspectvalue"), QStringLiteral("aspectvalue"));
    // Same order as kSides; swapping two entries here alone would show one side's settings on
    // another side's controls.
    const std::array<std::tuple<QCheckBox *, QComboBox *, QDoubleSpinBox *>, 4> spines{
        std::tuple{checkBox_spleft, leftpostype, leftpossite}, std::tuple{checkBox_spBottom, bottompostype, bottompossite},
        std::tuple{checkBox_spRight, rightpostype, rightpossite}, std::tuple{checkBox_spTop, toppostype, toppossite}};
    for (size_t i = 0; i < spines.size(); ++i) {
        const QString side = QString::fromLatin1(kSides[i]);
        const auto &[vis, type, site] = spines[i];
        vis->setChecked(need(f, side + QStringLiteral("Vis")).truthy());
        const Value &loc = need(f, side + QStringLiteral("loc"));
        // A spine's place is a pair of kind and number, for example "outward" with 5. The size is
        // checked before the two are taken out.
        if (!loc.isList() || loc.toList().size() < 2)
            throw ValueError(QStringLiteral("%1 must be a position pair").arg(pyQuote(side + QStringLiteral("loc"))));
        selectValue(type, spinePositionValues(), loc.toList().at(0));
        setDouble(site, loc.toList().at(1), side + QStringLiteral("loc"));
    }
    // The form has one width and one colour for the four spines. Those of the left one are shown,
    // and readfaceparm writes the shown values to all four sides.
    setDouble(spWidth, at("leftwidth"), QStringLiteral("leftwidth"));
    splinecolor->_initsetcolor(at("leftcolor"));
    legendshow->setChecked(at("lengedShow").truthy());
    // An integer is a place of the engine's legend; anything else a place of its own.
    const Value &loc = at("lengedloc");
    // Entries 0 to 10 of the list match the integers 0 to 10, so a stored 4 selects entry 4. A
    // stored 12, a negative number or a pair of coordinates selects entry 11.
    comboBox_legendloc->setCurrentIndex(loc.isInt() && loc.toInt() >= 0 && loc.toInt() <= 10 ? int(loc.toInt()) : 11);
    frameonShow->setChecked(at("lgframeon").truthy());
    initFont(lgfont, f, QStringLiteral("lg"));
    lgcolor->_initsetcolor(at("lgcolor"));
    setInt(lgncol, at("lgncol"));
    gridshow->setChecked(at("gridshow").truthy());
    setDouble(gridlw, at("gridlw"), QStringLiteral("gridlw"));
    // Looked up by the stored symbol, then selected by index: "--" is at 1 and shows as "dashed".
    // A symbol outside the list is an error here, not a silent fall back to the first entry.
    const int style = linestyle().first.indexOf(at("gridls").asString());
    if (style < 0) throw ValueError(QStringLiteral("%1 is not in list").arg(at("gridls").repr()));
    gridls->setCurrentIndex(style);
    gridcolor->_initsetcolor(at("gridlc"));
}

// The reverse of writefaceparm, with the same keys. Colours are taken as the text of their fields,
// without a check here.
Record AxesEdit::readfaceparm() const
{
    Record f;
    f.insert(QStringLiteral("title"), axtitleEdit->text());
    f.insert(QStringLiteral("titleColor"), titlecolor->lineedit->text());
    f = fontRecord(f, QStringLiteral("tl"), titlefont->font());
    f.insert(QStringLiteral("axfc"), axfc->lineedit->text());
    f.insert(QStringLiteral("aspecttype"), valueOf(aspecttype, aspectValues()));
    f.insert(QStringLiteral("aspectvalue"), acpectvalue->value());
    const std::array<std::tuple<QCheckBox *, QComboBox *, QDoubleSpinBox *>, 4> spines{
        std::tuple{checkBox_spBottom, bottompostype, bottompossite}, std::tuple{checkBox_spTop, toppostype, toppossite},
        std::tuple{checkBox_spleft, leftpostype, leftpossite}, std::tuple{checkBox_spRight, rightpostype, rightpossite}};
    // Matches the order of the spines array just above, not that of kSides.
    const char *const order[] = {"bottom", "top", "left", "right"};
    for (size_t i = 0; i < spines.size(); ++i) {
        const QString side = QString::fromLatin1(order[i]);
        const auto &[vis, type, site] = spines[i];
        // Width and colour repeat for each side because the record keeps them per side while the
        // form has a single control for each.
        f.insert(side + QStringLiteral("width"), spWidth->value());
        f.insert(side + QStringLiteral("color"), splinecolor->lineedit->text());
        f.insert(side + QStringLiteral("Vis"), vis->isChecked());
        f.insert(side + QStringLiteral("loc"), List{valueOf(type, spinePositionValues()), site->value()});
    }
    f.insert(QStringLiteral("lengedShow"), legendshow->isChecked());
    const int loc = comboBox_legendloc->currentIndex();
    // Entry 11 says only that the place is not one of the numbered ones, so the stored value goes
    // back as it was; the others go back as their index.
    f.insert(QStringLiteral("lengedloc"), loc == 11 ? axesconfig.at(QStringLiteral("faceparm")).toRecord().at(QStringLiteral("lengedloc"))
                                                    : Value(loc));
    f.insert(QStringLiteral("lgframeon"), frameonShow->isChecked());
    f = fontRecord(f, QStringLiteral("lg"), lgfont->font());
    f.insert(QStringLiteral("lgcolor"), lgcolor->lineedit->text());
    f.insert(QStringLiteral("lgncol"), lgncol->value());
    f.insert(QStringLiteral("gridshow"), gridshow->isChecked());
    f.insert(QStringLiteral("gridlw"), gridlw->value());
    // With no entry selected the index is -1 and value() falls back to the first style, "-".
    f.insert(QStringLiteral("gridls"), linestyle().first.value(gridls->currentIndex(), linestyle().first.front()));
    f.insert(QStringLiteral("gridlc"), gridcolor->lineedit->text());
    return f;
}

// How many pixels the editor lacks for its widest page to fit without scrolling sideways, or 0 if
// it fits. With pages needing 420, 520, 500 and 500 and a viewport of 480 the answer is 40. All
// four pages are measured, so the result does not depend on which one is open.
int AxesEdit::missingWidth() const
{
    const QScrollArea *areas[] = {scrollArea, scrollArea_2, scrollArea_3, scrollArea_4};
    int needed = 0;
    for (const QScrollArea *a : areas) {
        // The rows' layouts, not yet shown, still hold the sizes from before the fill.
        for (QLayout *l : a->widget()->findChildren<QLayout *>()) l->invalidate();
        needed = std::max(needed, a->widget()->minimumSizeHint().width());
    }
    const int page = tabWidget->currentIndex();
    // The width at hand is taken from the page on view. The array has to follow the order of the
    // tabs; with no current tab the first area stands in.
    const QScrollArea *shown = page >= 0 && page < 4 ? areas[page] : areas[0];
    return std::max(0, needed - shown->viewport()->width());
}

// ---- axis tabs --------------------------------------------------------------------

void AxesEdit::writexaxisparm(const Record &r) { writeaxis(tab(0), r); }
void AxesEdit::writeyaxisparm(const Record &r) { writeaxis(tab(1), r); }
void AxesEdit::writezaxisparm(const Record &r) { writeaxis(tab(2), r); }
Record AxesEdit::readxaxisparm() const { return readaxis(tabs_[0]); }
Record AxesEdit::readyaxisparm() const { return readaxis(tabs_[1]); }
Record AxesEdit::readzaxisparm() const { return readaxis(tabs_[2]); }

// Fills one axis tab from its record. It reads the locator and formatter names from the record,
// not from the lists, because selecting an entry makes other lists change. It also renews the
// notes in t (extra tick side, kept log count, shown threshold, unset decimals) that readaxis
// needs to give back values the boxes cannot show.
void AxesEdit::writeaxis(AxisTab &t, const Record &r)
{
    auto at = [&](const char *pattern) -> const Value & { return need(r, t.key(pattern)); };
    // Checked only when a locator or formatter that has parameters asks for them; for an
    // "AutoLocator" the parameter value is not looked at.
    auto params = [&](const char *pattern) -> const Record & {
        const Value &v = at(pattern);
        if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record").arg(pyQuote(t.key(pattern))));
        return v.toRecord();
    };
    // 1. the label. Its place is shown too (a value the list lacks leaves it): unshown,
    // the list kept its first entry and every OK put "center" over a place chosen before.
    t.labeledit->setText(at("@label").asString());
    selectValue(t.labelloc, t.labellocValues, r.value(t.key("@labelloc")));
    setDouble(t.lpad, at("pad_@l"), t.key("pad_@l"));
    initFont(*t.lfont, r, t.key("@l"));
    (*t.lcolor)->_initsetcolor(at("fontcolor_@l"));
    // 2. the limits
    const Value &lim = at("@lim");
    // Checked before both ends are taken. The ends may be in falling order, as on a reversed axis.
    if (!lim.isList() || lim.toList().size() < 2)
        throw ValueError(QStringLiteral("%1 must be a pair of limits").arg(pyQuote(t.key("@lim"))));
    t.limmin->setText(numberText(lim.toList().at(0)));
    t.limmax->setText(numberText(lim.toList().at(1)));
    // 3. the ticks
    // A stored side the list lacks is added to it, so that the record reads back as the
    // figure gave it: ticks on both sides ("default", as a style with top and right
    // ticks gives every axes), the y and z sides of 3-D axes ("left", "lower"). Left
    // on the list's first side, any OK of the dialog took the ticks off the other side.
    const Value &side = at("@axisPos");
    if (side.isText() && !side.toString().isEmpty() && !t.tickposValues.contains(side.toString())) {
        t.tickposValues << side.toString();
        addShownItem(t.tickpos, "AxesEditorForm", side.toString());
    }
    selectValue(t.tickpos, t.tickposValues, side);
    selectValue(t.tickstyle, tickDirectionValues(), at("direction_major@t"));
    setDouble(t.ticklength, at("length_major@t"), t.key("length_major@t"));
    setDouble(t.tickwidth, at("width_major@t"), t.key("width_major@t"));
    (*t.tcolor)->_initsetcolor(at("color_major@t"));
    setDouble(t.tickspad, at("pad_major@t"), t.key("pad_major@t"));
    // 4. the major locator and its parameters; only the x tab enables its list again
    const QString major = at("@locator").asString();
    // If this changes the index, the connected slot already runs updatemajor. If the entry was
    // selected before, no signal comes, which is why updatemajor is also called directly below.
    selectText(t.majorlocator, at("@locator"));
    if (t.isX) t.majorlocator->setEnabled(true);
    // The major locator of a category axis is fixed by its data, so the list is locked.
    if (major == QLatin1String("StrCategoryLocator")) {
        t.majorlocator->setEnabled(false);
        if (t.isX) t.minorlocator->setEnabled(false);
    } else if (major == QLatin1String("LinearLocator")) {
        setInt(t.linenumticks, need(params("@lctvalue"), QStringLiteral("numticks")));
    } else if (major == QLatin1String("MultipleLocator")) {
        t.multiplebase->setText(numberText(need(params("@lctvalue"), QStringLiteral("base"))));
    } else if (major == QLatin1String("MaxNLocator")) {
        const Record &p = params("@lctvalue");
        setInt(t.maxnbins, need(p, QStringLiteral("nbins")));
        t.maxinteger->setChecked(need(p, QStringLiteral("integer")).truthy());
    } else if (major == QLatin1String("LogLocator")) {
        const Record &p = params("@lctvalue");
        setInt(t.logbase, need(p, QStringLiteral("base")));
        // A count left to the axis ("auto", as every axes set to a log scale has) shows
        // as "auto" at the box's lowest value, which no count takes, and reads back as
        // stored while the box stays there: shown as the form's 10 and read back so, an
        // OK of any other edit changed the ticks of a log axis.
        const Value &numticks = need(p, QStringLiteral("numticks"));
        if (numticks.isNumber()) {
            // Clears a special text left by an earlier fill; otherwise a real count equal to the
            // box's minimum would show as that word.
            t.lognumticks->setSpecialValueText(QString());
            // Without a kept value readaxis takes the number from the box, even at its minimum.
            t.lognumticksKept.reset();
            setInt(t.lognumticks, numticks);
        } else {
            t.lognumticks->setSpecialValueText(numticks.isText() ? numticks.toString() : QStringLiteral("auto"));
            t.lognumticks->setValue(t.lognumticks->minimum());
            t.lognumticksKept = numticks;
        }
    } else if (major == QLatin1String("SymmetricalLogLocator")) {
        const Record &p = params("@lctvalue");
        setInt(t.symbase, need(p, QStringLiteral("base")));
        setInt(t.symnumticks, need(p, QStringLiteral("numticks")));
        setDouble(t.symlinthresh, need(p, QStringLiteral("linthresh")), QStringLiteral("linthresh"));
        // The box shows two decimals: a threshold such as 0.001 shows as 0.00, and read
        // back so it made every OK of the axes refused (a threshold must be positive).
        // Left as shown, the box gives back the threshold it was filled with.
        t.linthreshShown = t.symlinthresh->value();
        t.linthreshExact = need(p, QStringLiteral("linthresh")).toDouble();
    } else if (major == QLatin1String("FixedLocator")) {
        const Value &nbins = need(params("@lctvalue"), QStringLiteral("nbins"));
        // The box has no empty state, so null shows as 0, and readaxis turns 0 back into null.
        if (nbins.isNull())
            t.fixnbins->setValue(0);
        else
            setInt(t.fixnbins, nbins);
        // Locked because the positions cannot be edited here and readaxis passes them on only
        // while this locator is selected.
        t.majorlocator->setEnabled(false);
    }
    // 5. the minor and formatter lists follow the major locator
    updatemajor(t);
    // 6. the minor locator
    const QString minor = at("@mlocator").asString();
    // Has to come after updatemajor, which refills this list and selects an entry of its own
    // there; selected earlier, the stored minor locator would be lost.
    selectText(t.minorlocator, at("@mlocator"));
    if (t.isX) t.minorlocator->setEnabled(true);
    if (minor == QLatin1String("MaxNLocator") || minor == QLatin1String("LinearLocator")) {
        t.mlNum->setEnabled(true);
        // One box serves both locators, whose count goes by different keys: "nbins" for
        // MaxNLocator and "numticks" for LinearLocator. readaxis makes the same distinction.
        setInt(t.mlNum, need(params("@mlctvalue"), minor == QLatin1String("MaxNLocator") ? QStringLiteral("nbins")
                                                                                          : QStringLiteral("numticks")));
        t.mlBase->setEnabled(false);
    } else if (oneOf(minor, {"AutoLocator", "NullLocator", "LogLocator", "SymmetricalLogLocator"})) {
        t.mlNum->setEnabled(false);
        t.mlBase->setEnabled(false);
    } else if (oneOf(minor, {"StrCategoryLocator", "FixedLocator"})) {
        t.minorlocator->setEnabled(false);
        t.mlNum->setEnabled(false);
        t.mlBase->setEnabled(false);
    }
    // 7. the formatter and its parameters
    const QString fmt = at("@fmt").asString();
    // Cleared first, so that a mark from an earlier fill cannot turn a stored count of decimals
    // into none.
    t.decimalsLeftShown.reset();
    selectText(t.tformatter, at("@fmt"));
    t.tformatter->setEnabled(true);
    if (oneOf(fmt, {"StrCategoryFormatter", "FixedFormatter"})) {
        t.tformatter->setEnabled(false);
    } else if (fmt == QLatin1String("StrMethodFormatter")) {
        t.tlfmt->setText(need(params("@fmtvalue"), QStringLiteral("fmt")).asString());
    } else if (fmt == QLatin1String("EngFormatter")) {
        const Record &p = params("@fmtvalue");
        t.tlunit->setText(need(p, QStringLiteral("unit")).asString());
        t.tlsep->setText(need(p, QStringLiteral("sep")).asString());
    } else if (fmt == QLatin1String("PercentFormatter")) {
        const Record &p = params("@fmtvalue");
        setInt(t.tlxmax, need(p, QStringLiteral("xmax")));
        // Decimals left to the formatter (none, as every percent formatter made without
        // a count has) cannot be shown by the box, which keeps its number; left as it
        // shows them they go back as none. Read as the box's number, any OK of another
        // edit fixed the labels at two decimals ("2.0%" became "2.00%").
        const Value &decimals = need(p, QStringLiteral("decimals"));
        setInt(t.tldecimals, decimals);
        // Remembers the number the box happens to show. readaxis compares with it to tell an
        // untouched box from an edited one.
        if (decimals.isNull()) t.decimalsLeftShown = t.tldecimals->value();
    } else if (fmt == QLatin1String("FuncFormatter")) {
        const Record &p = params("@fmtvalue");
        const Value &func = need(p, QStringLiteral("func"));
        if (func.isText() && func.toString() == kScaleFactor) {
            selectData(t.func, kScaleFactor);
            const Value &parm = need(p, QStringLiteral("parm"));
            if (!parm.isRecord()) throw TypeError(QStringLiteral("'parm' must be a record"));
            t.funcparm->setText(numberText(need(parm.toRecord(), QStringLiteral("scalfactor"))));
        } else if (func.isNull()) {
            selectData(t.func, kNone);
            if (t.isX) t.func->setEnabled(false);
            t.funcparm->setEnabled(false);
        }
    }
    // 8. the tick labels
    initFont(*t.tlfont, r, t.key("@tl"));
    (*t.tlcolor)->_initsetcolor(at("color_@tl"));
    setInt(t.tldeg, at("@tl_deg"));
}

// Builds the record of one axis with the keys writeaxis reads. Only the parameters of the selected
// locators and formatter go in; what stands on the other pages is ignored. It throws a ValueError
// if a limit, or a multiple base or scale factor in use, is not a number.
Record AxesEdit::readaxis(const AxisTab &t) const
{
    const QString axis = t.letter.toUpper();
    Record out;
    const QString major = t.majorlocator->currentText();
    Record lct;
    if (major == QLatin1String("LinearLocator")) {
        lct.insert(QStringLiteral("numticks"), t.linenumticks->value());
    } else if (major == QLatin1String("MultipleLocator")) {
        // Read from a text field, so it may fail; the axis letter in the message tells the user
        // which tab to look at, as in "X Multiple base".
        lct.insert(QStringLiteral("base"), fieldNumber(t.multiplebase, QCoreApplication::translate("AxesEditorForm", "%1 Multiple base").arg(axis)));
    } else if (major == QLatin1String("MaxNLocator")) {
        lct.insert(QStringLiteral("nbins"), t.maxnbins->value());
        lct.insert(QStringLiteral("integer"), t.maxinteger->isChecked());
    } else if (major == QLatin1String("LogLocator")) {
        // The minimum stands for the stored value only if writeaxis kept one. Once the user moves
        // the box up, its number counts; moving it back down brings the stored value back.
        const bool kept = t.lognumticksKept && t.lognumticks->value() == t.lognumticks->minimum();
        lct.insert(QStringLiteral("numticks"), kept ? *t.lognumticksKept : Value(t.lognumticks->value()));
        lct.insert(QStringLiteral("base"), t.logbase->value());
    } else if (major == QLatin1String("SymmetricalLogLocator")) {
        lct.insert(QStringLiteral("numticks"), t.symnumticks->value());
        lct.insert(QStringLiteral("base"), t.symbase->value());
        // Compares with the rounded value seen after the fill. A stored 0.001 shown as 0.00 goes
        // back as 0.001 while the box stays there, and an edit to 0.05 gives 0.05.
        lct.insert(QStringLiteral("linthresh"), t.linthreshShown && *t.linthreshShown == t.symlinthresh->value()
                                                    ? *t.linthreshExact
                                                    : t.symlinthresh->value());
    } else if (major == QLatin1String("FixedLocator")) {
        lct.insert(QStringLiteral("nbins"), t.fixnbins->value() == 0 ? Value() : Value(t.fixnbins->value()));
        // The fixed positions are not on the form: those stored travel unchanged.
        const Value &stored = axesconfig.value(t.key("@axisparm"));
        // Taken from axesconfig, the record given at construction, and left out if that has no
        // positions.
        if (stored.isRecord() && stored.toRecord().contains(t.key("@ticks")))
            out.insert(t.key("@ticks"), stored.toRecord().at(t.key("@ticks")));
    }
    const QString minor = t.minorlocator->currentText();
    Record mlct;
    // Other minor locators leave the parameter record empty.
    if (minor == QLatin1String("MaxNLocator")) mlct.insert(QStringLiteral("nbins"), t.mlNum->value());
    if (minor == QLatin1String("LinearLocator")) mlct.insert(QStringLiteral("numticks"), t.mlNum->value());
    const QString fmt = t.tformatter->currentText();
    Record fmtv;
    if (fmt == QLatin1String("StrMethodFormatter")) {
        fmtv.insert(QStringLiteral("fmt"), t.tlfmt->text());
    } else if (fmt == QLatin1String("EngFormatter")) {
        fmtv.insert(QStringLiteral("unit"), t.tlunit->text());
        fmtv.insert(QStringLiteral("sep"), t.tlsep->text());
    } else if (fmt == QLatin1String("PercentFormatter")) {
        fmtv.insert(QStringLiteral("xmax"), t.tlxmax->value());
        const bool left = t.decimalsLeftShown && *t.decimalsLeftShown == t.tldecimals->value();
        fmtv.insert(QStringLiteral("decimals"), left ? Value() : Value(t.tldecimals->value()));
    } else if (logformatter.contains(fmt)) {
        // The log formatters have no base control of their own. They take the base of the
        // LogLocator page when that locator is selected, and that of the symmetrical log page
        // otherwise.
        fmtv.insert(QStringLiteral("base"), major == QLatin1String("LogLocator") ? t.logbase->value() : t.symbase->value());
    } else if (fmt == QLatin1String("FuncFormatter")) {
        if (dataOf(t.func) == kScaleFactor) {
            fmtv.insert(QStringLiteral("func"), kScaleFactor);
            fmtv.insert(QStringLiteral("parm"),
                        Record{{QStringLiteral("scalfactor"), fieldNumber(t.funcparm, QCoreApplication::translate("AxesEditorForm", "%1 scale factor").arg(axis))}});
        } else {
            fmtv.insert(QStringLiteral("func"), Value());
        }
    }
    const QString limits = QCoreApplication::translate("AxesEditorForm", "%1 limits").arg(axis);
    // The order of the two is not checked, since a low end above the high one is how a reversed
    // axis is stored. Both are read before any of the general keys are written.
    const double lo = fieldNumber(t.limmin, limits);
    const double hi = fieldNumber(t.limmax, limits);
    const Record lfont = (*t.lfont)->font();
    const Record tlfont = (*t.tlfont)->font();
    // Expands the pattern to this axis's key, so the list below reads the same for x, y and z.
    auto put = [&](const char *pattern, Value v) { out.insert(t.key(pattern), std::move(v)); };
    put("@label", t.labeledit->text());
    put("@labelloc", valueOf(t.labelloc, t.labellocValues));
    put("pad_@l", t.lpad->value());
    put("fontname_@l", lfont.at(QStringLiteral("family")));
    put("fontstyle_@l", lfont.at(QStringLiteral("style")));
    put("fontweight_@l", lfont.at(QStringLiteral("weight")));
    put("fontsize_@l", lfont.at(QStringLiteral("size")));
    put("fontcolor_@l", (*t.lcolor)->lineedit->text());
    put("@lim", List{lo, hi});
    put("@axisPos", valueOf(t.tickpos, t.tickposValues));
    put("@locator", major);
    put("@lctvalue", lct);
    put("@mlocator", minor);
    put("@mlctvalue", mlct);
    put("@fmt", fmt);
    put("@fmtvalue", fmtv);
    put("fontname_@tl", tlfont.at(QStringLiteral("family")));
    put("fontstyle_@tl", tlfont.at(QStringLiteral("style")));
    put("fontweight_@tl", tlfont.at(QStringLiteral("weight")));
    put("fontsize_@tl", tlfont.at(QStringLiteral("size")));
    // Read once and used for both major and minor ticks, as the form has a single set of tick
    // controls.
    const QString direction = valueOf(t.tickstyle, tickDirectionValues());
    const QString tickcolor = (*t.tcolor)->lineedit->text();
    put("direction_major@t", direction);
    put("length_major@t", t.ticklength->value());
    put("width_major@t", t.tickwidth->value());
    put("color_major@t", tickcolor);
    put("pad_major@t", t.tickspad->value());
    put("direction_minor@t", direction);
    // Minor ticks are derived from the major ones by a fixed ratio: a major length of 3.5 gives 2,
    // and 7 gives 4. Width, direction and colour are the same for both; no minor pad is written.
    put("length_minor@t", t.ticklength->value() * 2 / 3.5);
    put("width_minor@t", t.tickwidth->value());
    put("color_minor@t", tickcolor);
    put("@tl_deg", t.tldeg->value());
    put("color_@tl", (*t.tlcolor)->lineedit->text());
    return out;
}

// ---- tick controls ----------------------------------------------------------------

void AxesEdit::updatemajor(AxisTab &t)
{
    const QString major = t.majorlocator->currentText();
    // Works by position: entry n of the locator list goes with page n of the stack.
    t.locatorStack->setCurrentIndex(t.majorlocator->currentIndex());
    // Locators without parameters hide the whole stack, so which page is current does not matter
    // for them.
    t.locatorStack->setVisible(!oneOf(major, {"AutoLocator", "StrCategoryLocator", "NullLocator"}));
    // Emptying the two lists fires their change signals with no current entry, so updatefmt and
    // updateminor have to cope with an empty text.
    t.tformatter->clear();
    t.minorlocator->clear();
    // A name the list lacks leaves the entry that is current after the refill.
    auto makeCurrent = [](QComboBox *box, const QString &text) {
        const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) box->setCurrentIndex(i);
    };
    // On a logarithmic axis the minor locator takes the kind of the major one and the user cannot
    // change it through this list. With "LogLocator" as major, the minor list shows "LogLocator"
    // and is locked.
    if (oneOf(major, {"LogLocator", "SymmetricalLogLocator"})) {
        t.tformatter->addItems(logformatter);
        makeCurrent(t.tformatter, QStringLiteral("LogFormatterSciNotation"));
        t.minorlocator->addItems({QStringLiteral("LogLocator"), QStringLiteral("SymmetricalLogLocator")});
        makeCurrent(t.minorlocator, major);
        t.minorlocator->setEnabled(false);
    } else if (oneOf(major, {"StrCategoryLocator", "FixedLocator"})) {
        t.tformatter->addItems(formatter + logformatter);
        t.minorlocator->addItems(locator);
        makeCurrent(t.minorlocator, major);
        t.minorlocator->setEnabled(false);
    } else {
        t.tformatter->addItems(formatter + logformatter);
        makeCurrent(t.tformatter, QStringLiteral("ScalarFormatter"));
        t.minorlocator->addItems(locator);
        makeCurrent(t.minorlocator, major);
        t.minorlocator->setEnabled(true);
    }
}

// Enables the count box for the minor locators that take a count. Other names, and the empty text
// that appears while the list is being refilled, match neither branch and leave both boxes as they
// are.
void AxesEdit::updateminor(AxisTab &t)
{
    const QString minor = t.minorlocator->currentText();
    if (oneOf(minor, {"LogLocator", "SymmetricalLogLocator", "AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        t.mlNum->setEnabled(false);
        t.mlBase->setEnabled(false);
    } else if (oneOf(minor, {"MaxNLocator", "LinearLocator"})) {
        t.mlNum->setEnabled(true);
        t.mlBase->setEnabled(false);
    }
}

// Shows the parameter page of the selected formatter, or hides the stack if the formatter has no
// parameters.
void AxesEdit::updatefmt(AxisTab &t)
{
    const QString fmt = t.tformatter->currentText();
    // While the list is being refilled there is no current formatter, and a search with an empty
    // name could return an unrelated child.
    if (!fmt.isEmpty()) {
        // The page is found by object name, such as "EngFormatter" on x and "EngFormatter_y" on y.
        // The search also goes through nested children, so indexOf confirms that the match really
        // is a page of this stack.
        auto *page = t.formatterStack->findChild<QWidget *>(fmt + t.pageSuffix);
        if (page && t.formatterStack->indexOf(page) >= 0) t.formatterStack->setCurrentWidget(page);
    }
    t.formatterStack->setVisible(!oneOf(fmt, {"ScalarFormatter", "NullFormatter", "StrCategoryFormatter",
                                              "LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent",
                                              "FixedFormatter"}));
}

// Gives the parameter field a number validator when the scale factor is chosen; for the other
// entries the field stays as it is.
void AxesEdit::updatefuncediter(AxisTab &t)
{
    if (dataOf(t.func) != kScaleFactor) return;
    QValidator *old = const_cast<QValidator *>(t.funcparm->validator());
    t.funcparm->setValidator(numberValidator(t.funcparm, 4));
    // setValidator does not delete the one it replaces, so without this each new choice of the
    // scale factor would leave another validator behind until the field goes. Only one owned by
    // this field is removed, as a validator owned elsewhere may still be in use.
    if (old && old->parent() == t.funcparm) old->deleteLater();
}

// Swaps the texts, not the numbers, so the digits stay exactly as shown and a half-typed value
// causes no error. Both are read before either is set; otherwise the second field would get its
// own text back.
void AxesEdit::reverselim(AxisTab &t)
{
    const QString lo = t.limmin->text();
    const QString hi = t.limmax->text();
    t.limmin->setText(hi);
    t.limmax->setText(lo);
}

// From here on, one thin function per axis over the shared ones; index 0 is x, 1 is y and 2 is z.
// Changes in behaviour belong in the shared functions, so that the three axes stay alike.
void AxesEdit::updatextmajor() { updatemajor(tab(0)); }
void AxesEdit::updatextminor() { updateminor(tab(0)); }
void AxesEdit::updatexfmt() { updatefmt(tab(0)); }
void AxesEdit::updatexfuncediter() { updatefuncediter(tab(0)); }
void AxesEdit::reverseXlim() { reverselim(tab(0)); }
void AxesEdit::updateytmajor() { updatemajor(tab(1)); }
void AxesEdit::updateytminor() { updateminor(tab(1)); }
void AxesEdit::updateyfmt() { updatefmt(tab(1)); }
void AxesEdit::updateyfuncediter() { updatefuncediter(tab(1)); }
void AxesEdit::reverseYlim() { reverselim(tab(1)); }
void AxesEdit::updateztmajor() { updatemajor(tab(2)); }
void AxesEdit::updateztminor() { updateminor(tab(2)); }
void AxesEdit::updatezfmt() { updatefmt(tab(2)); }
void AxesEdit::updatezfuncediter() { updatefuncediter(tab(2)); }
void AxesEdit::reverseZlim() { reverselim(tab(2)); }

void AxesEdit::changeEvent(QEvent *event)
{
    // Renews the shown texts while the editor is open. The record is not affected by a new
    // language, because stored words come from value lists, item data or untranslated names. The
    // event still goes on to the base class.
    if (event->type() == QEvent::LanguageChange) retranslateForm(this, [this] { retranslateUi(this); });
    QWidget::changeEvent(event);
}

} // namespace velmora::figureeditwidget
