#include "velmora/apps/visualization/figureeditwidget/artistsetter/hist2dconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/cm.h"

#include <QIcon>
#include <QListView>

#include <algorithm>

VELMORA_LOGGER("velmora.apps.visualization.figureeditwidget.artistsetter.hist2dconfig")

namespace velmora::figureeditwidget {

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

// The stored values of the two placement lists, by item (the items show them translated).
const QStringList &barpositions()
{
    static const QStringList v{"right", "top", "bottom", "left"};
    return v;
}

const QStringList &labelpositions()
{
    static const QStringList v{"top", "center", "bottom"};
    return v;
}

void tagItems(QComboBox *box, const QStringList &values)
{
    for (int i = 0; i < box->count() && i < values.size(); ++i) box->setItemData(i, values[i]);
}

void selectValue(QComboBox *box, const Value &value)
{
    const int i = box->findData(value.toString());
    if (i >= 0) box->setCurrentIndex(i);
}

void selectText(QComboBox *box, const Value &text)
{
    const int i = box->findText(text.toString());
    if (i >= 0) box->setCurrentIndex(i);
}

void initFont(Fontlayout *font, const Record &p, const char *suffix)
{
    const QString s = QString::fromLatin1(suffix);
    font->initFont(p.at(QStringLiteral("fontname") + s), p.at(QStringLiteral("fontstyle") + s), p.at(QStringLiteral("fontweight") + s), p.at(QStringLiteral("fontsize") + s));
}

void readFont(Record &out, const Fontlayout *font, const char *suffix)
{
    const QString s = QString::fromLatin1(suffix);
    const Record &f = font->font();
    out.insert(QStringLiteral("fontname") + s, f.value(key("family")));
    out.insert(QStringLiteral("fontstyle") + s, f.value(key("style")));
    out.insert(QStringLiteral("fontweight") + s, f.value(key("weight")));
    out.insert(QStringLiteral("fontsize") + s, f.value(key("size")));
}

bool oneOf(const QString &text, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return text == QLatin1String(n); });
}

} // namespace

QStringList HistColorbarEditor::cmapnames()
{
    QStringList names = plot::colormap_names();
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return cmapsortkey(a) < cmapsortkey(b); });
    return names;
}

const Value &HistColorbarEditor::item(const Value &list, size_t i)
{
    const List &l = list.toList();
    if (i >= l.size()) throw IndexError(QStringLiteral("list index out of range"));
    return l[i];
}

HistColorbarEditor::HistColorbarEditor(const Record &config, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    tagItems(barpos, barpositions());
    tagItems(barlabelpos, labelpositions());
    comboBox_cmap->setMaxVisibleItems(10);
    settingparm_ = config;
    bartickcolor = new ColorLayout(this);
    bartickcolor->setFixedHeight(25);
    gridLayout_33->addWidget(bartickcolor, 0, 1, 1, 1);
    ytcolor = new ColorLayout(this);
    ytcolor->setFixedHeight(25);
    ytfont = new Fontlayout;
    ytfont->setFixedHeight(25);
    gridLayout_8->addWidget(ytfont, 0, 1, 1, 1);
    gridLayout_8->addWidget(ytcolor, 1, 1, 1, 1);
    ylcolor = new ColorLayout(this);
    ylcolor->setFixedHeight(25);
    ylfont = new Fontlayout;
    ylfont->setFixedHeight(25);
    formLayout->setWidget(17, QFormLayout::FieldRole, ylfont);
    formLayout->setWidget(18, QFormLayout::FieldRole, ylcolor);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
    connect(norm_pbt, &QPushButton::clicked, this, [this] {
        try {
            getnormparm();
        } catch (const Error &e) {
            qCWarning(logger) << "No normalisation to choose from:" << e.what();
        }
    });
    _initcontrol();
    connect(barlocator, &QComboBox::currentIndexChanged, this, &HistColorbarEditor::updatebarlocator);
    connect(barformatter, &QComboBox::currentIndexChanged, this, &HistColorbarEditor::updatebarformatter);
}

