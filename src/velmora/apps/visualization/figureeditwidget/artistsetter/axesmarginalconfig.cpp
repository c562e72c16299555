#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cmath>

namespace velmora::figureeditwidget {
namespace {

// The shown words of the lists filled here; the values stay these words.
QString tra(const QString &text)
{
    return QCoreApplication::translate("AxesMarginalEditerForm", text.toUtf8().constData());
}
[[maybe_unused]] const char *const kListTexts[] = {
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Solid"), QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "dashed"),
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Dash_dot"), QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "Dotted"),
    QT_TRANSLATE_NOOP("AxesMarginalEditerForm", "None")};

const QStringList kPositions{"outward", "data", "axes"};
const QStringList kDirections{"in", "out", "inout"};
const QStringList kLogMinor{"LogLocator", "SymmetricalLogLocator"};
const QStringList kLinearMinor{"AutoLocator", "MaxNLocator", "LinearLocator", "NullLocator", "StrCategoryLocator"};
const char *const kSides[] = {"left", "bottom", "right", "top"};

bool oneOf(const QString &s, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (s == QLatin1String(n)) return true;
    return false;
}

// A list read by position: a value it does not hold leaves it as it is.
void selectValue(QComboBox *box, const QStringList &values, const Value &v)
{
    const int i = v.isText() ? values.indexOf(v.toString()) : -1;
    if (i >= 0) box->setCurrentIndex(i);
}

QString valueOf(const QComboBox *box, const QStringList &values)
{
    const int i = box->currentIndex();
    return i >= 0 && i < values.size() ? values[i] : box->currentText();
}

void selectText(QComboBox *box, const Value &v)
{
    if (!v.isText()) return;
    const int i = box->findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) box->setCurrentIndex(i);
}

double numberOf(const Value &v, const QString &key)
{
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    return v.toDouble();
}

void setInt(QSpinBox *box, const Value &v, const QString &key)
{
    box->setValue(int(std::lround(std::clamp(numberOf(v, key), -1e9, 1e9))));
}

const List &pairOf(const Value &v, const QString &key)
{
    if (!v.isList()) throw TypeError(QStringLiteral("%1 must be a sequence").arg(pyQuote(key)));
    if (v.toList().size() < 2) throw IndexError(QStringLiteral("%1 holds fewer than two items").arg(pyQuote(key)));
    return v.toList();
}

const Record &recordOf(const Value &v, const QString &key)
{
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record").arg(pyQuote(key)));
    return v.toRecord();
}

void initFont(Fontlayout *f, const Record &r, const QString &suffix)
{
    const Value &family = r.at(QStringLiteral("fontname_") + suffix);
    const Value &style = r.at(QStringLiteral("fontstyle_") + suffix);
    const Value &weight = r.at(QStringLiteral("fontweight_") + suffix);
    const Value &size = r.at(QStringLiteral("fontsize_") + suffix);
    f->initFont(family, style, weight, size);
}

void putFont(Record &out, const QString &suffix, const Fontlayout *f)
{
    const Record &font = f->font();
    out.insert(QStringLiteral("fontname_") + suffix, font.at(QStringLiteral("family")));
    out.insert(QStringLiteral("fontstyle_") + suffix, font.at(QStringLiteral("style")));
    out.insert(QStringLiteral("fontweight_") + suffix, font.at(QStringLiteral("weight")));
    out.insert(QStringLiteral("fontsize_") + suffix, font.at(QStringLiteral("size")));
}

int gridStyleIndex(const Value &code)
{
    const int i = AxesmarginalEdit::linestyle().first.indexOf(code.asString());
    if (i < 0) throw ValueError(QStringLiteral("%1 is not in list").arg(code.repr()));
    return i;
}

template <class Row>
Row *placeRow(QWidget *owner, QFormLayout *form, int row)
{
    auto *w = new Row(owner);
    w->setFixedHeight(25);
    form->setWidget(row, QFormLayout::FieldRole, w);
    return w;
}

template <class Row>
Row *placeCell(QWidget *owner, QGridLayout *grid, int row, int col)
{
    auto *w = new Row(owner);
    w->setFixedHeight(25);
    grid->addWidget(w, row, col, 1, 1);
    return w;
}

} // namespace

