#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace velmora::vlmfig {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("Fig2DCore", text); }

QDoubleSpinBox *number(double value, double lo = -1e12, double hi = 1e12, int decimals = 4)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setValue(value);
    return box;
}

void addButtons(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// A colour as typed, or the default when it is empty.
Value colourOf(const QLineEdit *edit)
{
    const QString c = edit->text().trimmed();
    return c.isEmpty() ? Value() : Value(c);
}

} // namespace

// ---- text ---------------------------------------------------------------------------

TextDialog::TextDialog(QWidget *parent, std::pair<double, double> point) : QDialog(parent)
{
    setWindowTitle(tr2("Text Editer"));
    auto *layout = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    textOption = new QRadioButton(tr2("Figure text"));
    annotationOption = new QRadioButton(tr2("Annotation"));
    annotationOption->setChecked(true);
    kinds->addWidget(textOption);
    kinds->addWidget(annotationOption);
    layout->addLayout(kinds);
    auto *form = new QFormLayout;
    text = new QPlainTextEdit;
    text->setPlainText(tr2("Text"));
    text->setMinimumHeight(60);
    form->addRow(tr2("Text"), text);
    size = new QSpinBox;
    size->setRange(1, 200);
    size->setValue(10);
    form->addRow(tr2("Font size"), size);
    color = new QLineEdit(QStringLiteral("black"));
    form->addRow(tr2("Colour"), color);
    x = number(point.first, 0, 1);
    y = number(point.second, 0, 1);
    auto *xy = new QHBoxLayout;
    xy->addWidget(x);
    xy->addWidget(y);
    form->addRow(tr2("Position (figure fraction)"), xy);
    arrow = new QCheckBox(tr2("Arrow to a point"));
    form->addRow(QString(), arrow);
    tx = number(0.5, 0, 1);
    ty = number(0.5, 0, 1);
    auto *target = new QHBoxLayout;
    target->addWidget(tx);
    target->addWidget(ty);
    form->addRow(tr2("Arrow point (axes fraction)"), target);
    layout->addLayout(form);
    auto sync = [this] {
        const bool note = annotationOption->isChecked();
        arrow->setEnabled(note);
        tx->setEnabled(note && arrow->isChecked());
        ty->setEnabled(note && arrow->isChecked());
    };
    connect(annotationOption, &QRadioButton::toggled, this, sync);
    connect(arrow, &QCheckBox::toggled, this, sync);
    sync();
    addButtons(this, layout);
}

Record TextDialog::value() const
{
    const bool note = annotationOption->isChecked();
    Record v{{QStringLiteral("text"), text->toPlainText()},
             {QStringLiteral("xy"), List{x->value(), y->value()}},
             {QStringLiteral("fontdict"), Record{{QStringLiteral("family"), QStringLiteral("sans-serif")},
                                                 {QStringLiteral("style"), QStringLiteral("normal")},
                                                 {QStringLiteral("weight"), QStringLiteral("normal")},
                                                 {QStringLiteral("size"), size->value()}}},
             {QStringLiteral("color"), colourOf(color)}};
    if (note && arrow->isChecked()) {
        v.insert(QStringLiteral("xytext"), List{tx->value(), ty->value()});
        v.insert(QStringLiteral("arrowprops"), Record{{QStringLiteral("arrowstyle"), QStringLiteral("->")}});
    }
    return Record{{QStringLiteral("model"), note ? QStringLiteral("annotation") : QStringLiteral("text")},
                  {QStringLiteral("value"), v}};
}

std::optional<Record> TextDialog::getValue(QWidget *parent, std::pair<double, double> point)
{
    TextDialog dialog(parent, point);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.value();
}

// ---- infinite line --------------------------------------------------------------------

InfLineDialog::InfLineDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr2("Infinity Line"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    linetype = new QComboBox;
    linetype->addItem(tr2("Vertical line"), QStringLiteral("VLine"));
    linetype->addItem(tr2("Horizontal line"), QStringLiteral("HLine"));
    linetype->addItem(tr2("Line with a slope"), QStringLiteral("slopeline"));
    form->addRow(tr2("Kind"), linetype);
    pos = number(0);
    form->addRow(tr2("Position"), pos);
    min = number(0, 0, 1);
    max = number(1, 0, 1);
    form->addRow(tr2("From (axes fraction)"), min);
    form->addRow(tr2("To (axes fraction)"), max);
    slope = number(1);
    form->addRow(tr2("Slope"), slope);
    color = new QLineEdit(QStringLiteral("C3"));
    form->addRow(tr2("Colour"), color);
    layout->addLayout(form);
    auto sync = [this] { slope->setEnabled(linetype->currentData().toString() == u"slopeline"); };
    connect(linetype, &QComboBox::currentIndexChanged, this, sync);
    sync();
    addButtons(this, layout);
}

Record InfLineDialog::value() const
{
    const QString type = linetype->currentData().toString();
    Record r{{QStringLiteral("linetype"), type},
             {QStringLiteral("pos"), pos->value()},
             {QStringLiteral("min"), min->value()},
             {QStringLiteral("max"), max->value()},
             {QStringLiteral("tansform"), QStringLiteral("data")},
             {QStringLiteral("by"), QStringLiteral("slope")},
             {QStringLiteral("xy1"), type == u"HLine" ? List{0.0, pos->value()} : List{pos->value(), 0.0}},
             {QStringLiteral("slope"), slope->value()}};
    if (const Value c = colourOf(color); !c.isNull()) r.insert(QStringLiteral("color"), c);
    return r;
}

std::optional<Record> InfLineDialog::getValue(QWidget *parent)
{
    InfLineDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.value();
}

// ---- span -------------------------------------------------------------------------------

InfSpanDialog::InfSpanDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr2("Infinity Span"));
    auto *layout = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    vertical = new QRadioButton(tr2("Vertical span"));
    horizontal = new QRadioButton(tr2("Horizontal span"));
    vertical->setChecked(true);
    kinds->addWidget(vertical);
    kinds->addWidget(horizontal);
    layout->addLayout(kinds);
    auto *form = new QFormLayout;
    lo = number(0);
    hi = number(1);
    form->addRow(tr2("From"), lo);
    form->addRow(tr2("To"), hi);
    color = new QLineEdit(QStringLiteral("C0"));
    form->addRow(tr2("Colour"), color);
    alpha = number(0.3, 0, 1, 2);
    alpha->setSingleStep(0.05);
    form->addRow(tr2("Opacity"), alpha);
    layout->addLayout(form);
    addButtons(this, layout);
}

Record InfSpanDialog::value() const
{
    const bool v = vertical->isChecked();
    const double a = std::min(lo->value(), hi->value()), b = std::max(lo->value(), hi->value());
    Record r{{QStringLiteral("spantype"), v ? QStringLiteral("vspan") : QStringLiteral("hspan")},
             {QStringLiteral("xmin"), v ? a : 0.0},
             {QStringLiteral("xmax"), v ? b : 1.0},
             {QStringLiteral("ymin"), v ? 0.0 : a},
             {QStringLiteral("ymax"), v ? 1.0 : b},
             {QStringLiteral("alpha"), alpha->value()}};
    if (const Value c = colourOf(color); !c.isNull()) r.insert(QStringLiteral("color"), c);
    return r;
}

std::optional<Record> InfSpanDialog::getValue(QWidget *parent)
{
    InfSpanDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.value();
}

} // namespace velmora::vlmfig
