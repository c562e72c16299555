#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::figureeditwidget {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("FigureParamForm", text); }

QDoubleSpinBox *spin(double lo, double hi, int decimals, double step)
{
    auto *b = new QDoubleSpinBox;
    b->setRange(lo, hi);
    b->setDecimals(decimals);
    b->setSingleStep(step);
    return b;
}

const Value &need(const Record &r, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!r.contains(k)) throw KeyError(pyQuote(k));
    return r.at(k);
}

double numberOf(const Value &v, const char *key)
{
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number").arg(pyQuote(QString::fromLatin1(key))));
    return v.toDouble();
}

QTableWidget *ratioTable()
{
    auto *t = new QTableWidget(1, 0);
    t->horizontalHeader()->setVisible(false);
    t->verticalHeader()->setVisible(false);
    t->setFixedHeight(34);
    return t;
}

QList<double> ratiosOf(const QTableWidget *t)
{
    QList<double> out;
    for (int c = 0; c < t->columnCount(); ++c) {
        bool ok = false;
        const double v = t->item(0, c) ? t->item(0, c)->text().toDouble(&ok) : 0;
        if (!ok) throw ValueError(QStringLiteral("a ratio cell does not hold a number"));
        out << v;
    }
    return out;
}

} // namespace

QWidget *DoubleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new QDoubleSpinBox(parent);
}

CanvasParamEditer::CanvasParamEditer(const Record &figureparam, bool isgrid, QWidget *parent)
    : QWidget(parent), settingparm_(figureparam), isgrid_(isgrid)
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);

    auto *canvas = new QGroupBox(tr2("Canvas"));
    auto *form = new QFormLayout(canvas);
    figwidth = spin(0, 99.99, 2, 0.5);
    figheight = spin(0, 99.99, 2, 0.5);
    auto *size = new QHBoxLayout;
    size->addWidget(figwidth);
    size->addWidget(new QLabel(QStringLiteral("×")));
    size->addWidget(figheight);
    form->addRow(tr2("Size (cm)"), size);
    figfc = new ColorLayout;
    form->addRow(tr2("Facecolor"), figfc);
    checkBox_2 = new QCheckBox(tr2("Tight layout"));
    form->addRow(QString(), checkBox_2);
    layout->addWidget(canvas);

    auto *margins = new QGroupBox(tr2("Subplot margins"));
    auto *mform = new QFormLayout(margins);
    sub_top = spin(0, 1, 3, 0.01);
    sub_bottom = spin(0, 1, 3, 0.01);
    sub_left = spin(0, 1, 3, 0.01);
    sub_right = spin(0, 1, 3, 0.01);
    sub_hspace = spin(0, 1, 3, 0.01);
    sub_wspace = spin(0, 1, 3, 0.01);
    mform->addRow(tr2("Top"), sub_top);
    mform->addRow(tr2("Bottom"), sub_bottom);
    mform->addRow(tr2("Left"), sub_left);
    mform->addRow(tr2("Right"), sub_right);
    mform->addRow(tr2("Row space"), sub_hspace);
    mform->addRow(tr2("Column space"), sub_wspace);
    auto sync = [this, margins] { margins->setEnabled(!checkBox_2->isChecked()); };
    connect(checkBox_2, &QCheckBox::toggled, this, sync);
    layout->addWidget(margins);

    auto *grid = new QGroupBox(tr2("Grid"));
    auto *gform = new QFormLayout(grid);
    label_19 = new QLabel(tr2("Height ratios"));
    htb = ratioTable();
    gform->addRow(label_19, htb);
    wtb = ratioTable();
    gform->addRow(tr2("Width ratios"), wtb);
    checkBox_x = new QCheckBox(tr2("Align x labels"));
    checkBox_y = new QCheckBox(tr2("Align y labels"));
    checkBox_x->setChecked(true);
    checkBox_y->setChecked(true);
    auto *align = new QHBoxLayout;
    align->addWidget(checkBox_x);
    align->addWidget(checkBox_y);
    gform->addRow(QString(), align);
    layout->addWidget(grid);

    widget = new QGroupBox(tr2("Super texts"));
    auto *sform = new QFormLayout(widget);
    suptitleedit = new QLineEdit;
    supxedit = new QLineEdit;
    supyedit = new QLineEdit;
    auto superRow = [sform](const QString &caption, QLineEdit *edit, Fontlayout *&font, ColorLayout *&color) {
        font = new Fontlayout;
        color = new ColorLayout;
        auto *row = new QGridLayout;
        row->addWidget(edit, 0, 0, 1, 2);
        row->addWidget(font, 1, 0);
        row->addWidget(color, 1, 1);
        sform->addRow(caption, row);
    };
    superRow(tr2("Super title"), suptitleedit, suptitlefont, suptitlecolor);
    superRow(tr2("Super x label"), supxedit, supxfont, supxcolor);
    superRow(tr2("Super y label"), supyedit, supyfont, supycolor);
    layout->addWidget(widget);
    sync();
}

std::array<CanvasParamEditer::SuperRow, 3> CanvasParamEditer::superRows() const
{
    return {SuperRow{"suptitle", suptitleedit, suptitlefont, suptitlecolor},
            SuperRow{"supxlabel", supxedit, supxfont, supxcolor},
            SuperRow{"supylabel", supyedit, supyfont, supycolor}};
}

