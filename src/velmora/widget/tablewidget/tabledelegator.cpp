#include "velmora/widget/tablewidget/tabledelegator.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framemodel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QIntValidator>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <limits>

VELMORA_LOGGER("velmora.widget.tablewidget.tabledelegator")

namespace velmora {

namespace {

const QRegularExpression kFloatPattern(
    QStringLiteral("[-+]?(([0-9]*[.]?[0-9]+([e][-+]?[0-9]+)?)|(inf)|(nan))"));
const QRegularExpression kSheetNamePattern(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$"));

// The float's text as the editor reads it: sign, digits, optional point and exponent,
// or inf/nan; nothing else.
double parseFloat(const QString &text)
{
    QString body = text;
    double sign = 1;
    if (body.startsWith(u'+') || body.startsWith(u'-')) {
        if (body.front() == u'-') sign = -1;
        body = body.mid(1);
    }
    if (body == u"inf") return sign * std::numeric_limits<double>::infinity();
    if (body == u"nan") return std::numeric_limits<double>::quiet_NaN();
    static const QRegularExpression number(QStringLiteral("^([0-9]+[.]?[0-9]*|[.][0-9]+)(e[-+]?[0-9]+)?$"));
    if (!number.match(body).hasMatch())
        throw ValueError(QStringLiteral("could not convert string to float: %1").arg(pyQuote(text)));
    const QByteArray latin = body.toLatin1();
    // Read in the "C" locale: QApplication gives the process the system's, and under a
    // German one strtod stopped at the point, so "1.5" was stored as 1.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return sign * strtod_l(latin.constData(), nullptr, cLocale);
}

// The float pattern takes "12." as unfinished, and the view commits only finished text:
// a number typed with a trailing point was dropped when the editor closed (Return kept
// it open, leaving the cell dropped it). The fix-up the view asks for on both completes
// it with a zero, so it commits as the number it reads as (12.0).
class FloatValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    void fixup(QString &input) const override
    {
        if (input.size() > 1 && input.endsWith(u'.') && input[input.size() - 2].isDigit()) input += u'0';
    }
};

frame::Scalar cellOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const FrameModel *>(index.model());
    if (!model) throw TypeError(QStringLiteral("the data delegate needs a frame model"));
    return model->cellValue(index.row(), index.column());
}

QString typeOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const FrameModel *>(index.model());
    if (!model) throw TypeError(QStringLiteral("the data delegate needs a frame model"));
    return model->viewdf().htinfo().iat(3, index.column()).str();
}

const HeadeTBModel *headerModel(const QModelIndex &index)
{
    return qobject_cast<const HeadeTBModel *>(index.model());
}

} // namespace

QString cellText(const frame::Scalar &value)
{
    if (value.isText()) return value.toText();
    return value.str();
}

// ---- editors ------------------------------------------------------------------------

FloatEditer::FloatEditer(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new FloatValidator(kFloatPattern, this));
}
void FloatEditer::setvalue(const frame::Scalar &value) { setText(cellText(value)); }
frame::Scalar FloatEditer::getvalue() const { return parseFloat(text()); }

namespace {

// What the integer editor reads back, and nothing else: an optional ASCII sign and ASCII
// digits, within the 64-bit range of the column. The plain QIntValidator took what the
// read-back refuses, so the edit closed and was dropped without a word: group separators
// ("1,000"), the minus sign U+2212 and, in their locales, Arabic-Indic or Persian digits;
// and it held every number beyond the 32-bit range as unfinished, so a changed value of
// an int64 column of large numbers could never be committed and was lost on leaving the
// cell. Such keys are now refused as they are typed, as in the float editor.
class Int64Validator : public QIntValidator {
public:
    using QIntValidator::QIntValidator;
    State validate(QString &input, int &) const override
    {
        qsizetype digits = input.startsWith(u'-') || input.startsWith(u'+') ? 1 : 0;
        if (digits == input.size()) return Intermediate;
        for (qsizetype i = digits; i < input.size(); ++i)
            if (input[i] < u'0' || input[i] > u'9') return Invalid;
        bool ok = false;
        input.toLongLong(&ok, 10);
        return ok ? Acceptable : Invalid;
    }
    void fixup(QString &) const override {}
};

} // namespace