QString AxesmarginalEdit::Axis::key(const char *pattern) const
{
    return QString::fromLatin1(pattern).replace(QLatin1Char('@'), letter);
}

std::pair<QStringList, QStringList> AxesmarginalEdit::linestyle()
{
    return {{"-", "--", "-.", ":", "None"}, {"Solid", "dashed", "Dash_dot", "Dotted", "None"}};
}

AxesmarginalEdit::AxesmarginalEdit(const Value &config) : QWidget(nullptr)
{
    setupUi(this);
    tabWidget->setTabPosition(QTabWidget::West);
    axesconfig = config;
    for (QComboBox *box : {gridls, mxgridls, mygridls})
        for (const QString &label : linestyle().second) box->addItem(tra(label));

    titlefont = placeRow<Fontlayout>(this, formLayout_3, 1);
    titlecolor = placeRow<ColorLayout>(this, formLayout_3, 2);
    axfc = placeRow<ColorLayout>(this, formLayout_3, 3);
    splinecolor = placeCell<ColorLayout>(this, gridLayout_2, 1, 1);
    lgfont = placeRow<Fontlayout>(this, formLayout_3, 13);
    lgcolor = placeRow<ColorLayout>(this, formLayout_3, 14);
    gridcolor = placeRow<ColorLayout>(this, formLayout_3, 19);
    buildAxis(x_, QStringLiteral("x"), QLatin1Char('x'), formLayout_5, gridLayout_8, 2, 3, 19, 20);
    xlfont = x_.lfont, xlcolor = x_.lcolor, xtcolor = x_.tcolor, xtlfont = x_.tlfont, xtlcolor = x_.tlcolor;
    buildAxis(y_, QStringLiteral("y"), QLatin1Char('y'), formLayout_4, gridLayout_7, 2, 3, 19, 20);
    ylfont = y_.lfont, ylcolor = y_.lcolor, ytcolor = y_.tcolor, ytlfont = y_.tlfont, ytlcolor = y_.tlcolor;
    x_.enablesLists = true;
    x_.labellocValues = {"left", "center", "right"};
    y_.labellocValues = {"top", "center", "bottom"};
    x_.tickposValues = {"bottom", "top"};
    y_.tickposValues = {"left", "right"};
    for (Axis *a : {&x_, &y_}) {
        a->minorlocator = findChild<QComboBox *>(a->key("@minorlocator"));
        a->mlNum = findChild<QSpinBox *>(a->key("@mlNum"));
        a->mlBase = findChild<QSpinBox *>(a->key("@mlBase"));
    }

    locator = QStringList{"AutoLocator", "MaxNLocator", "LinearLocator", "LogLocator", "SymmetricalLogLocator",
                          "NullLocator", "StrCategoryLocator"};
    formatter = QStringList{"NullFormatter", "StrMethodFormatter", "ScalarFormatter", "EngFormatter", "PercentFormatter",
                            "StrCategoryFormatter"};
    logformatter = QStringList{"LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent"};
    const QStringList firstSix = locator.mid(0, 6);
    xmajorlocator->addItems(locator);
    xminorlocator->addItems(locator);
    ymajorlocator->addItems(firstSix);
    yminorlocator->addItems(firstSix);
    xtformatter->addItems(formatter + logformatter);
    ytformatter->addItems(formatter + logformatter);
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
    for (const auto &[m, p, l, form, line, grid, ticks, shift] : margins) {
        m->fccolor = placeRow<ColorLayout>(this, form, 0);
        m->splinecolor = placeCell<ColorLayout>(this, line, 0, 3);
        m->gridcolor = placeCell<ColorLayout>(this, grid, 0, 3);
        buildAxis(m->axis, p + l, l, form, ticks, 7 + shift, 8 + shift, 22 + shift, 23 + shift);
        for (int i = 0; i < 4; ++i) {
            const QString side = QString::fromLatin1(kSides[i]);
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

void AxesmarginalEdit::buildAxis(Axis &a, const QString &prefix, QChar letter, QFormLayout *form, QGridLayout *tickGrid,
                                 int fontRow, int colorRow, int tlFontRow, int tlColorRow)
{
    a.letter = letter;
    auto w = [&](const char *name) -> QWidget * {
        QWidget *found = findChild<QWidget *>(prefix + QString::fromLatin1(name));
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

void AxesmarginalEdit::writesetting()
{
    if (!axesconfig.isList() || axesconfig.toList().size() != 3)
        throw TypeError(QStringLiteral("the marginal-axes settings must be a list of three records, not %1").arg(axesconfig.repr()));
    const List &parts = axesconfig.toList();
    const Record &main = recordOf(parts[0], QStringLiteral("axesconfig[0]"));
    const Record &histX = recordOf(parts[1], QStringLiteral("axesconfig[1]"));
    const Record &histY = recordOf(parts[2], QStringLiteral("axesconfig[2]"));
    writeaxsetting(main);
    writeaxhistXsetting(histX);
    writeaxhistYsetting(histY);
}

void AxesmarginalEdit::writeaxsetting(const Record &r)
{
    auto at = [&](const char *k) -> const Value & { return r.at(QString::fromLatin1(k)); };
    axfc->_initsetcolor(at("axfc"));
    spWidth->setValue(numberOf(at("bottomwidth"), QStringLiteral("bottomwidth")));
    splinecolor->_initsetcolor(at("bottomcolor"));
    legendshow->setChecked(at("lengedShow").truthy());
    const Value &loc = at("lengedloc");
    comboBox_legendloc->setCurrentIndex(loc.isInt() && loc.toInt() >= 0 && loc.toInt() <= 10 ? int(loc.toInt()) : 11);
    frameonShow->setChecked(at("lgframeon").truthy());
    initFont(lgfont, r, QStringLiteral("lg"));
    lgcolor->_initsetcolor(at("lgcolor"));
    setInt(lgncol, at("lgncol"), QStringLiteral("lgncol"));
    gridshow->setChecked(at("gridshow").truthy());
    gridlw->setValue(numberOf(at("gridlw"), QStringLiteral("gridlw")));
    gridls->setCurrentIndex(gridStyleIndex(at("gridls")));
    gridcolor->_initsetcolor(at("gridlc"));
    writeaxis(x_, r);
    writeaxis(y_, r);
}

void AxesmarginalEdit::writeaxhistXsetting(const Record &r) { writemargin(mx_, r); }

void AxesmarginalEdit::writeaxhistYsetting(const Record &r) { writemargin(my_, r); }

void AxesmarginalEdit::writemargin(Margin &m, const Record &r)
{
    auto at = [&](const QString &k) -> const Value & { return r.at(k); };
    m.fccolor->_initsetcolor(at(QStringLiteral("axfc")));
    for (int i = 0; i < 4; ++i) {
        const QString side = QString::fromLatin1(kSides[i]);
        m.vis[size_t(i)]->setChecked(at(side + QStringLiteral("Vis")).truthy());
        const List &loc = pairOf(at(side + QStringLiteral("loc")), side + QStringLiteral("loc"));
        selectValue(m.postype[size_t(i)], kPositions, loc[0]);
        m.possite[size_t(i)]->setValue(numberOf(loc[1], side + QStringLiteral("loc")));
    }
    m.spWidth->setValue(numberOf(at(QStringLiteral("leftwidth")), QStringLiteral("leftwidth")));
    m.splinecolor->_initsetcolor(at(QStringLiteral("leftcolor")));
    m.gridshow->setChecked(at(QStringLiteral("gridshow")).truthy());
    m.gridlw->setValue(numberOf(at(QStringLiteral("gridlw")), QStringLiteral("gridlw")));
    m.gridls->setCurrentIndex(gridStyleIndex(at(QStringLiteral("gridls"))));
    m.gridcolor->_initsetcolor(at(QStringLiteral("gridlc")));
    writeaxis(m.axis, r);
}

void AxesmarginalEdit::writeaxis(Axis &a, const Record &r)
{
    auto at = [&](const char *pattern) -> const Value & { return r.at(a.key(pattern)); };
    a.labeledit->setText(at("@label").asString());
    a.lpad->setValue(numberOf(at("pad_@l"), a.key("pad_@l")));
    initFont(a.lfont, r, a.key("@l"));
    a.lcolor->_initsetcolor(at("fontcolor_@l"));
    const List &lim = pairOf(at("@lim"), a.key("@lim"));
    a.limmin->setValue(numberOf(lim[0], a.key("@lim")));
    a.limmax->setValue(numberOf(lim[1], a.key("@lim")));
    selectValue(a.tickpos, a.tickposValues, at("@axisPos"));
    selectValue(a.tickstyle, kDirections, at("direction_major@t"));
    a.ticklength->setValue(numberOf(at("length_major@t"), a.key("length_major@t")));
    a.tickwidth->setValue(numberOf(at("width_major@t"), a.key("width_major@t")));
    a.tcolor->_initsetcolor(at("color_major@t"));
    a.tickspad->setValue(numberOf(at("pad_major@t"), a.key("pad_major@t")));

    // The major locator: the fields follow the record's name, whatever the list shows.
    const QString major = at("@locator").asString();
    selectText(a.majorlocator, at("@locator"));
    if (a.enablesLists) a.majorlocator->setEnabled(true);
    auto lct = [&]() -> const Record & { return recordOf(at("@lctvalue"), a.key("@lctvalue")); };
    if (major == QLatin1String("StrCategoryLocator")) {
        a.majorlocator->setEnabled(false);
        a.locatorNum->setEnabled(false);
        a.locatorBase->setEnabled(false);
    } else if (oneOf(major, {"AutoLocator", "NullLocator"})) {
        a.locatorNum->setEnabled(false);
        a.locatorBase->setEnabled(false);
    } else if (oneOf(major, {"MaxNLocator", "LinearLocator"})) {
        a.locatorNum->setEnabled(true);
        setInt(a.locatorNum, lct().at(major == QLatin1String("MaxNLocator") ? QStringLiteral("nbins") : QStringLiteral("numticks")),
               a.key("@lctvalue"));
        a.locatorBase->setEnabled(false);
    } else if (oneOf(major, {"LogLocator", "SymmetricalLogLocator"})) {
        if (a.minorlocator) {
            selectText(a.minorlocator, at("@locator"));
            a.minorlocator->setEnabled(false);
        }
        a.locatorNum->setEnabled(true);
        setInt(a.locatorNum, lct().at(QStringLiteral("numticks")), a.key("@lctvalue"));
        a.locatorBase->setEnabled(true);
        setInt(a.locatorBase, lct().at(QStringLiteral("base")), a.key("@lctvalue"));
    }

    // The minor locator, on the main axes only.
    if (a.minorlocator) {
        const QString minor = at("@mlocator").asString();
        selectText(a.minorlocator, at("@mlocator"));
        if (a.enablesLists && !oneOf(major, {"LogLocator", "SymmetricalLogLocator"})) a.minorlocator->setEnabled(true);
        auto mlct = [&]() -> const Record & { return recordOf(at("@mlctvalue"), a.key("@mlctvalue")); };
        if (minor == QLatin1String("StrCategoryLocator")) {
            a.minorlocator->setEnabled(false);
            a.mlNum->setEnabled(false);
            a.mlBase->setEnabled(false);
        } else if (oneOf(minor, {"AutoLocator", "NullLocator", "LogLocator", "SymmetricalLogLocator"})) {
            a.mlNum->setEnabled(false);
            a.mlBase->setEnabled(false);
        } else if (oneOf(minor, {"MaxNLocator", "LinearLocator"})) {
            a.mlNum->setEnabled(true);
            setInt(a.mlNum, mlct().at(minor == QLatin1String("MaxNLocator") ? QStringLiteral("nbins") : QStringLiteral("numticks")),
                   a.key("@mlctvalue"));
            a.mlBase->setEnabled(false);
        }
    }

    // The formatter.
    const QString fmt = at("@fmt").asString();
    selectText(a.tformatter, at("@fmt"));
    if (a.enablesLists) a.tformatter->setEnabled(true);
    auto fmtv = [&]() -> const Record & { return recordOf(at("@fmtvalue"), a.key("@fmtvalue")); };
    const bool category = fmt == QLatin1String("StrCategoryFormatter");
    if (category || oneOf(fmt, {"NullFormatter", "ScalarFormatter"})) {
        if (category) a.tformatter->setEnabled(false);
        a.tlfmt->setEnabled(false);
        a.tlunit->setEnabled(false);
        a.tlvmax->setEnabled(false);
    } else if (oneOf(fmt, {"StrMethodFormatter", "EngFormatter", "PercentFormatter"})) {
        a.tlfmt->setEnabled(fmt == QLatin1String("StrMethodFormatter"));
        a.tlunit->setEnabled(fmt == QLatin1String("EngFormatter"));
        a.tlvmax->setEnabled(fmt == QLatin1String("PercentFormatter"));
        if (fmt == QLatin1String("StrMethodFormatter")) a.tlfmt->setText(fmtv().at(QStringLiteral("fmt")).asString());
        if (fmt == QLatin1String("EngFormatter")) a.tlunit->setText(fmtv().at(QStringLiteral("unit")).asString());
        if (fmt == QLatin1String("PercentFormatter")) setInt(a.tlvmax, fmtv().at(QStringLiteral("xmax")), a.key("@fmtvalue"));
    }

    initFont(a.tlfont, r, a.key("@tl"));
    a.tlcolor->_initsetcolor(at("color_@tl"));
    setInt(a.tldeg, at("@tl_deg"), a.key("@tl_deg"));
}

// ---- reading ---------------------------------------------------------------------

List AxesmarginalEdit::readsetting() const { return List{readaxsetting(), readaxXsetting(), readaxYsetting()}; }

Record AxesmarginalEdit::readaxsetting() const
{
    Record out;
    out.insert(QStringLiteral("axfc"), axfc->lineedit->text());
    for (const char *side : {"bottom", "top", "left", "right"}) {
        out.insert(QString::fromLatin1(side) + QStringLiteral("width"), spWidth->value());
        out.insert(QString::fromLatin1(side) + QStringLiteral("color"), splinecolor->lineedit->text());
    }
    out.insert(QStringLiteral("lengedShow"), legendshow->isChecked());
    const int loc = comboBox_legendloc->currentIndex();
    if (loc == 11) {
        // A place of its own stays as it was loaded.
        if (!axesconfig.isList() || axesconfig.toList().empty())
            throw KeyError(QStringLiteral("'lengedloc' (no settings hold a place of their own)"));
        out.insert(QStringLiteral("lengedloc"), recordOf(axesconfig.toList()[0], QStringLiteral("axesconfig[0]")).at(QStringLiteral("lengedloc")));
    } else {
        out.insert(QStringLiteral("lengedloc"), loc);
    }
    out.insert(QStringLiteral("lgframeon"), frameonShow->isChecked());
    putFont(out, QStringLiteral("lg"), lgfont);
    out.insert(QStringLiteral("lgcolor"), lgcolor->lineedit->text());
    out.insert(QStringLiteral("lgncol"), lgncol->value());
    out.insert(QStringLiteral("gridshow"), gridshow->isChecked());
    out.insert(QStringLiteral("gridlw"), gridlw->value());
    out.insert(QStringLiteral("gridls"), linestyle().first.value(gridls->currentIndex(), linestyle().first.front()));
    out.insert(QStringLiteral("gridlc"), gridcolor->lineedit->text());
    out.update(readaxis(x_));
    out.update(readaxis(y_));
    return out;
}

Record AxesmarginalEdit::readaxXsetting() const { return readmargin(mx_); }

Record AxesmarginalEdit::readaxYsetting() const { return readmargin(my_); }

Record AxesmarginalEdit::readmargin(const Margin &m) const
{
    Record out;
    out.insert(QStringLiteral("axfc"), m.fccolor->lineedit->text());
    const int order[] = {1, 3, 0, 2};   // bottom, top, left, right
    for (int i : order) {
        const QString side = QString::fromLatin1(kSides[i]);
        out.insert(side + QStringLiteral("width"), m.spWidth->value());
        out.insert(side + QStringLiteral("color"), m.splinecolor->lineedit->text());
        out.insert(side + QStringLiteral("Vis"), m.vis[size_t(i)]->isChecked());
        out.insert(side + QStringLiteral("loc"),
                   List{valueOf(m.postype[size_t(i)], kPositions), m.possite[size_t(i)]->value()});
    }
    out.insert(QStringLiteral("gridshow"), m.gridshow->isChecked());
    out.insert(QStringLiteral("gridlw"), m.gridlw->value());
    out.insert(QStringLiteral("gridls"), linestyle().first.value(m.gridls->currentIndex(), linestyle().first.front()));
    out.insert(QStringLiteral("gridlc"), m.gridcolor->lineedit->text());
    out.update(readaxis(m.axis));
    return out;
}

Record AxesmarginalEdit::readaxis(const Axis &a) const
{
    const QString major = a.majorlocator->currentText();
    Record lct;
    if (oneOf(major, {"MaxNLocator"})) lct.insert(QStringLiteral("nbins"), a.locatorNum->value());
    if (oneOf(major, {"LinearLocator"})) lct.insert(QStringLiteral("numticks"), a.locatorNum->value());
    if (oneOf(major, {"LogLocator", "SymmetricalLogLocator"})) {
        lct.insert(QStringLiteral("numticks"), a.locatorNum->value());
        lct.insert(QStringLiteral("base"), a.locatorBase->value());
    }
    Record mlct;
    const QString minor = a.minorlocator ? a.minorlocator->currentText() : QString();
    if (minor == QLatin1String("MaxNLocator")) mlct.insert(QStringLiteral("nbins"), a.mlNum->value());
    if (minor == QLatin1String("LinearLocator")) mlct.insert(QStringLiteral("numticks"), a.mlNum->value());
    const QString fmt = a.tformatter->currentText();
    Record fmtv;
    if (fmt == QLatin1String("StrMethodFormatter")) fmtv.insert(QStringLiteral("fmt"), a.tlfmt->text());
    if (fmt == QLatin1String("EngFormatter")) fmtv.insert(QStringLiteral("unit"), a.tlunit->text());
    if (fmt == QLatin1String("PercentFormatter")) fmtv.insert(QStringLiteral("xmax"), a.tlvmax->value());
    if (logformatter.contains(fmt)) fmtv.insert(QStringLiteral("base"), a.locatorBase->value());

    Record out;
    auto put = [&](const char *pattern, Value v) { out.insert(a.key(pattern), std::move(v)); };
    put("@label", a.labeledit->text());
    put("@labelloc", valueOf(a.labelloc, a.labellocValues));
    put("pad_@l", a.lpad->value());
    putFont(out, a.key("@l"), a.lfont);
    put("fontcolor_@l", a.lcolor->lineedit->text());
    put("@lim", List{a.limmin->value(), a.limmax->value()});
    put("@axisPos", valueOf(a.tickpos, a.tickposValues));
    put("@locator", major);
    put("@lctvalue", lct);
    if (a.minorlocator) {
        put("@mlocator", minor);
        put("@mlctvalue", mlct);
    }
    put("@fmt", fmt);
    put("@fmtvalue", fmtv);
    putFont(out, a.key("@tl"), a.tlfont);
    const QString direction = valueOf(a.tickstyle, kDirections);
    const QString tickcolor = a.tcolor->lineedit->text();
    put("direction_major@t", direction);
    put("length_major@t", a.ticklength->value());
    put("width_major@t", a.tickwidth->value());
    put("color_major@t", tickcolor);
    put("pad_major@t", a.tickspad->value());
    put("direction_minor@t", direction);
    put("length_minor@t", a.ticklength->value() * 2 / 3.5);
    put("width_minor@t", a.tickwidth->value());
    put("color_minor@t", tickcolor);
    put("@tl_deg", a.tldeg->value());
    put("color_@tl", a.tlcolor->lineedit->text());
    return out;
}

bool AxesmarginalEdit::applytoall()
{
    List parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("AxesMarginalEditerForm", "Warning"),
                                    errorText(e), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    emit applyall(parm);
    return true;
}

// ---- tick controls -----------------------------------------------------------------

void AxesmarginalEdit::updatemajor(Axis &a)
{
    const QString t = a.majorlocator->currentText();
    a.tformatter->clear();
    a.minorlocator->clear();
    if (oneOf(t, {"LogLocator", "SymmetricalLogLocator"})) {
        a.tformatter->addItems(logformatter);
        a.tformatter->setCurrentText(QStringLiteral("LogFormatterSciNotation"));
        a.locatorNum->setEnabled(true);
        a.locatorBase->setEnabled(true);
        a.minorlocator->addItems(kLogMinor);
        a.minorlocator->setCurrentText(t);
        a.minorlocator->setEnabled(false);
    } else {
        a.tformatter->addItems(formatter + logformatter);
        a.tformatter->setCurrentText(QStringLiteral("ScalarFormatter"));
        a.minorlocator->addItems(kLinearMinor);
        a.minorlocator->setCurrentText(t);
        a.minorlocator->setEnabled(true);
    }
    if (oneOf(t, {"AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        a.locatorNum->setEnabled(false);
        a.locatorBase->setEnabled(false);
    } else if (oneOf(t, {"MaxNLocator", "LinearLocator"})) {
        a.locatorNum->setEnabled(true);
        a.locatorBase->setEnabled(false);
    }
}

void AxesmarginalEdit::updateminor(Axis &a)
{
    const QString t = a.minorlocator->currentText();
    if (oneOf(t, {"LogLocator", "SymmetricalLogLocator", "AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        a.mlNum->setEnabled(false);
        a.mlBase->setEnabled(false);
    } else if (oneOf(t, {"MaxNLocator", "LinearLocator"})) {
        a.mlNum->setEnabled(true);
        a.mlBase->setEnabled(false);
    }
}

void AxesmarginalEdit::updatefmt(Axis &a)
{
    const QString t = a.tformatter->currentText();
    if (oneOf(t, {"NullFormatter", "ScalarFormatter", "StrCategoryFormatter"}) || logformatter.contains(t)) {
        a.tlfmt->setEnabled(false);
        a.tlunit->setEnabled(false);
        a.tlvmax->setEnabled(false);
    } else if (oneOf(t, {"StrMethodFormatter", "EngFormatter", "PercentFormatter"})) {
        a.tlfmt->setEnabled(t == QLatin1String("StrMethodFormatter"));
        a.tlunit->setEnabled(t == QLatin1String("EngFormatter"));
        a.tlvmax->setEnabled(t == QLatin1String("PercentFormatter"));
    }
}

void AxesmarginalEdit::updatemarginmajor(Axis &a)
{
    const QString t = a.majorlocator->currentText();
    a.tformatter->clear();
    if (oneOf(t, {"LogLocator", "SymmetricalLogLocator"})) {
        a.tformatter->addItems(logformatter);
        a.tformatter->setCurrentText(QStringLiteral("LogFormatterSciNotation"));
        a.locatorNum->setEnabled(true);
        a.locatorBase->setEnabled(true);
    } else {
        a.tformatter->addItems(formatter + logformatter);
        a.tformatter->setCurrentText(QStringLiteral("ScalarFormatter"));
    }
    if (oneOf(t, {"AutoLocator", "NullLocator"})) {
        a.locatorNum->setEnabled(false);
        a.locatorBase->setEnabled(false);
    } else if (oneOf(t, {"MaxNLocator", "LinearLocator"})) {
        a.locatorNum->setEnabled(true);
        a.locatorBase->setEnabled(false);
    }
}

void AxesmarginalEdit::updatextmajor() { updatemajor(x_); }
void AxesmarginalEdit::updatextminor() { updateminor(x_); }
void AxesmarginalEdit::updatexfmt() { updatefmt(x_); }
void AxesmarginalEdit::updateytmajor() { updatemajor(y_); }
void AxesmarginalEdit::updateytminor() { updateminor(y_); }
void AxesmarginalEdit::updateyfmt() { updatefmt(y_); }
void AxesmarginalEdit::updateaxhistXtmajor() { updatemarginmajor(mx_.axis); }
void AxesmarginalEdit::updateaxhistXfmt() { updatefmt(mx_.axis); }
void AxesmarginalEdit::updateaxhistYmajor() { updatemarginmajor(my_.axis); }
void AxesmarginalEdit::updateaxhistYfmt() { updatefmt(my_.axis); }

} // namespace velmora::figureeditwidget
