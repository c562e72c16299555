/*
 * Fills a form from a canvas record and builds a fresh record from its controls. The constructor
 * only copies the record and places the colour and font rows, so the fields show the record's
 * values once writesetting has run. Size and margins pass through numbers_ both ways, and a ratio
 * table hidden while filling is read back as a single ratio. Both directions walk the same table
 * of super text columns, so a key or control is paired in one place. Results leave through
 * parmSignal, and showing the form or changing its style or font refits the colour fields.
 */
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QEvent>
#include <QHeaderView>

#include <algorithm>

namespace velmora::figureeditwidget {

namespace {

// The reference points into the record, so it holds only as long as that record is alive and
// unchanged. A missing key throws before anything is returned, which is how writesetting stops at
// the first gap.
const Value &need(const Record &r, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!r.contains(k)) throw KeyError(pyQuote(k));
    return r.at(k);
}

// The key serves the message only: a text such as "12" is refused rather than converted.
double numberOf(const Value &v, const char *key)
{
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number").arg(pyQuote(QString::fromLatin1(key))));
    return v.toDouble();
}

// Two numbers, as figsize and a super text's pos hold them.
std::pair<double, double> pairOf(const Value &v, const char *key)
{
    // The list test comes first because toList is only meaningful for a list; one or three entries
    // are refused like a non-list.
    if (!v.isList() || v.toList().size() != 2)
        throw TypeError(QStringLiteral("%1 must be a pair").arg(pyQuote(QString::fromLatin1(key))));
    return {numberOf(v.toList()[0], key), numberOf(v.toList()[1], key)};
}

// The alignment lists are read by position: their texts may be translated, the values
// handed to the figure never are. A value the list lacks leaves the choice as it was.
void selectAlignment(QComboBox *box, const QStringList &values, const Value &v)
{
    const int i = values.indexOf(v.asString());
    if (i >= 0) box->setCurrentIndex(i);
}

QString alignmentOf(const QComboBox *box, const QStringList &values)
{
    const int i = box->currentIndex();
    // With nothing selected the index is -1 and the first value stands in, "center" for the
    // horizontal list and "top" for the vertical one, so the record always gets a valid word.
    return i >= 0 && i < values.size() ? values[i] : values.front();
}

QList<double> ratiosOf(const QTableWidget *t)
{
    QList<double> out;
    for (int c = 0; c < t->columnCount(); ++c) {
        bool ok = false;
        // A cell without an item leaves ok false just as unreadable text does, so both end in the
        // ValueError below and no partial list is returned.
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

const QStringList &CanvasParamEditer::horizontalAlignments()
{
    // The order is a contract with the form's list: position 1 there must mean "left" here.
    // Reordering one without the other would silently swap the alignments.
    static const QStringList values{QStringLiteral("center"), QStringLiteral("left"), QStringLiteral("right")};
    return values;
}

const QStringList &CanvasParamEditer::verticalAlignments()
{
    static const QStringList values{QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")};
    return values;
}

// Keeps its own copy of the record. setupUi must come first, since it creates the layouts the rows
// are put into; those layouts also give the parentless rows their parent, and with it their owner.
CanvasParamEditer::CanvasParamEditer(const Record &figureparam, bool isgrid, QWidget *parent)
    : QWidget(parent), settingparm_(figureparam), isgrid_(isgrid)
{
    setupUi(this);
    setWindowModality(Qt::WindowModal);
    figfc = new ColorLayout;
    formLayout->setWidget(3, QFormLayout::FieldRole, figfc);
    suptitlecolor = new ColorLayout;
    supxcolor = new ColorLayout;
    supycolor = new ColorLayout;
    gridLayout_13->addWidget(suptitlecolor, 0, 0, 1, 1);
    gridLayout_13->addWidget(supxcolor, 0, 1, 1, 1);
    gridLayout_13->addWidget(supycolor, 0, 2, 1, 1);
    suptitlefont = new Fontlayout;
    supxfont = new Fontlayout;
    supyfont = new Fontlayout;
    gridLayout_12->addWidget(suptitlefont, 0, 0, 1, 1);
    gridLayout_12->addWidget(supxfont, 0, 1, 1, 1);
    gridLayout_12->addWidget(supyfont, 0, 2, 1, 1);
}

// Ties each record key to its controls. It is built anew at each call from the current pointers,
// so it is only useful after the constructor has made the colour and font rows.
std::array<CanvasParamEditer::SuperColumn, 3> CanvasParamEditer::superColumns() const
{
    return {SuperColumn{"suptitle", suptitleedit, title_x, title_y, comboBox_titleha, comboBox_titleva, suptitlefont,
                        suptitlecolor},
            SuperColumn{"supxlabel", supxedit, xl_x, xl_y, comboBox_xha, comboBox_xva, supxfont, supxcolor},
            SuperColumn{"supylabel", supyedit, yl_x, yl_y, comboBox_yha, comboBox_yva, supyfont, supycolor}};
}

// Shows one column per ratio, so {1, 2} gives two cells in row 0. With fewer than two ratios there
// is nothing to balance: the table is hidden, and readsetting takes that hidden state as the sign
// to return {1}. The caption may be null, as it is for the width table.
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
    // The cells share the table's width, as the grid's rows and columns share the figure.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not own its delegate, so the table is made its parent to have it deleted along
    // with it.
    table->setItemDelegate(new DoubleDelegate(table));
}

// Fields are filled in order and a bad or missing entry throws on the spot, leaving the earlier
// ones already changed.
void CanvasParamEditer::writesetting()
{
    const auto [width, height] = pairOf(need(settingparm_, "figsize"), "figsize");
    numbers_.show(figwidth, width);
    numbers_.show(figheight, height);
    figfc->setColor(need(settingparm_, "facecolor"));
    if (need(settingparm_, "autolayout").truthy()) checkBox_2->setChecked(true);
    numbers_.show(sub_top, numberOf(need(settingparm_, "top"), "top"));
    numbers_.show(sub_bottom, numberOf(need(settingparm_, "bottom"), "bottom"));
    numbers_.show(sub_left, numberOf(need(settingparm_, "left"), "left"));
    numbers_.show(sub_right, numberOf(need(settingparm_, "right"), "right"));
    numbers_.show(sub_hspace, numberOf(need(settingparm_, "hspace"), "hspace"));
    numbers_.show(sub_wspace, numberOf(need(settingparm_, "wspace"), "wspace"));
    writeRatios(htb, label_19, settingparm_.value(QStringLiteral("height_ratios")));
    writeRatios(wtb, nullptr, settingparm_.value(QStringLiteral("width_ratios")));
    widget->setVisible(isgrid_);
    verticalFrame->setVisible(isgrid_);
    if (isgrid_) {
        // A column the figure has no text for keeps the form's starting values; typing
        // a text there adds that super text to the figure.
        for (const SuperColumn &col : superColumns()) {
            const Value v = settingparm_.value(QString::fromLatin1(col.key));
            if (!v.isRecord()) continue;
            const Record &sup = v.toRecord();
            col.edit->setText(need(sup, "label").asString());
            const auto [x, y] = pairOf(need(sup, "pos"), "pos");
            col.x->setValue(x);
            col.y->setValue(y);
            selectAlignment(col.ha, horizontalAlignments(), need(sup, "ha"));
            selectAlignment(col.va, verticalAlignments(), need(sup, "va"));
            const Value &font = need(sup, "font");
            if (!font.isRecord()) throw TypeError(QStringLiteral("'font' must be a record"));
            col.font->setfont(font.toRecord());
            col.color->setColor(need(sup, "color"));
        }
    }
    // Unlike the nine keys above, the alignment flags are optional: without them the boxes stay as
    // they are.
    if (settingparm_.contains(QStringLiteral("alignedx"))) checkBox_x->setChecked(settingparm_.at(QStringLiteral("alignedx")).truthy());
    if (settingparm_.contains(QStringLiteral("alignedy"))) checkBox_y->setChecked(settingparm_.at(QStringLiteral("alignedy")).truthy());
}

// Nine keys are returned for every figure; ratios, alignment flags and super texts follow only for
// a grid figure.
Record CanvasParamEditer::readsetting() const
{
    Record r;
    r.insert(QStringLiteral("figsize"), List{numbers_.read(figwidth), numbers_.read(figheight)});
    r.insert(QStringLiteral("facecolor"), figfc->lineedit->text());
    r.insert(QStringLiteral("autolayout"), checkBox_2->isChecked());
    r.insert(QStringLiteral("top"), numbers_.read(sub_top));
    r.insert(QStringLiteral("bottom"), numbers_.read(sub_bottom));
    r.insert(QStringLiteral("left"), numbers_.read(sub_left));
    r.insert(QStringLiteral("right"), numbers_.read(sub_right));
    r.insert(QStringLiteral("hspace"), numbers_.read(sub_hspace));
    r.insert(QStringLiteral("wspace"), numbers_.read(sub_wspace));
    if (!isgrid_) return r;
    auto ratios = [](const QTableWidget *t) {
        // isHidden reports the table's own hide() from writeRatios. isVisible would also be false
        // while the editor itself is not shown, and would then lose real ratios.
        if (t->isHidden()) return List{1};
        List l;
        for (double d : ratiosOf(t)) l.push_back(d);
        return l;
    };
    r.insert(QStringLiteral("height_ratios"), ratios(htb));
    r.insert(QStringLiteral("width_ratios"), ratios(wtb));
    r.insert(QStringLiteral("alignedx"), checkBox_x->isChecked());
    r.insert(QStringLiteral("alignedy"), checkBox_y->isChecked());
    for (const SuperColumn &col : superColumns()) {
        // An empty text leaves the key out altogether, so clearing a label drops its position,
        // font and colour from the record too.
        if (col.edit->text().isEmpty()) continue;
        r.insert(QString::fromLatin1(col.key),
                 Record{{QStringLiteral("label"), col.edit->text()},
                        {QStringLiteral("font"), col.font->font()},
                        {QStringLiteral("ha"), alignmentOf(col.ha, horizontalAlignments())},
                        {QStringLiteral("va"), alignmentOf(col.va, verticalAlignments())},
                        {QStringLiteral("pos"), List{col.x->value(), col.y->value()}},
                        {QStringLiteral("color"), col.color->color()}});
    }
    return r;
}

void CanvasParamEditer::apply() { emit parmSignal(readsetting()); }

// The record is read before closing: if a ratio cell makes readsetting throw, nothing is emitted
// and the editor stays open with its entries.
void CanvasParamEditer::accept()
{
    emit parmSignal(readsetting());
    close();
}

void CanvasParamEditer::reject() { close(); }

void CanvasParamEditer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslateForm(this, [this] { retranslateUi(this); });
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) fitColourFields();
    QWidget::changeEvent(event);
}

// Fitted before the base class handles the event, so the widths are in place when the form first
// appears.
void CanvasParamEditer::showEvent(QShowEvent *event)
{
    fitColourFields();
    QWidget::showEvent(event);
}

void CanvasParamEditer::fitColourFields()
{
    // The colours of the super texts sit in the narrow columns of the grid, where a
    // colour with alpha showed as "000000ff", its "#" scrolled out of sight: each field
    // keeps the width of the widest such text in the style it is drawn in (the frame
    // and padding are what the field's own size hint adds to the text). A change of
    // style while the form is built comes before the pickers.
    if (!suptitlecolor || !supxcolor || !supycolor) return;
    for (ColorLayout *c : {suptitlecolor, supxcolor, supycolor}) {
        QLineEdit *edit = c->lineedit;
        // Applies the style's font now; metrics taken from an unpolished field could belong to
        // another font.
        edit->ensurePolished();
        const QFontMetrics fm = edit->fontMetrics();
        int digit = 0;
        // Digits may differ in width in a proportional font, so the widest of the sixteen stands
        // for all eight in "#rrggbbaa".
        for (const QChar ch : QStringLiteral("0123456789abcdef")) digit = std::max(digit, fm.horizontalAdvance(ch));
        const int text = fm.horizontalAdvance(QLatin1Char('#')) + 8 * digit;
        // A line edit's size hint is 17 widths of "x" plus its frame and padding. With a hint of
        // 112 and an "x" of 6, 112 - 102 leaves 10; a "#" of 8 and digits of 7 add 64, giving a
        // minimum of 10 + 64 + 2 = 76.
        const int chrome = edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        edit->setMinimumWidth(text + chrome + 2);   // and the cursor
        if (c->layout()) c->layout()->invalidate();
    }
    // The grid itself holds a minimum width of 80 from its form, which its layout does
    // not override: narrower than its fields need, they were laid over one another.
    for (QLayout *l : widget->findChildren<QLayout *>()) l->invalidate();
    widget->setMinimumWidth(std::max(80, widget->layout()->minimumSize().width()));
}

} // namespace velmora::figureeditwidget