IntEditer::IntEditer(QWidget *parent) : QLineEdit(parent) { setValidator(new Int64Validator(this)); }
void IntEditer::setvalue(const frame::Scalar &value) { setText(cellText(value)); }
frame::Scalar IntEditer::getvalue() const
{
    bool ok = false;
    const qlonglong v = text().toLongLong(&ok, 10);
    if (!ok)
        throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(text())));
    return frame::Scalar(qint64(v));
}

BoolEditer::BoolEditer(QWidget *parent) : QComboBox(parent)
{
    addItems({QStringLiteral("False"), QStringLiteral("True")});
}
void BoolEditer::setvalue(const frame::Scalar &value)
{
    if (!value.isBool() && !value.isInt())
        throw TypeError(QStringLiteral("a bool editor takes a truth value, not %1").arg(QLatin1String(value.typeName())));
    setCurrentIndex(value.isBool() ? int(value.toBool()) : (value.toInt() ? 1 : 0));
}
frame::Scalar BoolEditer::getvalue() const { return currentIndex() != 0; }

CategoryEditer::CategoryEditer(std::vector<frame::Scalar> cats, QWidget *parent)
    : QComboBox(parent), categorys(std::move(cats))
{
    for (const frame::Scalar &c : categorys) addItem(cellText(c));
}
void CategoryEditer::setvalue(const frame::Scalar &value)
{
    for (size_t i = 0; i < categorys.size(); ++i)
        if (categorys[i] == value) {
            setCurrentIndex(int(i));
            return;
        }
    throw ValueError(QStringLiteral("%1 is not in list").arg(value.repr()));
}
frame::Scalar CategoryEditer::getvalue() const
{
    const int i = currentIndex();
    if (i < 0 || size_t(i) >= categorys.size()) throw IndexError(QStringLiteral("list index out of range"));
    return categorys[size_t(i)];
}

namespace {

// A line edit keeps 32767 characters by default and cuts a longer text it is given: a
// long text cell (a sequence, say) opened and left, or committed with Return, was
// written back cut to its first 32767 characters. The cell editors take any length.
QLineEdit *uncut(QLineEdit *line)
{
    line->setMaxLength(std::numeric_limits<int>::max());
    return line;
}

} // namespace

ObjectEditer::ObjectEditer(QWidget *parent) : QLineEdit(parent) { uncut(this); }
void ObjectEditer::setvalue(const frame::Scalar &value)
{
    if (!value.isText())
        throw TypeError(QStringLiteral("a text editor takes a text, not %1").arg(QLatin1String(value.typeName())));
    setText(value.toText());
}
frame::Scalar ObjectEditer::getvalue() const { return text(); }

// ---- EditDelegate ----------------------------------------------------------------------

EditDelegate::EditDelegate(QObject *parent) : QItemDelegate(parent) {}

std::optional<QString> EditDelegate::paintText(const frame::Scalar &v, const QString &type)
{
    if (v.isMissing() || (v.isText() && v.toText().isEmpty())) return std::nullopt;
    if (type == u"float64") return pyfixed(v.toDouble(), 4);
    if (type == u"int64") {
        const frame::Scalar i = pyInt(v);   // raises for inf: the cell is left undrawn
        return i.isInt() ? QString::number(i.toInt()) : i.toText();
    }
    if (type == u"bool") return QString::fromLatin1(v.truthy() ? "True" : "False");
    return valueText(v, type);
}

QString EditDelegate::fittedText(const QString &text, const QSize &cell)
{
    // A glyph is at least a pixel wide and a line at least a pixel high, so no line
    // longer than this fills more of the cell than its first characters do: its cut form
    // overflows the cell too and is elided to the same visible start. Every line stays,
    // so the lines are centred in the cell as before. The whole texts were laid out at
    // every paint: a page of texts of 10^5 characters and more (sequences, say) took
    // seconds to draw, at every scroll step.
    const qsizetype budget = qsizetype(std::max(cell.width(), 0) + 2) * (std::max(cell.height(), 0) + 2);
    if (text.size() <= budget) return text;
    QString out;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != QChar::LineSeparator) ++end;
        qsizetype keep = std::min(end - start, budget);
        // Not between the two halves of a character.
        if (keep < end - start && keep > 0 && text[start + keep - 1].isHighSurrogate()) --keep;
        out += QStringView(text).mid(start, keep);
        if (end < text.size()) out += text[end];
        start = end + 1;
    }
    return out;
}