void HistColorbarEditor::_initcontrol()
{
    const QStringList cmaps = cmapnames();
    comboBox_cmap->addItems(cmaps);
    comboBox_cmap->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px;}"));
    comboBox_cmap->setView(new QListView(comboBox_cmap));
    comboBox_cmap->setMinimumHeight(25);
    // Each map's picture: the resources' own, else the map drawn as a strip, as the
    // colour-mesh and density-scatter lists show it. Without resource images every
    // entry of these two lists showed a name only.
    const QSize iconSize(150, 40);
    for (int i = 0; i < cmaps.size(); ++i) comboBox_cmap->setItemIcon(i, stripOf(cmaps[i], iconSize));
    comboBox_cmap->setIconSize(iconSize);
    showNamesBesideStrips(comboBox_cmap);
    locator = {"AutoLocator", "MaxNLocator", "LinearLocator", "LogLocator", "SymmetricalLogLocator", "NullLocator", "StrCategoryLocator"};
    formatter = {"NullFormatter", "StrMethodFormatter", "ScalarFormatter", "EngFormatter", "PercentFormatter", "StrCategoryFormatter"};
    logformatter = {"LogFormatterSciNotation", "LogFormatterMathtext", "LogFormatterExponent"};
    barlocator->addItems(locator.mid(0, locator.size() - 1));
    barformatter->addItems(formatter + logformatter);
}

void HistColorbarEditor::getnormparm()
{
    // Before the first writesetting there is no normalisation: KeyError, nothing changed.
    (void)normparm.at(key("normtype"));
    // A record the chooser cannot show (limits left to the data, as a figure file may
    // hold them) is said in a message and kept; its KeyError went to the log only and
    // the click showed the user nothing.
    if (const std::optional<Record> got = choosenorm(normparm)) {
        normparm = *got;
        logging::printLine(Value(normparm).repr());
        normlineEdit->setText(normparm.at(key("normtype")).asString());
    }
}

void HistColorbarEditor::updatebarlocator()
{
    showLocatorChoice(barlocator, barformatter, barlocatorNum, barlocatorBase, formatter, logformatter);
}

void HistColorbarEditor::updatebarformatter()
{
    showFormatterChoice(barformatter->currentText(), formatter + logformatter, barfmt, barunit, barvmax);
}

void HistColorbarEditor::writehead()
{
    const Record &p = settingparm_;
    hist2dlabeledit->setText(p.at(key("legend")).asString());
    const Record &cmap = p.at(key("cmap")).toRecord();
    selectText(comboBox_cmap, cmap.at(key("name")));
    lut->setValue(int(cmap.at(key("lut")).toInt()));
    normparm.hold(p.at(key("norm")));   // TypeError for a norm that is no record
    normlineEdit->setText(normparm.at(key("normtype")).asString());
    const Value &clim = p.at(key("clim"));
    showExact(clim_min, item(clim, 0).toDouble());
    showExact(clim_max, item(clim, 1).toDouble());
    coloralpha->setValue(p.at(key("alpha")).toDouble());
}

void HistColorbarEditor::writetail()
{
    const Record &p = settingparm_;
    checkBox_density->setChecked(p.at(key("density")).toBool());
    barticklength->setValue(p.at(key("length_yt")).toDouble());
    bartickwidth->setValue(p.at(key("width_yt")).toDouble());
    bartickcolor->_initsetcolor(p.at(key("color_yt")));
    bartickspad->setValue(p.at(key("pad_yt")).toDouble());
    writelocator();
    writeformatter();
    ytcolor->_initsetcolor(p.at(key("color_ytl")));
    initFont(ytfont, p, "_ytl");
    barvis->setChecked(p.at(key("barvis")).toBool());
    selectValue(barpos, p.at(key("location")));
    barspacing->setValue(p.at(key("pad")).toDouble());
    barfraction->setValue(p.at(key("fraction")).toDouble());
    baraspect->setValue(p.at(key("aspect")).toDouble());
    baryl->setText(p.at(key("ylabel")).asString());
    initFont(ylfont, p, "_yl");
    ylcolor->_initsetcolor(p.at(key("fontcolor_yl")));
    selectValue(barlabelpos, p.at(key("blloc")));
    barlabelpad->setValue(p.at(key("pad_yl")).toDouble());
}

