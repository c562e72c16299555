#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"

#include "core/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace velmora::figureeditwidget {
namespace {

QString tra(const char *text) { return QCoreApplication::translate("AxesEditorForm", text); }

// A text value the combo box shows; one it does not list yet is added, so that
// reading the box back gives what was stored (a side "unknown" stays unknown).
void selectText(QComboBox *box, const QString &text)
{
    int i = box->findText(text);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Shown short; an unedited field gives back the stored limit (limitValue).
QString limitText(double v) { return QLocale::c().toString(v, 'g', 8); }

// The limit of the field; the stored one while the field is as it was filled, so that
// a limit shown shorter than it is stays exact.
double limitValue(const QLineEdit *edit, const Value &stored, const QString &what)
{
    if (!edit->isModified() && stored.isNumber()) return stored.toDouble();
    bool ok = false;
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        throw ValueError(tra("%1: '%2' is not a number").arg(what, edit->text()));
    return v;
}

QString key(QChar letter, const char *pattern)
{
    return QString::fromLatin1(pattern).replace(QLatin1Char('@'), letter);
}

QWidget *scrolled(QWidget *inner)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(inner);
    return area;
}

} // namespace

AxesEdit::AxesEdit(const Record &config, const QString &obname, QWidget *parent) : QWidget(parent), axesconfig(config)
{
    setObjectName(obname);
    resize(460, 560);
    setMinimumSize(420, 420);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setTabPosition(QTabWidget::North);
    outer->addWidget(tabWidget);
    tabWidget->addTab(scrolled(buildFace()), tra("Frame"));
    buildAxis(xpage, QLatin1Char('x'));
    buildAxis(ypage, QLatin1Char('y'));
    buildAxis(zpage, QLatin1Char('z'));
    tabWidget->addTab(scrolled(xpage.page), tra("Xaxis"));
    tabWidget->addTab(scrolled(ypage.page), tra("Yaxis"));
    tabWidget->addTab(scrolled(zpage.page), tra("Zaxis"));

    auto present = [&](const char *k) { return !axesconfig.value(QString::fromLatin1(k)).isNull(); };
    hasface = present("faceparm");
    hasxaxis = present("xaxisparm");
    hasyaxis = present("yaxisparm");
    haszaxis = present("zaxisparm");
    const bool flags[] = {hasface, hasxaxis, hasyaxis, haszaxis};
    for (int i = 0; i < 4; ++i) tabWidget->setTabEnabled(i, flags[i]);
    for (int i = 0; i < 4; ++i)
        if (flags[i]) {
            tabWidget->setCurrentIndex(i);
            break;
        }
}

QWidget *AxesEdit::buildFace()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("frame"));
    auto *form = new QFormLayout(w);
    axtitleEdit = new QLineEdit;
    axtitleEdit->setObjectName(QStringLiteral("axtitleEdit"));
    form->addRow(tra("Title:"), axtitleEdit);
    auto *spines = new QHBoxLayout;
    auto spine = [&](QCheckBox *&box, const char *name, const char *text) {
        box = new QCheckBox(QString::fromUtf8(text));
        box->setObjectName(QString::fromLatin1(name));
        spines->addWidget(box);
    };
    spine(checkBox_spleft, "checkBox_spleft", "←");
    spine(checkBox_spBottom, "checkBox_spBottom", "↓");
    spine(checkBox_spRight, "checkBox_spRight", "→");
    spine(checkBox_spTop, "checkBox_spTop", "↑");
    spines->addStretch();
    form->addRow(tra("Spines shown:"), spines);
    gridshow = new QCheckBox(tra("Show"));
    gridshow->setObjectName(QStringLiteral("gridshow"));
    form->addRow(tra("Grid:"), gridshow);
    return w;
}