QString EditDelegate::tipText(const QString &text, const QSize &screen)
{
    // A glyph is at least a pixel wide and a line at least a pixel high: nothing cut here
    // could be seen on the screen.
    const qsizetype width = std::max(screen.width(), 1), height = std::max(screen.height(), 1);
    if (text.size() <= std::min(width, height)) return text;
    QString out;
    qsizetype start = 0;
    for (qsizetype lines = 1;; ++lines) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != QChar::LineSeparator) ++end;
        qsizetype keep = std::min(end - start, width);
        // Not between the two halves of a character.
        if (keep < end - start && keep > 0 && text[start + keep - 1].isHighSurrogate()) --keep;
        out += QStringView(text).mid(start, keep);
        if (end >= text.size() || lines == height) break;
        out += text[end];
        start = end + 1;
    }
    return out;
}

bool EditDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    // A tool tip lays its text out whole: over a cell of a long text (a read of 10^6
    // bases, say) it held the window 1.5 s at every hover, for a line millions of pixels
    // wide. It gets what the screen can show of the text, which shows the same.
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const QVariant tip = index.data(Qt::ToolTipRole);
        if (tip.typeId() == QMetaType::QString) {
            const QString whole = tip.toString();
            const QScreen *screen = view->screen();
            const QString shown = tipText(whole, screen ? screen->geometry().size() : QSize());
            if (shown.size() < whole.size()) {
                const QRect r = view->visualRect(index);
                QToolTip::showText(event->globalPos(), shown, view, QRect(view->mapToGlobal(r.topLeft()), r.size()));
                return true;
            }
        }
    }
    return QItemDelegate::helpEvent(event, view, option, index);
}

void EditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid()) return;
    QStyleOptionViewItem opt = option;
    opt.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    std::optional<QString> text;
    frame::Scalar v;
    try {
        v = cellOf(index);
        text = paintText(v, typeOf(index));
    } catch (const std::exception &) {
        return;   // a value that cannot be read or converted leaves the cell undrawn
    }
    if (!text) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(v.isMissing() ? QColor(Qt::gray) : QColor("#D2B48C")));
        painter->drawRect(opt.rect);
        painter->restore();
    }
    drawDisplay(painter, opt, opt.rect, fittedText(text.value_or(QString()), opt.rect.size()));
    drawFocus(painter, opt, opt.rect);
}

QWidget *EditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    try {
        const QString type = typeOf(index);
        QWidget *editor = nullptr;
        if (type == u"int64")
            editor = new IntEditer(parent);
        else if (type == u"float64")
            editor = new FloatEditer(parent);
        else if (type == u"bool")
            editor = new BoolEditer(parent);
        else if (type == u"category") {
            const auto *model = qobject_cast<const FrameModel *>(index.model());
            const auto &cats = model->viewdf().data().columnAt(index.column())->cat().categories;
            editor = new CategoryEditer(cats ? cats->values : std::vector<frame::Scalar>{}, parent);
        } else
            editor = new ObjectEditer(parent);
        editor_ = editor;
        return editor;
    } catch (const std::exception &e) {
        logging::printLine(errorText(e));
        editor_ = nullptr;
        return QItemDelegate::createEditor(parent, option, index);
    }
}

void EditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *typed = dynamic_cast<CellEditor *>(editor);
    try {
        const auto *model = qobject_cast<const FrameModel *>(index.model());
        if (!model) throw TypeError(QStringLiteral("the data delegate needs a frame model"));
        valueindex_ = model->realindex(index.row(), index.column());
        oldvalue_ = cellOf(index);
    } catch (const std::exception &e) {
        logging::printLine(errorText(e));
        oldvalue_.reset();
        return;
    }
    if (!typed) return;
    try {
        const frame::Scalar &v = *oldvalue_;
        if (v.isMissing()) {
            typed->setvalue(QStringLiteral("nan"));
            return;
        }
        const QString type = typeOf(index);
        if (type == u"int64") {
            frame::Scalar shown = qint64(0);
            if (v.isInt() || v.isBool()) shown = v.toInt();
            else if (v.isFloat() && std::isfinite(v.toDouble())) shown = pyInt(v);   // a text beyond the 64-bit range
            typed->setvalue(shown);
        } else if (type == u"float64") {
            typed->setvalue(v.isNumber() || v.isBool() ? frame::Scalar(v.toDouble()) : frame::Scalar(qint64(0)));
        } else if (type == u"bool") {
            typed->setvalue(v.truthy());
        } else if (type == u"category") {
            typed->setvalue(v);
        } else {
            typed->setvalue(valueText(v, type));
        }
    } catch (const std::exception &e) {
        logging::printLine(errorText(e));
    }
}

void EditDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    if (!oldvalue_ || editor != editor_.data()) return;
    const auto *typed = dynamic_cast<const CellEditor *>(editor);
    if (!typed) return;
    frame::Scalar newvalue;
    try {
        newvalue = typed->getvalue();
    } catch (const std::exception &) {
        return;   // a text that is no value of the column's type writes nothing
    }
    if (newvalue == *oldvalue_) return;
    emit editeredSignal(CellEdit{*oldvalue_, newvalue, valueindex_.first, valueindex_.second, flag});
}

// ---- HeaderviewDelegate ------------------------------------------------------------------

HeaderviewDelegate::HeaderviewDelegate(QObject *parent) : QItemDelegate(parent) {}

void HeaderviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const HeadeTBModel *model = headerModel(index);
    if (!model) return;
    QStyleOptionViewItem opt = option;
    opt.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    const QString text = model->cellText(index.row(), index.column());
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(index.row() == 3 ? "#caa0ff" : "#946134")));
    painter->drawRect(opt.rect);
    painter->restore();
    opt.palette.setColor(QPalette::Text, Qt::white);
    drawDisplay(painter, opt, opt.rect, text);
    drawFocus(painter, opt, opt.rect);
}

QWidget *HeaderviewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    switch (index.row()) {
    case 0:
    case 1:
    case 3: return uncut(new QLineEdit(parent));
    case 2: {
        auto *box = new QComboBox(parent);
        box->setEditable(false);
        box->addItems(datatype);
        return box;
    }
    default: return nullptr;
    }
}

void HeaderviewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const HeadeTBModel *model = headerModel(index);
    if (!model) return;
    const int c = index.column();
    const int row = index.row();
    if (row == 3) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) line->setText(QString());
        return;
    }
    if (row < 0 || row > 2) return;
    const int htrow = row == 0 ? 0 : row + 1;
    oldvalue_ = model->htdf[size_t(htrow)].value(c);
    valueindex_ = {htrow, c};
    if (auto *line = qobject_cast<QLineEdit *>(editor)) line->setText(oldvalue_);
    if (auto *box = qobject_cast<QComboBox *>(editor)) box->setCurrentIndex(std::max(0, int(datatype.indexOf(oldvalue_))));
}

void HeaderviewDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    const HeadeTBModel *model = headerModel(index);
    if (!model) return;
    QString newvalue;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) newvalue = line->text();
    else if (auto *box = qobject_cast<QComboBox *>(editor)) newvalue = box->currentText();
    else return;
    const int c = index.column();
    auto refuse = [this](const QString &reason) {
        qCWarning(logger).noquote() << reason;
        emit refused(reason);
    };
    switch (index.row()) {
    case 0:
    case 1:
        // Names and units are joined with commas and pluses where columns are named
        // together (figure labels, sheet sources): those two stay reserved.
        if (newvalue.contains(u',') || newvalue.contains(u'+')) {
            refuse(QCoreApplication::translate("VlmTablePanel", "',' or '+' is Internally reserved symbols of Unit and name!"));
            return;
        }
        if (index.row() == 0 && (model->htdf[0].contains(newvalue) || newvalue == oldvalue_ || newvalue.isEmpty())) {
            // A Name cell left as it was is no refused name: leaving it writes no warning.
            if (newvalue != oldvalue_) refuse(QCoreApplication::translate("VlmTablePanel", "This name is already existed or name is empty string"));
            return;
        }
        emit editeredSignal(CellEdit{frame::Scalar(oldvalue_), frame::Scalar(newvalue), valueindex_.first,
                                     valueindex_.second, flag});
        return;
    case 2:
        if (newvalue != oldvalue_) emit updatetypesignal(c, oldvalue_, newvalue);
        return;
    case 3: emit funcsignal(c, newvalue); return;
    default: return;
    }
}

// ---- ListDelegate -----------------------------------------------------------------------

ListDelegate::ListDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *ListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *line = new QLineEdit(parent);
    line->setValidator(new QRegularExpressionValidator(kSheetNamePattern, line));
    return line;
}

void ListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The editor opens on the edited tab's own name, not on the current sheet's: the
    // marked tab is always the sheet shown, so the two agree wherever a user starts an
    // edit, and a tab edited from code is not offered another sheet's name.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) line->setText(index.data(Qt::DisplayRole).toString());
}

} // namespace velmora
