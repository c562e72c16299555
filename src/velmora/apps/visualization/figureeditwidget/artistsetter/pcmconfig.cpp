/*
 * Loads the colour block of a record into form controls and builds a record from them again,
 * keeping the colour-bar locator, the formatters and their fields in step. The editor creates the
 * form first, hands its widgets to ColourMapControls and forwards loading and reading to it. A
 * changed locator refills the formatter box, and the change of that box enables the field its
 * formatter takes; write passes through the same signals and then sets the fields from the record
 * itself. The normalisation lives in normparm rather than in a box, and the exact colour limits
 * are kept beside the rounded ones shown, so read also depends on what write stored last.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/cm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace velmora::figureeditwidget {

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

// The colour bar's places and its label's places in the order of the form's lists,
// shown translated.
const QStringList &colorbarLocations()
{
    static const QStringList names{QStringLiteral("right"), QStringLiteral("top"), QStringLiteral("bottom"),
                                   QStringLiteral("left")};
    return names;
}
const QStringList &colorbarLabelLocations()
{
    static const QStringList names{QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")};
    return names;
}

// These two locators take a tick number and a base and go with the log formatters alone. The
// enabling, write and read all ask here, so a further log locator has to be added in this place.
bool isLogLocator(const QString &name)
{
    return name == QLatin1String("LogLocator") || name == QLatin1String("SymmetricalLogLocator");
}

// Item 0 and 1 of a stored pair (a list or an array); KeyError for a shorter one.
std::pair<double, double> pairOf(const Value &v)
{
    if (v.isArray()) {
        const NumArray &a = v.toArray();
        if (a.size() < 2) throw KeyError(QStringLiteral("'clim' needs two items"));
        return {a[0], a[1]};
    }
    const List &l = v.toList();
    if (l.size() < 2) throw KeyError(QStringLiteral("'clim' needs two items"));
    return {l[0].toDouble(), l[1].toDouble()};
}

} // namespace

QIcon stripOf(const QString &name, QSize size)
{
    const QString picture = QStringLiteral(":/cmap/{}.svg").replace(QStringLiteral("{}"), name);
    if (QFile::exists(picture)) return QIcon(picture);
    const plot::Colormap map = plot::get_cmap(name);
    QImage strip(size.width(), 1, QImage::Format_ARGB32);
    // Spreads the pixels over the map's range 0 to 1: at width 150, x = 0 gives 0 and x = 149
    // gives exactly 1. The width has to be at least 2, or this divides zero by zero.
    for (int x = 0; x < size.width(); ++x) strip.setPixelColor(x, 0, map(double(x) / (size.width() - 1)).toQColor());
    // One row is enough because the colour changes only along x; scaled() ignores the aspect ratio
    // by default and stretches the row to the full height.
    return QIcon(QPixmap::fromImage(strip.scaled(size)));
}

void showNamesBesideStrips(QComboBox *box)
{
    // Room for a name of eight letters beside the strip, whatever the page's width: on
    // a narrow page, with a theme's padding, the list showed "je" for "jet".
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
}

// "StrCategoryLocator" has to stay the last name: fillBoxes keeps it out of the box by dropping
// the last item, not by looking for it.
const QStringList &ColourMapControls::locator()
{
    static const QStringList names{QStringLiteral("AutoLocator"), QStringLiteral("MaxNLocator"),
                                   QStringLiteral("LinearLocator"), QStringLiteral("LogLocator"),
                                   QStringLiteral("SymmetricalLogLocator"), QStringLiteral("NullLocator"),
                                   QStringLiteral("StrCategoryLocator")};
    return names;
}

const QStringList &ColourMapControls::formatter()
{
    static const QStringList names{QStringLiteral("NullFormatter"),    QStringLiteral("StrMethodFormatter"),
                                   QStringLiteral("ScalarFormatter"),  QStringLiteral("EngFormatter"),
                                   QStringLiteral("PercentFormatter"), QStringLiteral("StrCategoryFormatter")};
    return names;
}

const QStringList &ColourMapControls::logformatter()
{
    static const QStringList names{QStringLiteral("LogFormatterSciNotation"), QStringLiteral("LogFormatterMathtext"),
                                   QStringLiteral("LogFormatterExponent")};
    return names;
}

// The controls are no QObject, so the editor is the context of the connections, which end when it
// is destroyed. The lambdas capture this, so the controls must not be destroyed while the editor
// lives on and its widgets can still send signals.
ColourMapControls::ColourMapControls(const ColourMapWidgets &w, QWidget *editor, bool fill)
    : ColourMapWidgets(w), editor_(editor)
{
    comboBox_cmap->setMaxVisibleItems(10);
    bartickcolor = new ColorLayout(editor);
    bartickcolor->setFixedHeight(25);
    tickGrid->addWidget(bartickcolor, 0, 1, 1, 1);
    ytcolor = new ColorLayout(editor);
    ytcolor->setFixedHeight(25);
    ytfont = new Fontlayout;
    ytfont->setFixedHeight(25);
    tickLabelGrid->addWidget(ytfont, 0, 1, 1, 1);
    tickLabelGrid->addWidget(ytcolor, 1, 1, 1, 1);
    ylcolor = new ColorLayout(editor);
    ylcolor->setFixedHeight(25);
    // Has no parent yet: it gets one when the editor puts it into a layout, as PCMEditor does in
    // its constructor.
    ylfont = new Fontlayout;
    ylfont->setFixedHeight(25);
    QObject::connect(norm_pbt, &QPushButton::clicked, editor, [this] { getnormparm(); });
    if (!fill) return;
    fillBoxes();
    connectBoxes();
}

void ColourMapControls::fillBoxes()
{
    // The colour maps by name, case aside (an equal name keeps the registry's order).
    QStringList names = plot::colormap_names();
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
    comboBox_cmap->addItems(names);
    comboBox_cmap->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px;}"));
    comboBox_cmap->setView(new QListView(comboBox_cmap));
    comboBox_cmap->setMinimumHeight(25);
    const QSize iconSize(150, 40);
    // Takes a name's index in the sorted list as its index in the box, which holds only if the box
    // was empty before addItems. Filling it twice would put the icons on the wrong entries.
    for (int i = 0; i < names.size(); ++i) comboBox_cmap->setItemIcon(i, stripOf(names[i], iconSize));
    comboBox_cmap->setIconSize(iconSize);
    showNamesBesideStrips(comboBox_cmap);
    // Offers six of the seven locators, all but the last.
    barlocator->addItems(locator().mid(0, locator().size() - 1));
    barformatter->addItems(formatter() + logformatter());
}

// Qt sends currentIndexChanged for changes made by code too, so the setCurrentText calls in write
// run these updates as well, but only when the index really changes. That is why write sets the
// fields again on its own.
void ColourMapControls::connectBoxes()
{
    QObject::connect(barlocator, &QComboBox::currentIndexChanged, editor_, [this] { updatebarlocator(); });
    QObject::connect(barformatter, &QComboBox::currentIndexChanged, editor_, [this] { updatebarformatter(); });
}

void showLocatorChoice(QComboBox *locator, QComboBox *formatter, QWidget *number, QWidget *base,
                       const QStringList &formatters, const QStringList &logformatters)
{
    const QString name = locator->currentText();
    // Clearing and refilling move the current index, so a connected formatter box runs its own
    // update in between. While the box is empty its text is empty, which is no known formatter,
    // and no field changes. The formatter chosen before is lost: the box ends at the default set
    // below.
    formatter->clear();
    if (isLogLocator(name)) {
        formatter->addItems(logformatters);
        formatter->setCurrentText(QStringLiteral("LogFormatterSciNotation"));
        number->setEnabled(true);
        base->setEnabled(true);
    } else {
        formatter->addItems(formatters + logformatters);
        formatter->setCurrentText(QStringLiteral("ScalarFormatter"));
    }
    // A log locator matches neither branch and keeps both fields enabled from above.
    if (name == QLatin1String("AutoLocator") || name == QLatin1String("NullLocator") ||
        name == QLatin1String("StrCategoryLocator")) {
        number->setEnabled(false);
        base->setEnabled(false);
    } else if (name == QLatin1String("MaxNLocator") || name == QLatin1String("LinearLocator")) {
        number->setEnabled(true);
        base->setEnabled(false);
    }
}

// The three formatters that take a field are tested before `known` because that list holds them
// too; what is left of it takes none. The empty text of a box being refilled is not in the list
// and so leaves the fields alone.
void showFormatterChoice(const QString &name, const QStringList &known, QWidget *fmt, QWidget *unit, QWidget *vmax)
{
    const auto fields = [&](bool f, bool u, bool v) {
        fmt->setEnabled(f);
        unit->setEnabled(u);
        vmax->setEnabled(v);
    };
    if (name == QLatin1String("StrMethodFormatter"))
        fields(true, false, false);
    else if (name == QLatin1String("EngFormatter"))
        fields(false, true, false);
    else if (name == QLatin1String("PercentFormatter"))
        fields(false, false, true);
    else if (known.contains(name))
        fields(false, false, false);
}

void ColourMapControls::updatebarlocator()
{
    showLocatorChoice(barlocator, barformatter, barlocatorNum, barlocatorBase, formatter(), logformatter());
}

void ColourMapControls::updatebarformatter()
{
    showFormatterChoice(barformatter->currentText(), formatter() + logformatter(), barfmt, barunit, barvmax);
}

void ColourMapControls::getnormparm()
{
    // Before any record is shown there is no normalisation to start the chooser from.
    if (!normparm.contains(QStringLiteral("normtype"))) return;
    // Over the editor: the theme's style sheet reaches the chooser through its parent
    // (without one it stood light over a dark figure window).
    if (const std::optional<Record> chosen = choosenorm(normparm, editor_)) {
        normparm = *chosen;
        logging::printLine(normparm.get().repr());
        normlineEdit->setText(normparm.at(QStringLiteral("normtype")).asString());
    }
}

void ColourMapControls::write(const Record &sp, const std::function<void()> &afterAlpha)
{
    // Kept as a lambda because its place in the load varies. The place matters when a key is
    // missing: the exception stops the load there, and the controls set before it keep their new
    // values.
    const auto norm = [&] {
        normparm.hold(sp.at(key("norm")));   // TypeError for a norm that is no record
        normlineEdit->setText(normparm.at(key("normtype")).asString());
    };
    legend->setText(sp.at(key("legend")).asString());
    const Record &cmap = sp.at(key("cmap")).toRecord();
    comboBox_cmap->setCurrentText(cmap.at(key("name")).asString());
    lut->setValue(int(cmap.at(key("lut")).toInt()));
    if (!afterAlpha) norm();
    const auto [lo, hi] = pairOf(sp.at(key("clim")));
    clim_min->setValue(lo);
    clim_max->setValue(hi);
    // Read back from the boxes instead of taken from lo and hi, because a spin box rounds to its
    // decimals and clamps to its range. A limit of 2.5e-7 shows as 0 with four decimals; as long
    // as the box still holds 0, read returns 2.5e-7.
    climShown_ = {clim_min->value(), clim_max->value()};
    climExact_ = {lo, hi};
    coloralpha->setValue(sp.at(key("alpha")).toDouble());
    if (afterAlpha) {
        afterAlpha();
        norm();
    }
    barticklength->setValue(sp.at(key("length_yt")).toDouble());
    bartickwidth->setValue(sp.at(key("width_yt")).toDouble());
    bartickcolor->_initsetcolor(sp.at(key("color_yt")));
    bartickspad->setValue(sp.at(key("pad_yt")).toDouble());

    // The locator first: its change refills the formatters the stored one is chosen from.
    const QString loc = sp.at(key("ylocator")).asString();
    barlocator->setCurrentText(loc);
    if (loc == QLatin1String("StrCategoryLocator")) barlocator->setEnabled(false);
    // The fields are set here as well because the box's signal does not run when the stored
    // locator was already shown or is not in the list.
    if (loc == QLatin1String("AutoLocator") || loc == QLatin1String("NullLocator") ||
        loc == QLatin1String("StrCategoryLocator")) {
        barlocatorNum->setEnabled(false);
        barlocatorBase->setEnabled(false);
    } else if (loc == QLatin1String("MaxNLocator") || loc == QLatin1String("LinearLocator")) {
        const Record &lv = sp.at(key("ylctvalue")).toRecord();
        barlocatorNum->setEnabled(true);
        // One box serves both locators, but the number is stored as "nbins" for MaxNLocator and as
        // "numticks" for LinearLocator; read uses the same two keys.
        barlocatorNum->setValue(int(lv.at(loc == QLatin1String("MaxNLocator") ? key("nbins") : key("numticks")).toInt()));
        barlocatorBase->setEnabled(false);
    } else if (isLogLocator(loc)) {
        const Record &lv = sp.at(key("ylctvalue")).toRecord();
        barlocatorNum->setEnabled(true);
        barlocatorNum->setValue(int(lv.at(key("numticks")).toInt()));
        barlocatorBase->setEnabled(true);
        barlocatorBase->setValue(int(lv.at(key("base")).toInt()));
    }
    // Has to run before the stored formatter is chosen, since the refill sets the formatter back
    // to its default.
    if (refreshAfterLocator) updatebarlocator();

    const QString fmt = sp.at(key("yfmt")).asString();
    // Picks from the list that suits the locator. After a change to LogLocator the box holds the
    // three log formatters only, so a stored "ScalarFormatter" finds no item and
    // "LogFormatterSciNotation" stays.
    barformatter->setCurrentText(fmt);
    if (fmt == QLatin1String("StrCategoryFormatter")) barformatter->setEnabled(false);
    const auto fields = [this](bool f, bool u, bool v) {
        barfmt->setEnabled(f);
        barunit->setEnabled(u);
        barvmax->setEnabled(v);
    };
    // The log formatters match no branch, as they have no field of their own to fill;
    // updatebarformatter disables the three fields when the box changes to one of them.
    if (fmt == QLatin1String("NullFormatter") || fmt == QLatin1String("ScalarFormatter") ||
        fmt == QLatin1String("StrCategoryFormatter")) {
        fields(false, false, false);
    } else if (fmt == QLatin1String("StrMethodFormatter")) {
        fields(true, false, false);
        barfmt->setText(sp.at(key("yfmtvalue")).toRecord().at(key("fmt")).asString());
    } else if (fmt == QLatin1String("EngFormatter")) {
        fields(false, true, false);
        barunit->setText(sp.at(key("yfmtvalue")).toRecord().at(key("unit")).asString());
    } else if (fmt == QLatin1String("PercentFormatter")) {
        fields(false, false, true);
        // The box takes whole numbers, so the fraction is cut first: 12.7 is passed on as 12.
        barvmax->setValue(int(sp.at(key("yfmtvalue")).toRecord().at(key("xmax")).toDouble()));
    }

    ytcolor->_initsetcolor(sp.at(key("color_ytl")));
    ytfont->initFont(sp.at(key("fontname_ytl")), sp.at(key("fontstyle_ytl")), sp.at(key("fontweight_ytl")),
                     sp.at(key("fontsize_ytl")));
    barvis->setChecked(sp.at(key("barvis")).truthy());
    // Chosen by position, because the box shows translated texts: "left" is item 3 whatever the
    // language. A place outside the list leaves the box unchanged.
    selectNamed(barpos, colorbarLocations(), sp.at(key("location")).asString());
    barspacing->setValue(sp.at(key("pad")).toDouble());
    barfraction->setValue(sp.at(key("fraction")).toDouble());
    baraspect->setValue(sp.at(key("aspect")).toDouble());
    baryl->setText(sp.at(key("ylabel")).asString());
    ylfont->initFont(sp.at(key("fontname_yl")), sp.at(key("fontstyle_yl")), sp.at(key("fontweight_yl")),
                     sp.at(key("fontsize_yl")));
    ylcolor->_initsetcolor(sp.at(key("fontcolor_yl")));
    selectNamed(barlabelpos, colorbarLabelLocations(), sp.at(key("blloc")).asString());
    barlabelpad->setValue(sp.at(key("pad_yl")).toDouble());
}

Record ColourMapControls::read() const
{
    const QString loc = barlocator->currentText();
    // Gets only the keys the shown locator takes, the same ones write looks up; AutoLocator and
    // NullLocator leave it empty.
    Record lv;
    if (loc == QLatin1String("MaxNLocator"))
        lv.insert(key("nbins"), barlocatorNum->value());
    else if (loc == QLatin1String("LinearLocator"))
        lv.insert(key("numticks"), barlocatorNum->value());
    else if (isLogLocator(loc)) {
        lv.insert(key("numticks"), barlocatorNum->value());
        lv.insert(key("base"), barlocatorBase->value());
    }
    const QString fmt = barformatter->currentText();
    // Follows the shown formatter in the same way. A log formatter has no field of its own and
    // takes its base from the locator's base box, even while that box is disabled.
    Record fv;
    if (fmt == QLatin1String("StrMethodFormatter"))
        fv.insert(key("fmt"), barfmt->text());
    else if (fmt == QLatin1String("EngFormatter"))
        fv.insert(key("unit"), barunit->text());
    else if (fmt == QLatin1String("PercentFormatter"))
        fv.insert(key("xmax"), barvmax->value());
    else if (logformatter().contains(fmt))
        fv.insert(key("base"), barlocatorBase->value());
    // The font controls name their parts family, style, weight and size; below they go out under
    // the record's own keys, ending in _ytl for the tick labels and in _yl for the bar's label.
    const Record &tl = ytfont->font();
    const Record &yl = ylfont->font();
    // The limits can be compared with == because climShown_ was read from the same boxes, so an
    // untouched box matches exactly. Typing the shown number again counts as untouched too.
    // Colours go out as the text of their line edits, whatever kind of value write was given.
    return Record{{key("legend"), legend->text()},
                  {key("cmap"), Record{{key("name"), comboBox_cmap->currentText()}, {key("lut"), lut->value()}}},
                  // Limits of currents in amperes showed as 0.0000 and came back so, and
                  // limits of many decimals rounded: a box left as shown keeps the exact one.
                  {key("clim"), Value::tuple({clim_min->value() == climShown_.first ? climExact_.first : clim_min->value(),
                                              clim_max->value() == climShown_.second ? climExact_.second : clim_max->value()})},
                  {key("alpha"), coloralpha->value()},
                  {key("ylocator"), loc},
                  {key("ylctvalue"), lv},
                  {key("color_yt"), bartickcolor->lineedit->text()},
                  {key("length_yt"), barticklength->value()},
                  {key("width_yt"), bartickwidth->value()},
                  {key("pad_yt"), bartickspad->value()},
                  {key("yfmt"), fmt},
                  {key("yfmtvalue"), fv},
                  {key("fontname_ytl"), tl.value(key("family"))},
                  {key("fontstyle_ytl"), tl.value(key("style"))},
                  {key("fontweight_ytl"), tl.value(key("weight"))},
                  {key("fontsize_ytl"), tl.value(key("size"))},
                  {key("color_ytl"), ytcolor->lineedit->text()},
                  {key("barvis"), barvis->isChecked()},
                  {key("location"), namedValue(barpos, colorbarLocations())},
                  {key("pad"), barspacing->value()},
                  {key("fraction"), barfraction->value()},
                  {key("aspect"), baraspect->value()},
                  {key("ylabel"), baryl->text()},
                  {key("blloc"), namedValue(barlabelpos, colorbarLabelLocations())},
                  {key("fontname_yl"), yl.value(key("family"))},
                  {key("fontstyle_yl"), yl.value(key("style"))},
                  {key("fontweight_yl"), yl.value(key("weight"))},
                  {key("fontsize_yl"), yl.value(key("size"))},
                  {key("fontcolor_yl"), ylcolor->lineedit->text()},
                  {key("pad_yl"), barlabelpad->value()},
                  {key("norm"), normparm.object()}};
}

// The form's widgets have to exist before their pointers are collected for the colour block, so
// setupUi comes first. The record is only stored here; the controls take its values when
// writesetting runs.
PCMEditor::PCMEditor(const Record &pcmconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = pcmconfig;
    colourmap = std::make_unique<ColourMapControls>(ColourMapWidgets::of(*this, pcmlabeledit, gridLayout_33, gridLayout_8), this);
    formLayout->setWidget(14, QFormLayout::FieldRole, colourmap->ylfont);
    formLayout->setWidget(15, QFormLayout::FieldRole, colourmap->ylcolor);
}

// Without an afterAlpha step the norm is loaded right after the colour map, before the limits.
void PCMEditor::writesetting() { colourmap->write(settingparm_); }

// Built from the controls and normparm alone, so a key of the stored record outside the colour
// block does not come back.
Record PCMEditor::readsetting() const { return colourmap->read(); }

void PCMEditor::retranslate()
{
    // Setting the form's texts again does not disturb the bar and label places, as read takes
    // those by position.
    retranslateForm(this, [this] { Ui_pcmedit::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