void AxesEdit::buildAxis(AxisPage &p, QChar letter)
{
    p.letter = letter;
    p.page = new QWidget;
    p.page->setObjectName(key(letter, "@axis"));
    auto *form = new QFormLayout(p.page);
    auto named = [&](QWidget *w, const char *pattern) {
        w->setObjectName(key(letter, pattern));
        return w;
    };
    p.labeledit = new QLineEdit;
    form->addRow(tra("Label:"), named(p.labeledit, "@labeledit"));
    p.labelloc = new QComboBox;
    p.labelloc->addItems(letter == QLatin1Char('x') ? QStringList{"left", "center", "right"}
                                                    : QStringList{"top", "center", "bottom"});
    p.labelloc->setCurrentIndex(1);
    form->addRow(tra("Label place:"), named(p.labelloc, "@labelloc"));
    p.lpad = new QDoubleSpinBox;
    p.lpad->setRange(0, 200);
    p.lpad->setDecimals(2);
    form->addRow(tra("Label pad:"), named(p.lpad, "@lpad"));

    auto *lims = new QHBoxLayout;
    p.limmin = new QLineEdit;
    p.limmax = new QLineEdit;
    for (QLineEdit *e : {p.limmin, p.limmax}) {
        auto *v = new QDoubleValidator(e);
        v->setDecimals(4);
        v->setLocale(QLocale::c());
        e->setValidator(v);
    }
    p.reverse = new QPushButton(QString::fromUtf8(letter == QLatin1Char('x') ? "↔" : "↕"));
    p.reverse->setToolTip(tra("Swap the limits"));
    lims->addWidget(named(p.limmin, "@limmin"));
    lims->addWidget(named(p.limmax, "@limmax"));
    lims->addWidget(p.reverse);
    p.reverse->setObjectName(QStringLiteral("pbt_reverse") + letter.toUpper());
    form->addRow(tra("Limits:"), lims);
    connect(p.reverse, &QPushButton::clicked, this, [&p] {
        const QString lo = p.limmin->text();
        p.limmin->setText(p.limmax->text());
        p.limmax->setText(lo);
        p.limmin->setModified(true);
        p.limmax->setModified(true);
    });

    p.tickpos = new QComboBox;
    p.tickpos->addItems(letter == QLatin1Char('x')   ? QStringList{"bottom", "top", "both", "default", "none"}
                        : letter == QLatin1Char('y') ? QStringList{"left", "right", "both", "default", "none"}
                                                     : QStringList{"lower", "upper", "both", "default", "none"});
    form->addRow(tra("Tick side:"), named(p.tickpos, "@tickpos"));
    p.tickstyle = new QComboBox;
    p.tickstyle->addItems({"in", "out", "inout"});
    form->addRow(tra("Tick direction:"), named(p.tickstyle, "@tickstyle"));
    p.ticklength = new QDoubleSpinBox;
    p.ticklength->setRange(0, 100);
    p.ticklength->setDecimals(2);
    form->addRow(tra("Tick length:"), named(p.ticklength, "@ticklength"));
    p.tickwidth = new QDoubleSpinBox;
    p.tickwidth->setRange(0, 10);
    p.tickwidth->setDecimals(2);
    form->addRow(tra("Tick width:"), named(p.tickwidth, "@tickwidth"));
    p.tldeg = new QSpinBox;
    p.tldeg->setRange(-360, 360);
    form->addRow(tra("Tick label rotation:"), named(p.tldeg, "@tldeg"));
}

void AxesEdit::writesetting()
{
    if (hasface) writefaceparm(axesconfig.at(QStringLiteral("faceparm")).toRecord());
    if (hasxaxis) writeaxisparm(xpage, axesconfig.at(QStringLiteral("xaxisparm")).toRecord());
    if (hasyaxis) writeaxisparm(ypage, axesconfig.at(QStringLiteral("yaxisparm")).toRecord());
    if (haszaxis) writeaxisparm(zpage, axesconfig.at(QStringLiteral("zaxisparm")).toRecord());
}

