/*
 * Fills one form from three settings records and builds three new records from what the form
 * shows. The constructor binds the controls of four axes (main x and y, the y axis of the marginal
 * X, the x axis of the marginal Y) into AxisTickControls, and writing and reading then both go
 * through those same bundles. Spines, legend and grid pass through short-lived row structs made of
 * widget pointers. The held settings are shared state: writesetting shows them, and readaxsetting
 * goes back to them for a legend place the list cannot express. The lists must be filled before
 * their change signals are connected, and the name lists handed to each axis before any of its
 * update methods runs.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::figureeditwidget {
namespace {

// The shown words of the lists filled here; the values stay these words.
QString tra(const QString &text)
{
    // The context string must equal the one in the QT_TRANSLATE_NOOP entries below, since Qt looks
    // a translation up by context and text together.
    return QCoreApplication::translate("AxesMarginalEditerForm", text.toUtf8().constData());
}
// Only marks the words for Qt's translation extraction: tra() receives them at run time, where the
// extraction tool cannot see them. A label added to gridLineStyles() needs an entry here too.
[[maybe_unused]] const char *const kListTexts[] = {
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Solid"), QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "dashed"),
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Dash_dot"), QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Dotted"),
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "None")};

// The order is that of the arrays in Margin and must match the side order SpineRows uses when it
// walks them. Otherwise one side's settings would land in another side's controls.
const char *const kSides[] = {"left", "bottom", "right", "top"};

} // namespace

std::pair<QStringList, QStringList> AxesmarginalEdit::linestyle()
{
    return gridLineStyles();
}

// Puts the settings into a holder of the editor's own, so a caller who later assigns to its own
// variable does not change what this editor holds.
AxesmarginalEdit::AxesmarginalEdit(const Value &config) : AxesmarginalEdit(std::make_shared<Value>(config)) {}

AxesmarginalEdit::AxesmarginalEdit(std::shared_ptr<Value> config) : QWidget(nullptr)
{
    setupUi(this);
    tabWidget->setTabPosition(QTabWidget::West);
    // A null pointer becomes an empty Value, so the other methods can dereference axesconfig
    // without a test.
    axesconfig = config ? std::move(config) : std::make_shared<Value>();
    // Items go in by the order of the label list, because the position is what gets stored: item 1
    // shows the translation of "dashed" and is read back as "--".
    for (QComboBox *box : {gridls, mxgridls, mygridls})
        for (const QString &label : linestyle().second) box->addItem(tra(label));

    titlefont = placeRow<Fontlayout>(this, formLayout_3, 1);
    titlecolor = placeRow<ColorLayout>(this, formLayout_3, 2);
    axfc = placeRow<ColorLayout>(this, formLayout_3, 3);
    splinecolor = placeCell<ColorLayout>(this, gridLayout_2, 1, 1);
    lgfont = placeRow<Fontlayout>(this, formLayout_3, 13);
    lgcolor = placeRow<ColorLayout>(this, formLayout_3, 14);
    gridcolor = placeRow<ColorLayout>(this, formLayout_3, 19);
    // The prefix picks the widgets and the letter fills the record keys. Here both are "x"; for
    // the marginal axes further down they differ.
    buildAxis(x_, QStringLiteral("x"), QLatin1Char('x'), formLayout_5, gridLayout_8, 2, 3, 19, 20);
    xlfont = x_.lfont, xlcolor = x_.lcolor, xtcolor = x_.tcolor, xtlfont = x_.tlfont, xtlcolor = x_.tlcolor;
    buildAxis(y_, QStringLiteral("y"), QLatin1Char('y'), formLayout_4, gridLayout_7, 2, 3, 19, 20);
    ylfont = y_.lfont, ylcolor = y_.lcolor, ytcolor = y_.tcolor, ytlfont = y_.tlfont, ytlcolor = y_.tlcolor;
    // Makes AxisTickControls::write enable the locator and formatter lists again before it looks
    // for fixed names, so a list locked by an earlier record does not stay locked for the next.
    x_.enablesLists = true;
    // These values are matched to the form's list items by position, so their order must follow
    // the items in the form: for y the first item means "top", not "left".
    x_.labellocValues = {"left", "center", "right"};
    y_.labellocValues = {"top", "center", "bottom"};
    x_.tickposValues = {"bottom", "top"};
    y_.tickposValues = {"left", "right"};
    // Only the main axes get minor locator controls. AxisTickControls tests the minorlocator
    // pointer to decide whether the minor keys exist at all.
    for (AxisTickControls *a : {&x_, &y_}) {
        a->minorlocator = findChild<QComboBox *>(a->key("@minorlocator"));
        a->mlNum = findChild<QSpinBox *>(a->key("@mlNum"));
        a->mlBase = findChild<QSpinBox *>(a->key("@mlBase"));
    }

    locator = QStringList{"AutoLocator", "MaxNLocator", "LinearLocator", "LogLocator", "SymmetricalLogLocator",
                          "NullLocator", "StrCategoryLocator"};
    formatter = QStringList{"NullFormatter", "StrMethodFormatter", "ScalarFormatter", "EngFormatter", "PercentFormatter",
                            "StrCategoryFormatter"};
    logformatter = QStringList{"LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent"};
    // updatemajor refills the formatter list from these copies, so each axis needs them before a
    // locator change can reach it.
    for (AxisTickControls *a : {&x_, &y_, &mx_.axis, &my_.axis}) {
        a->formatter = formatter;
        a->logformatter = logformatter;
    }
    // Leaves out the last name, StrCategoryLocator, which only the main x axis offers.
    const QStringList firstSix = locator.mid(0, 6);
    xmajorlocator->addItems(locator);
    xminorlocator->addItems(locator);
    ymajorlocator->addItems(firstSix);
    yminorlocator->addItems(firstSix);
    xtformatter->addItems(formatter + logformatter);
    ytformatter->addItems(formatter + logformatter);
    // Connected after the filling on purpose. The first item added to an empty list moves its
    // index from -1 to 0; with the slot already attached, updatemajor would fill the formatter and
    // minor lists itself and the addItems calls above would then add the names a second time.
    connect(xmajorlocator, &QComboBox::currentIndexChanged, this, [this] { updatextmajor(); });
    connect(xminorlocator, &QComboBox::currentIndexChanged, this, [this] { updatextminor(); });
    connect(xtformatter, &QComboBox::currentIndexChanged, this, [this] { updatexfmt(); });
    connect(ymajorlocator, &QComboBox::currentIndexChanged, this, [this] { updateytmajor(); });
    connect(yminorlocator, &QComboBox::currentIndexChanged, this, [this] { updateytminor(); });
    connect(ytformatter, &QComboBox::currentIndexChanged, this, [this] { updateyfmt(); });

    // The marginal axes: the marginal X edits its y axis, the marginal Y its x axis.
    const std::array<std::tuple<Margin *, QString, QChar, QFormLayout *, QGridLayout *, QGridLayout *, QGridLayout *, int>, 2>
        margins{std::tuple{&mx_, QStringLiteral("mx"), QLatin1Char('y'), formLayout_9, gridLayout_57, gridLayout, gridLayout_32, 0},
                std::tuple{&my_, QStringLiteral("my"), QLatin1Char('x'), formLayout_10, gridLayout_43, gridLayout_16, gridLayout_37, 2}};
    // The marginal Y form has two more rows above its axis fields, hence the shift: the label font
    // goes to row 7 for mx and row 9 for my, the tick label font to rows 22 and 24.
    for (const auto &[m, p, l, form, line, grid, ticks, shift] : margins) {
        m->fccolor = placeRow<ColorLayout>(this, form, 0);
        m->splinecolor = placeCell<ColorLayout>(this, line, 0, 3);
        m->gridcolor = placeCell<ColorLayout>(this, grid, 0, 3);
        // The prefix is "mx" + "y" = "mxy", which finds widgets such as mxylabeledit, while the
        // letter stays "y". The marginal record therefore uses plain keys such as "ylabel".
        buildAxis(m->axis, p + l, l, form, ticks, 7 + shift, 8 + shift, 22 + shift, 23 + shift);
        for (int i = 0; i < 4; ++i) {
            const QString side = QString::fromLatin1(kSides[i]);
            // The check box names keep "left" in lower case and capitalise the other sides:
            // checkBox_mxspleft, but checkBox_mxspBottom. The position controls use the plain side
            // name, as in mxleftpostype.
            m->vis[size_t(i)] = findChild<QCheckBox *>(QStringLiteral("checkBox_") + p + QStringLiteral("sp") +
                                                       (i == 0 ? side : side.left(1).toUpper() + side.mid(1)));
            m->postype[size_t(i)] = findChild<QComboBox *>(p + side + QStringLiteral("postype"));
            m->possite[size_t(i)] = findChild<QDoubleSpinBox *>(p + side + QStringLiteral("possite"));
        }
        m->spWidth = findChild<QDoubleSpinBox *>(p + QStringLiteral("spWidth"));
        m->gridlw = findChild<QDoubleSpinBox *>(p + QStringLiteral("gridlw"));
        m->gridshow = findChild<QCheckBox *>(p + QStringLiteral("gridshow"));
        m->gridls = findChild<QComboBox *>(p + QStringLiteral("gridls"));
    }
    // The public pointers are second names for the widgets held in the bundles; no further widgets
    // are made.
    mxfccolor = mx_.fccolor, mxsplinecolor = mx_.splinecolor, mxgridcolor = mx_.gridcolor;
    mxylfont = mx_.axis.lfont, mxylcolor = mx_.axis.lcolor, mxytcolor = mx_.axis.tcolor;
    mxytlfont = mx_.axis.tlfont, mxytlcolor = mx_.axis.tlcolor;
    myfccolor = my_.fccolor, mysplinecolor = my_.splinecolor, mygridcolor = my_.gridcolor;
    myxlfont = my_.axis.lfont, myxlcolor = my_.axis.lcolor, myxtcolor = my_.axis.tcolor;
    myxtlfont = my_.axis.tlfont, myxtlcolor = my_.axis.tlcolor;
    mx_.axis.labellocValues = {"top", "center", "bottom"};
    mx_.axis.tickposValues = {"left", "right"};
    my_.axis.labellocValues = {"left", "center", "right"};
    my_.axis.tickposValues = {"bottom", "top"};
    my_.axis.enablesLists = true;
    mxymajorlocator->addItems(firstSix);
    mxytformatter->addItems(formatter + logformatter);
    myxmajorlocator->addItems(firstSix);
    myxtformatter->addItems(formatter + logformatter);
    connect(mxymajorlocator, &QComboBox::currentIndexChanged, this, [this] { updateaxhistXtmajor(); });
    connect(mxytformatter, &QComboBox::currentIndexChanged, this, [this] { updateaxhistXfmt(); });
    connect(myxmajorlocator, &QComboBox::currentIndexChanged, this, [this] { updateaxhistYmajor(); });
    connect(myxtformatter, &QComboBox::currentIndexChanged, this, [this] { updateaxhistYfmt(); });
}

// Binds one axis bundle to the form by widget name and adds the font and colour widgets, whose
// rows differ from tab to tab and so come in as arguments.
void AxesmarginalEdit::buildAxis(AxisTickControls &a, const QString &prefix, QChar letter, QFormLayout *form, QGridLayout *tickGrid,
                                 int fontRow, int colorRow, int tlFontRow, int tlColorRow)
{
    a.letter = letter;
    auto w = [&](const char *name) -> QWidget * {
        QWidget *found = findChild<QWidget *>(prefix + QString::fromLatin1(name));
        // Stops a debug build at a name the form lacks. The casts below are not checked at run
        // time, so each widget's class in the form must agree with the class named here.
        Q_ASSERT(found);
        return found;
    };
    a.labeledit = static_cast<QLineEdit *>(w("labeledit"));
    a.labelloc = static_cast<QComboBox *>(w("labelloc"));
    a.lpad = static_cast<QDoubleSpinBox *>(w("lpad"));
    a.limmin = static_cast<QDoubleSpinBox *>(w("limmin"));
    a.limmax = static_cast<QDoubleSpinBox *>(w("limmax"));
    a.tickpos = static_cast<QComboBox *>(w("tickpos"));
    a.tickstyle = static_cast<QComboBox *>(w("tickstyle"));
    a.ticklength = static_cast<QDoubleSpinBox *>(w("ticklength"));
    a.tickwidth = static_cast<QDoubleSpinBox *>(w("tickwidth"));
    a.tickspad = static_cast<QDoubleSpinBox *>(w("tickspad"));
    a.majorlocator = static_cast<QComboBox *>(w("majorlocator"));
    a.locatorNum = static_cast<QSpinBox *>(w("locatorNum"));
    a.locatorBase = static_cast<QSpinBox *>(w("locatorBase"));
    a.tformatter = static_cast<QComboBox *>(w("tformatter"));
    a.tlfmt = static_cast<QLineEdit *>(w("tlfmt"));
    a.tlunit = static_cast<QLineEdit *>(w("tlunit"));
    a.tlvmax = static_cast<QSpinBox *>(w("tlvmax"));
    a.tldeg = static_cast<QSpinBox *>(w("tldeg"));
    a.lfont = placeRow<Fontlayout>(this, form, fontRow);
    a.lcolor = placeRow<ColorLayout>(this, form, colorRow);
    a.tcolor = placeCell<ColorLayout>(this, tickGrid, 1, 1);
    a.tlfont = placeRow<Fontlayout>(this, form, tlFontRow);
    a.tlcolor = placeRow<ColorLayout>(this, form, tlColorRow);
}

// ---- writing ---------------------------------------------------------------------

LegendGridRows AxesmarginalEdit::legendGrid() const
{
    // Built on each call from widget pointers, so writing and reading work on the same controls.
    // The values are matched to the struct's members by position.
    return {legendshow, comboBox_legendloc, frameonShow, lgfont, lgcolor, lgncol, {gridshow, gridlw, gridls, gridcolor}};
}

void AxesmarginalEdit::writesetting()
{
    // The list and all three records are checked before any control changes, so settings of the
    // wrong shape leave the form as it was. A key missing further down still ends the fill
    // halfway.
    if (!axesconfig->isList() || axesconfig->toList().size() != 3)
        throw TypeError(QStringLiteral("the marginal-axes settings must be a list of three records, not %1").arg(axesconfig->repr()));
    const List &parts = axesconfig->toList();
    const Record &main = recordOf(parts[0], QStringLiteral("axesconfig[0]"));
    const Record &histX = recordOf(parts[1], QStringLiteral("axesconfig[1]"));
    const Record &histY = recordOf(parts[2], QStringLiteral("axesconfig[2]"));
    writeaxsetting(main);
    writeaxhistXsetting(histX);
    writeaxhistYsetting(histY);
}

// The main axes has one width and one colour control for its four spines, shown from the bottom
// spine. With bottomwidth 1 and leftwidth 2 the form shows 1, and reading gives 1 for all four
// sides.
void AxesmarginalEdit::writeaxsetting(const Record &r)
{
    auto at = [&](const char *k) -> const Value & { return r.at(QString::fromLatin1(k)); };
    axfc->_initsetcolor(at("axfc"));
    spWidth->setValue(numberOf(at("bottomwidth"), QStringLiteral("bottomwidth")));
    splinecolor->_initsetcolor(at("bottomcolor"));
    legendGrid().write(r);
    x_.write(r);
    y_.write(r);
}

void AxesmarginalEdit::writeaxhistXsetting(const Record &r) { writemargin(mx_, r); }

void AxesmarginalEdit::writeaxhistYsetting(const Record &r) { writemargin(my_, r); }

// Serves both marginal axes. A throw in one step leaves the later ones undone, so the frame may
// already be new while the axis still shows the earlier record.
void AxesmarginalEdit::writemargin(Margin &m, const Record &r)
{
    m.fccolor->_initsetcolor(r.at(QStringLiteral("axfc")));
    SpineRows{m.vis, m.postype, m.possite, m.spWidth, m.splinecolor}.write(r);
    GridRows{m.gridshow, m.gridlw, m.gridls, m.gridcolor}.write(r);
    m.axis.write(r);
}

// ---- reading ---------------------------------------------------------------------

List AxesmarginalEdit::readsetting() const { return List{readaxsetting(), readaxXsetting(), readaxYsetting()}; }

// The 84 keys are the face colour, 8 for the spines, 13 for legend and grid and 31 for each axis.
// The axis keys carry their letter, so the two updates do not overwrite each other.
Record AxesmarginalEdit::readaxsetting() const
{
    Record out;
    out.insert(QStringLiteral("axfc"), axfc->lineedit->text());
    for (const char *side : {"bottom", "top", "left", "right"}) {
        out.insert(QString::fromLatin1(side) + QStringLiteral("width"), spWidth->value());
        out.insert(QString::fromLatin1(side) + QStringLiteral("color"), splinecolor->lineedit->text());
    }
    // The held main record is needed only when the legend list stands on its last item. Without
    // one a null goes along, and reading still works for the other places.
    const bool held = axesconfig->isList() && !axesconfig->toList().empty() && axesconfig->toList()[0].isRecord();
    legendGrid().read(out, held ? &axesconfig->toList()[0].toRecord() : nullptr);
    out.update(x_.read());
    out.update(y_.read());
    return out;
}

Record AxesmarginalEdit::readaxXsetting() const { return readmargin(mx_); }

Record AxesmarginalEdit::readaxYsetting() const { return readmargin(my_); }

// Mirrors writemargin: 1 key for the face, 16 for the spines, 4 for the grid and 29 for the axis
// make 50. The axis has two fewer than a main one because it has no minor locator.
Record AxesmarginalEdit::readmargin(const Margin &m) const
{
    Record out;
    out.insert(QStringLiteral("axfc"), m.fccolor->lineedit->text());
    SpineRows{m.vis, m.postype, m.possite, m.spWidth, m.splinecolor}.read(out);
    GridRows{m.gridshow, m.gridlw, m.gridls, m.gridcolor}.read(out);
    out.update(m.axis.read());
    return out;
}

void AxesmarginalEdit::applytoall() { emit applyall(readsetting()); }

// ---- tick controls -----------------------------------------------------------------

void AxesmarginalEdit::updatextmajor() { x_.updatemajor(); }
void AxesmarginalEdit::updatextminor() { x_.updateminor(); }
void AxesmarginalEdit::updatexfmt() { x_.updatefmt(); }
void AxesmarginalEdit::updateytmajor() { y_.updatemajor(); }
void AxesmarginalEdit::updateytminor() { y_.updateminor(); }
void AxesmarginalEdit::updateyfmt() { y_.updatefmt(); }
// The X names the marginal axes, not the axis edited: these two act on the y axis of the marginal
// X, the next two on the x axis of the marginal Y. There is no minor counterpart, since
// updateminor uses the minor list without testing for it.
void AxesmarginalEdit::updateaxhistXtmajor() { mx_.axis.updatemajor(); }
void AxesmarginalEdit::updateaxhistXfmt() { mx_.axis.updatefmt(); }
void AxesmarginalEdit::updateaxhistYmajor() { my_.axis.updatemajor(); }
void AxesmarginalEdit::updateaxhistYfmt() { my_.axis.updatefmt(); }

} // namespace velmora::figureeditwidget
