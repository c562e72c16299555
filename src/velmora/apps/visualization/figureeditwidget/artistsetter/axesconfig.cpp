/*
 * Moves axes settings between a record and a form. The constructor adds the font and colour
 * editors, fills the lists and connects the signals; writesetting then loads the record held in
 * axesconfig into the widgets, and readsetting collects a new record from them. The x and y halves
 * share the same AxisTickControls code, each bound to its widgets by buildAxis. The form changes
 * no figure itself: applytoall emits the collected record through applyall for a receiver to act
 * on.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axesconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QCoreApplication>

namespace velmora::figureeditwidget::axesconfig {
namespace {

constexpr const char *kContext = "TwoAxisEditorForm";

// The text is known only at run time, so the tool that gathers texts for translation cannot find
// it here; kListTexts lists the literals for it.
QString tra(const QString &text) { return QCoreApplication::translate(kContext, text.toUtf8().constData()); }
// Nothing reads this array, hence maybe_unused. A new grid line style label needs an entry here to
// be offered for translation.
[[maybe_unused]] const char *const kListTexts[] = {
    QT_TRANSLATE_NOOP("TwoAxisEditorForm", "Solid"), QT_TRANSLATE_NOOP("TwoAxisEditorForm", "dashed"),
    QT_TRANSLATE_NOOP("TwoAxisEditorForm", "Dash_dot"), QT_TRANSLATE_NOOP("TwoAxisEditorForm", "Dotted"),
    QT_TRANSLATE_NOOP("TwoAxisEditorForm", "None"), QT_TRANSLATE_NOOP("TwoAxisEditorForm", "Warning")};

// The values behind the form's lists, by position.
const QStringList kAspects{"on", "off", "equal", "scaled", "tight", "auto", "image", "square", "customed"};

} // namespace

std::pair<QStringList, QStringList> AxesEdit::linestyle() { return gridLineStyles(); }

AxesEdit::AxesEdit(const Value &config) : QWidget(nullptr)
{
    setupUi(this);
    tabWidget->setTabPosition(QTabWidget::West);
    // Only kept here: the widgets show the form's own defaults until writesetting is called.
    axesconfig = config;
    for (const QString &label : linestyle().second) gridls->addItem(tra(label));

    // The numbers are rows in the form's layouts, so a row inserted in the form above one of them
    // has to be followed here.
    titlefont = placeRow<Fontlayout>(this, formLayout_3, 1);
    titlecolor = placeRow<ColorLayout>(this, formLayout_3, 2);
    axfc = placeRow<ColorLayout>(this, formLayout_3, 3);
    splinecolor = placeRow<ColorLayout>(this, formLayout_3, 8);
    lgfont = placeRow<Fontlayout>(this, formLayout_3, 14);
    lgcolor = placeRow<ColorLayout>(this, formLayout_3, 15);
    gridcolor = placeRow<ColorLayout>(this, formLayout_3, 20);
    buildAxis(x_, QLatin1Char('x'), formLayout_5, gridLayout_8);
    // Second names for the editors buildAxis has just made, not further widgets. Taken before that
    // call they would not point to them.
    xlfont = x_.lfont, xlcolor = x_.lcolor, xtcolor = x_.tcolor, xtlfont = x_.tlfont, xtlcolor = x_.tlcolor;
    buildAxis(y_, QLatin1Char('y'), formLayout_4, gridLayout_7);
    ylfont = y_.lfont, ylcolor = y_.lcolor, ytcolor = y_.tcolor, ytlfont = y_.tlfont, ytlcolor = y_.tlcolor;
    allfont = placeCell<Fontlayout>(this, gridLayout, 1, 0);
    // Apart from their widgets, the two axes differ only in these value lists; the locators and
    // formatters below are common to both.
    x_.labellocValues = {"left", "center", "right"};
    y_.labellocValues = {"top", "center", "bottom"};
    x_.tickposValues = {"bottom", "top"};
    y_.tickposValues = {"left", "right"};

    locator = QStringList{"AutoLocator", "MaxNLocator", "LinearLocator", "LogLocator", "SymmetricalLogLocator",
                          "NullLocator", "StrCategoryLocator", "FixedLocator"};
    formatter = QStringList{"NullFormatter", "StrMethodFormatter", "ScalarFormatter", "EngFormatter", "PercentFormatter",
                            "StrCategoryFormatter", "FuncFormatter"};
    logformatter = QStringList{"LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent"};
    for (AxisTickControls *a : {&x_, &y_}) {
        a->formatter = formatter;
        a->logformatter = logformatter;
        a->majorlocator->addItems(locator);
        a->minorlocator->addItems(locator);
        // The plain formatters come first and the logarithmic ones after them, so positions 0 to 6
        // are plain and 7, "LogFormatterSciNotation", is the first logarithmic one.
        a->tformatter->addItems(formatter + logformatter);
    }
    // Connected only after the lists are filled: the first item added to an empty combo box makes
    // it current and sends currentIndexChanged, which would run the updates on a half-built form.
    connect(xmajorlocator, &QComboBox::currentIndexChanged, this, [this] { updatextmajor(); });
    connect(xminorlocator, &QComboBox::currentIndexChanged, this, [this] { updatextminor(); });
    connect(xtformatter, &QComboBox::currentIndexChanged, this, [this] { updatexfmt(); });
    connect(ymajorlocator, &QComboBox::currentIndexChanged, this, [this] { updateytmajor(); });
    connect(yminorlocator, &QComboBox::currentIndexChanged, this, [this] { updateytminor(); });
    connect(ytformatter, &QComboBox::currentIndexChanged, this, [this] { updateyfmt(); });
    connect(applyaxset, &QPushButton::clicked, this, [this] { applytoall(); });
    connect(pbt_reverseX, &QPushButton::clicked, this, [this] { reverseXlim(); });
    connect(pbt_reverseY, &QPushButton::clicked, this, [this] { reverseYlim(); });
}

void AxesEdit::buildAxis(AxisTickControls &a, QChar letter, QFormLayout *form, QGridLayout *tickGrid)
{
    // Set before anything else, as the widget names looked up below are formed for this letter.
    a.letter = letter;
    // Both axes load alike: their lists are enabled again at each load, and a function
    // or category formatter disables every formatter field.
    a.enablesLists = true;
    a.enablesMinorAfterLog = true;
    a.passesOverLogValues = true;
    // These have to be spelled as in the locator and formatter lists of the constructor, which
    // hold the same names.
    a.fixedLocators = {QStringLiteral("StrCategoryLocator"), QStringLiteral("FixedLocator")};
    a.fixedFormatters = {QStringLiteral("StrCategoryFormatter"), QStringLiteral("FuncFormatter")};
    auto w = [&](const char *pattern) -> QWidget * {
        // Finds the widget by its object name, so setupUi must have run. The casts below trust the
        // form for the type: a widget renamed or replaced by another kind there needs its line
        // here changed too.
        QWidget *found = findChild<QWidget *>(a.key(pattern));
        Q_ASSERT(found);
        return found;
    };
    a.labeledit = static_cast<QLineEdit *>(w("@labeledit"));
    a.labelloc = static_cast<QComboBox *>(w("@labelloc"));
    a.lpad = static_cast<QDoubleSpinBox *>(w("@lpad"));
    a.limmin = static_cast<QDoubleSpinBox *>(w("@limmin"));
    a.limmax = static_cast<QDoubleSpinBox *>(w("@limmax"));
    a.tickpos = static_cast<QComboBox *>(w("@tickpos"));
    a.tickstyle = static_cast<QComboBox *>(w("@tickstyle"));
    a.ticklength = static_cast<QDoubleSpinBox *>(w("@ticklength"));
    a.tickwidth = static_cast<QDoubleSpinBox *>(w("@tickwidth"));
    a.tickspad = static_cast<QDoubleSpinBox *>(w("@tickspad"));
    a.majorlocator = static_cast<QComboBox *>(w("@majorlocator"));
    a.locatorNum = static_cast<QSpinBox *>(w("@locatorNum"));
    a.locatorBase = static_cast<QSpinBox *>(w("@locatorBase"));
    a.minorlocator = static_cast<QComboBox *>(w("@minorlocator"));
    a.mlNum = static_cast<QSpinBox *>(w("@mlNum"));
    a.mlBase = static_cast<QSpinBox *>(w("@mlBase"));
    a.tformatter = static_cast<QComboBox *>(w("@tformatter"));
    a.tlfmt = static_cast<QLineEdit *>(w("@tlfmt"));
    a.tlunit = static_cast<QLineEdit *>(w("@tlunit"));
    a.tlvmax = static_cast<QSpinBox *>(w("@tlvmax"));
    a.tldeg = static_cast<QSpinBox *>(w("@tldeg"));
    a.lfont = placeRow<Fontlayout>(this, form, 2);
    a.lcolor = placeRow<ColorLayout>(this, form, 3);
    a.tcolor = placeCell<ColorLayout>(this, tickGrid, 1, 1);
    a.tlfont = placeRow<Fontlayout>(this, form, 19);
    a.tlcolor = placeRow<ColorLayout>(this, form, 20);
}

SpineRows AxesEdit::spineRows() const
{
    // The position ties the lists together: left, bottom, right, top in each of the three, so
    // entry 1 is the bottom spine throughout.
    return {{checkBox_spleft, checkBox_spBottom, checkBox_spRight, checkBox_spTop},
            {leftpostype, bottompostype, rightpostype, toppostype},
            {leftpossite, bottompossite, rightpossite, toppossite},
            spWidth,
            splinecolor};
}

// Built afresh at each call from the form's pointers. Loading and reading both use it, so the two
// directions cover the same widgets.
LegendGridRows AxesEdit::legendGrid() const
{
    return {legendshow, comboBox_legendloc, frameonShow, lgfont, lgcolor, lgncol, {gridshow, gridlw, gridls, gridcolor}};
}

void AxesEdit::writesetting()
{
    // Checked before any widget is touched, so a value of the wrong kind leaves the form as it
    // was.
    if (!axesconfig.isRecord()) throw TypeError(QStringLiteral("the axes settings must be a record, not %1").arg(axesconfig.repr()));
    const Record &r = axesconfig.toRecord();
    auto at = [&](const QString &k) -> const Value & { return r.at(k); };
    auto number = [&](const QString &k) { return numberOf(at(k), k); };
    axtitleEdit->setText(at(QStringLiteral("title")).asString());
    initFont(titlefont, r, QStringLiteral("tl"));
    titlecolor->_initsetcolor(at(QStringLiteral("titleColor")));
    axfc->_initsetcolor(at(QStringLiteral("axfc")));
    // The list position stands for the value: "equal" is position 2 in kAspects. readsetting uses
    // the same list, so a translated label does not get into the record.
    selectValue(aspecttype, kAspects, at(QStringLiteral("aspecttype")));
    acpectvalue->setValue(number(QStringLiteral("aspectvalue")));
    spineRows().write(r);
    legendGrid().write(r);
    x_.write(r);
    y_.write(r);
}

// Leaves axesconfig as it was given; edits live in the widgets and in the record returned.
Record AxesEdit::readsetting() const
{
    Record out;
    out.insert(QStringLiteral("title"), axtitleEdit->text());
    out.insert(QStringLiteral("titleColor"), titlecolor->lineedit->text());
    putFont(out, QStringLiteral("tl"), titlefont);
    out.insert(QStringLiteral("axfc"), axfc->lineedit->text());
    out.insert(QStringLiteral("aspecttype"), valueOf(aspecttype, kAspects));
    out.insert(QStringLiteral("aspectvalue"), acpectvalue->value());
    spineRows().read(out);
    // Passes the loaded settings along when there are any and null otherwise, so reading does not
    // need a record in axesconfig as writesetting does.
    legendGrid().read(out, axesconfig.isRecord() ? &axesconfig.toRecord() : nullptr);
    out.update(x_.read());
    out.update(y_.read());
    return out;
}

bool AxesEdit::applytoall()
{
    Record parm;
    try {
        parm = readsetting();
    } catch (const std::exception &e) {
        // Called from the button: an error let through would end the program. Said,
        // and nothing is sent.
        warnUnreadable(this, kContext, e);
        return false;
    }
    // Outside the try, so the warning about unreadable fields covers the reading alone and not
    // what a receiver does with the record.
    emit applyall(parm);
    return true;
}

void AxesEdit::reverseXlim() { x_.reverseLimits(); }

void AxesEdit::reverseYlim() { y_.reverseLimits(); }

// These take no index; the lambdas in the constructor drop the one the signal carries.
void AxesEdit::updatextmajor() { x_.updatemajor(); }
void AxesEdit::updatextminor() { x_.updateminor(); }
void AxesEdit::updatexfmt() { x_.updatefmt(); }
void AxesEdit::updateytmajor() { y_.updatemajor(); }
void AxesEdit::updateytminor() { y_.updateminor(); }
void AxesEdit::updateyfmt() { y_.updatefmt(); }

} // namespace velmora::figureeditwidget::axesconfig