Record AxesEdit::readsetting() const
{
    Record out;
    if (hasface) out.insert(QStringLiteral("faceparm"), readfaceparm());
    if (hasxaxis) out.insert(QStringLiteral("xaxisparm"), readaxisparm(xpage));
    if (hasyaxis) out.insert(QStringLiteral("yaxisparm"), readaxisparm(ypage));
    if (haszaxis) out.insert(QStringLiteral("zaxisparm"), readaxisparm(zpage));
    return out;
}

void AxesEdit::writefaceparm(const Record &f)
{
    axtitleEdit->setText(f.at(QStringLiteral("title")).asString());
    checkBox_spleft->setChecked(f.at(QStringLiteral("leftVis")).truthy());
    checkBox_spBottom->setChecked(f.at(QStringLiteral("bottomVis")).truthy());
    checkBox_spRight->setChecked(f.at(QStringLiteral("rightVis")).truthy());
    checkBox_spTop->setChecked(f.at(QStringLiteral("topVis")).truthy());
    gridshow->setChecked(f.at(QStringLiteral("gridshow")).truthy());
}

Record AxesEdit::readfaceparm() const
{
    Record f = axesconfig.at(QStringLiteral("faceparm")).toRecord();
    f.insert(QStringLiteral("title"), axtitleEdit->text());
    f.insert(QStringLiteral("leftVis"), checkBox_spleft->isChecked());
    f.insert(QStringLiteral("bottomVis"), checkBox_spBottom->isChecked());
    f.insert(QStringLiteral("rightVis"), checkBox_spRight->isChecked());
    f.insert(QStringLiteral("topVis"), checkBox_spTop->isChecked());
    f.insert(QStringLiteral("gridshow"), gridshow->isChecked());
    return f;
}

void AxesEdit::writeaxisparm(const AxisPage &p, const Record &r)
{
    const QChar l = p.letter;
    p.labeledit->setText(r.at(key(l, "@label")).asString());
    selectText(p.labelloc, r.at(key(l, "@labelloc")).asString());
    p.lpad->setValue(r.at(key(l, "pad_@l")).asDouble());
    const List lim = r.at(key(l, "@lim")).toList();
    if (lim.size() != 2) throw ValueError(tra("%1: two limits expected").arg(key(l, "@lim")));
    p.limmin->setText(limitText(lim.at(0).asDouble()));
    p.limmax->setText(limitText(lim.at(1).asDouble()));
    selectText(p.tickpos, r.at(key(l, "@axisPos")).asString());
    selectText(p.tickstyle, r.at(key(l, "direction_major@t")).asString());
    p.ticklength->setValue(r.at(key(l, "length_major@t")).asDouble());
    p.tickwidth->setValue(r.at(key(l, "width_major@t")).asDouble());
    p.tldeg->setValue(int(std::lround(r.at(key(l, "@tl_deg")).asDouble())));
}

Record AxesEdit::readaxisparm(const AxisPage &p) const
{
    const QChar l = p.letter;
    const QString axis = l.toUpper();
    Record r = axesconfig.at(key(l, "@axisparm")).toRecord();
    r.insert(key(l, "@label"), p.labeledit->text());
    r.insert(key(l, "@labelloc"), p.labelloc->currentText());
    r.insert(key(l, "pad_@l"), p.lpad->value());
    const Value stored = r.value(key(l, "@lim"));
    const List lim = stored.isList() && stored.toList().size() == 2 ? stored.toList() : List{Value(), Value()};
    r.insert(key(l, "@lim"), List{limitValue(p.limmin, lim[0], tra("%1 limits").arg(axis)),
                                  limitValue(p.limmax, lim[1], tra("%1 limits").arg(axis))});
    r.insert(key(l, "@axisPos"), p.tickpos->currentText());
    r.insert(key(l, "direction_major@t"), p.tickstyle->currentText());
    r.insert(key(l, "direction_minor@t"), p.tickstyle->currentText());
    r.insert(key(l, "length_major@t"), p.ticklength->value());
    r.insert(key(l, "width_major@t"), p.tickwidth->value());
    r.insert(key(l, "@tl_deg"), double(p.tldeg->value()));
    return r;
}

} // namespace velmora::figureeditwidget