void HistColorbarEditor::writelocator()
{
    const QString kind = settingparm_.at(key("ylocator")).toString();
    selectText(barlocator, kind);
    if (kind == QLatin1String("StrCategoryLocator")) barlocator->setEnabled(false);
    const auto value = [this](const char *k) { return int(settingparm_.at(key("ylctvalue")).toRecord().at(key(k)).toInt()); };
    if (oneOf(kind, {"AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        barlocatorNum->setEnabled(false);
        barlocatorBase->setEnabled(false);
    } else if (oneOf(kind, {"MaxNLocator", "LinearLocator"})) {
        barlocatorNum->setEnabled(true);
        barlocatorNum->setValue(value(kind == QLatin1String("MaxNLocator") ? "nbins" : "numticks"));
        barlocatorBase->setEnabled(false);
    } else if (oneOf(kind, {"LogLocator", "SymmetricalLogLocator"})) {
        barlocatorNum->setEnabled(true);
        barlocatorNum->setValue(value("numticks"));
        barlocatorBase->setEnabled(true);
        barlocatorBase->setValue(value("base"));
    }
}

void HistColorbarEditor::writeformatter()
{
    const QString kind = settingparm_.at(key("yfmt")).toString();
    selectText(barformatter, kind);
    if (kind == QLatin1String("StrCategoryFormatter")) barformatter->setEnabled(false);
    const auto value = [this](const char *k) -> const Value & { return settingparm_.at(key("yfmtvalue")).toRecord().at(key(k)); };
    if (oneOf(kind, {"NullFormatter", "ScalarFormatter", "StrCategoryFormatter"})) {
        barfmt->setEnabled(false);
        barunit->setEnabled(false);
        barvmax->setEnabled(false);
    } else if (kind == QLatin1String("StrMethodFormatter")) {
        barfmt->setEnabled(true);
        barunit->setEnabled(false);
        barvmax->setEnabled(false);
        barfmt->setText(value("fmt").asString());
    } else if (kind == QLatin1String("EngFormatter")) {
        barfmt->setEnabled(false);
        barunit->setEnabled(true);
        barvmax->setEnabled(false);
        barunit->setText(value("unit").asString());
    } else if (kind == QLatin1String("PercentFormatter")) {
        barfmt->setEnabled(false);
        barunit->setEnabled(false);
        barvmax->setEnabled(true);
        barvmax->setValue(int(value("xmax").toInt()));
    }
}

Record HistColorbarEditor::locatorvalue() const
{
    const QString kind = barlocator->currentText();
    if (oneOf(kind, {"AutoLocator", "NullLocator", "StrCategoryLocator"})) return Record();
    if (kind == QLatin1String("MaxNLocator")) return Record{{key("nbins"), barlocatorNum->value()}};
    if (kind == QLatin1String("LinearLocator")) return Record{{key("numticks"), barlocatorNum->value()}};
    if (oneOf(kind, {"LogLocator", "SymmetricalLogLocator"}))
        return Record{{key("numticks"), barlocatorNum->value()}, {key("base"), barlocatorBase->value()}};
    throw ValueError(QStringLiteral("No tick locator \"%1\"").arg(kind));
}

Record HistColorbarEditor::formattervalue() const
{
    const QString kind = barformatter->currentText();
    if (oneOf(kind, {"NullFormatter", "ScalarFormatter", "StrCategoryFormatter"})) return Record();
    if (kind == QLatin1String("StrMethodFormatter")) return Record{{key("fmt"), barfmt->text()}};
    if (kind == QLatin1String("EngFormatter")) return Record{{key("unit"), barunit->text()}};
    if (kind == QLatin1String("PercentFormatter")) return Record{{key("xmax"), barvmax->value()}};
    if (logformatter.contains(kind)) return Record{{key("base"), barlocatorBase->value()}};
    throw ValueError(QStringLiteral("No tick formatter \"%1\"").arg(kind));
}

Record HistColorbarEditor::readhead() const
{
    return Record{{key("legend"), hist2dlabeledit->text()},
                  {key("cmap"), Record{{key("name"), comboBox_cmap->currentText()}, {key("lut"), lut->value()}}},
                  {key("clim"), Value::tuple({exactValue(clim_min), exactValue(clim_max)})},
                  {key("alpha"), coloralpha->value()}};
}

void HistColorbarEditor::showExact(QDoubleSpinBox *box, double v)
{
    box->setValue(v);
    exact_[box] = {box->value(), v};
}

double HistColorbarEditor::exactValue(const QDoubleSpinBox *box) const
{
    // Written back as shown, the rounded ends would cut the extreme points off.
    const auto it = exact_.find(box);
    return it != exact_.end() && box->value() == it->second.first ? it->second.second : box->value();
}

Record HistColorbarEditor::readtail(Record out) const
{
    const Record lct = locatorvalue();
    const Record fmt = formattervalue();
    out.insert(key("density"), checkBox_density->isChecked());
    out.insert(key("ylocator"), barlocator->currentText());
    out.insert(key("ylctvalue"), lct);
    out.insert(key("color_yt"), bartickcolor->color());
    out.insert(key("length_yt"), barticklength->value());
    out.insert(key("width_yt"), bartickwidth->value());
    out.insert(key("pad_yt"), bartickspad->value());
    out.insert(key("yfmt"), barformatter->currentText());
    out.insert(key("yfmtvalue"), fmt);
    readFont(out, ytfont, "_ytl");
    out.insert(key("color_ytl"), ytcolor->color());
    out.insert(key("barvis"), barvis->isChecked());
    out.insert(key("location"), barpos->currentData().toString());
    out.insert(key("pad"), barspacing->value());
    out.insert(key("fraction"), barfraction->value());
    out.insert(key("aspect"), baraspect->value());
    out.insert(key("ylabel"), baryl->text());
    out.insert(key("blloc"), barlabelpos->currentData().toString());
    readFont(out, ylfont, "_yl");
    out.insert(key("fontcolor_yl"), ylcolor->color());
    out.insert(key("pad_yl"), barlabelpad->value());
    out.insert(key("norm"), normparm.object());
    return out;
}

Hist2dEditor::Hist2dEditor(const Record &hist2dconfig, QWidget *parent) : HistColorbarEditor(hist2dconfig, parent) {}

void Hist2dEditor::writesetting()
{
    const Record &p = settingparm_;
    writehead();
    const Value &bins = p.at(key("bins"));
    xbins->setValue(int(item(bins, 0).toInt()));
    ybins->setValue(int(item(bins, 1).toInt()));
    const Value &range = p.at(key("range"));
    showExact(xrangemin, item(item(range, 0), 0).toDouble());
    showExact(xrangemax, item(item(range, 0), 1).toDouble());
    showExact(yrangemin, item(item(range, 1), 0).toDouble());
    showExact(yrangemax, item(item(range, 1), 1).toDouble());
    writetail();
}

Record Hist2dEditor::readsetting() const
{
    Record out = readhead();
    out.insert(key("bins"), List{xbins->value(), ybins->value()});
    out.insert(key("range"), List{List{exactValue(xrangemin), exactValue(xrangemax)},
                                  List{exactValue(yrangemin), exactValue(yrangemax)}});
    return readtail(std::move(out));
}

void HistColorbarEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_hist2dedit::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