void CanvasParamEditer::writeRatios(QTableWidget *table, QLabel *caption, const Value &ratios)
{
    if (!ratios.isList() || ratios.toList().size() < 2) {
        table->hide();
        if (caption) caption->hide();
        return;
    }
    const List &l = ratios.toList();
    table->setColumnCount(int(l.size()));
    for (int i = 0; i < int(l.size()); ++i) {
        auto *cell = new QTableWidgetItem(l[size_t(i)].asString());
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setData(Qt::UserRole, l[size_t(i)].toDouble());
        table->setItem(0, i, cell);
    }
    table->setItemDelegate(new DoubleDelegate(table));
}

void CanvasParamEditer::writesetting()
{
    const Value &size = need(settingparm_, "figsize");
    if (!size.isList() || size.toList().size() != 2) throw TypeError(QStringLiteral("'figsize' must be a pair"));
    figwidth->setValue(numberOf(size.toList()[0], "figsize"));
    figheight->setValue(numberOf(size.toList()[1], "figsize"));
    figfc->setColor(need(settingparm_, "facecolor").asString());
    if (need(settingparm_, "autolayout").truthy()) checkBox_2->setChecked(true);
    sub_top->setValue(numberOf(need(settingparm_, "top"), "top"));
    sub_bottom->setValue(numberOf(need(settingparm_, "bottom"), "bottom"));
    sub_left->setValue(numberOf(need(settingparm_, "left"), "left"));
    sub_right->setValue(numberOf(need(settingparm_, "right"), "right"));
    sub_hspace->setValue(numberOf(need(settingparm_, "hspace"), "hspace"));
    sub_wspace->setValue(numberOf(need(settingparm_, "wspace"), "wspace"));
    writeRatios(htb, label_19, settingparm_.value(QStringLiteral("height_ratios")));
    writeRatios(wtb, nullptr, settingparm_.value(QStringLiteral("width_ratios")));
    widget->setVisible(isgrid_);
    if (isgrid_) {
        for (const SuperRow &row : superRows()) {
            const Value v = settingparm_.value(QString::fromLatin1(row.key));
            // A super text is edited when the figure has one; its place stays.
            row.edit->setEnabled(v.isRecord());
            row.font->setEnabled(v.isRecord());
            row.color->setEnabled(v.isRecord());
            if (!v.isRecord()) continue;
            const Record &sup = v.toRecord();
            row.edit->setText(sup.value(QStringLiteral("label")).asString());
            if (sup.value(QStringLiteral("font")).isRecord()) row.font->setfont(sup.at(QStringLiteral("font")).toRecord());
            if (sup.contains(QStringLiteral("color"))) row.color->setColor(sup.at(QStringLiteral("color")).asString());
        }
    }
    if (settingparm_.contains(QStringLiteral("alignedx"))) checkBox_x->setChecked(settingparm_.at(QStringLiteral("alignedx")).truthy());
    if (settingparm_.contains(QStringLiteral("alignedy"))) checkBox_y->setChecked(settingparm_.at(QStringLiteral("alignedy")).truthy());
}

Record CanvasParamEditer::readsetting() const
{
    Record r;
    r.insert(QStringLiteral("figsize"), List{figwidth->value(), figheight->value()});
    r.insert(QStringLiteral("facecolor"), figfc->lineedit->text());
    r.insert(QStringLiteral("autolayout"), checkBox_2->isChecked());
    r.insert(QStringLiteral("top"), sub_top->value());
    r.insert(QStringLiteral("bottom"), sub_bottom->value());
    r.insert(QStringLiteral("left"), sub_left->value());
    r.insert(QStringLiteral("right"), sub_right->value());
    r.insert(QStringLiteral("hspace"), sub_hspace->value());
    r.insert(QStringLiteral("wspace"), sub_wspace->value());
    if (!isgrid_) return r;
    auto ratios = [](const QTableWidget *t) {
        if (t->isHidden()) return List{1};
        List l;
        for (double d : ratiosOf(t)) l.push_back(d);
        return l;
    };
    r.insert(QStringLiteral("height_ratios"), ratios(htb));
    r.insert(QStringLiteral("width_ratios"), ratios(wtb));
    r.insert(QStringLiteral("alignedx"), checkBox_x->isChecked());
    r.insert(QStringLiteral("alignedy"), checkBox_y->isChecked());
    for (const SuperRow &row : superRows()) {
        const Value v = settingparm_.value(QString::fromLatin1(row.key));
        if (!v.isRecord() || row.edit->text().isEmpty()) continue;
        Record sup = v.toRecord();
        sup.insert(QStringLiteral("label"), row.edit->text());
        if (sup.value(QStringLiteral("font")).isRecord()) sup.insert(QStringLiteral("font"), row.font->font());
        if (sup.contains(QStringLiteral("color"))) sup.insert(QStringLiteral("color"), row.color->color());
        r.insert(QString::fromLatin1(row.key), sup);
    }
    return r;
}

} // namespace velmora::figureeditwidget
