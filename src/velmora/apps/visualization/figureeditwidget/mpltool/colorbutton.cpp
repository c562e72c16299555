#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "plot/colors.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace velmora::figureeditwidget {

namespace {

// The colour as Qt draws it, or an invalid colour for a text that is none.
QColor qcolorOf(const QString &text)
{
    if (text.isEmpty() || !plot::is_color_like(Value(text))) return {};
    try {
        const plot::Rgba c = plot::to_rgba(Value(text));
        return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

ColorLayout::ColorLayout(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    lineedit = new QLineEdit(this);
    button = new QToolButton(this);
    button->setToolTip(QCoreApplication::translate("ColorLayout", "Choose a colour"));
    button->setFixedSize(40, 22);
    row->addWidget(lineedit, 1);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, &ColorLayout::pick);
    connect(lineedit, &QLineEdit::editingFinished, this, [this] {
        if (qcolorOf(lineedit->text()).isValid()) last_ = lineedit->text();
        else lineedit->setText(last_);
        showSwatch();
    });
    _initsetcolor(QStringLiteral("#000000ff"));
}

void ColorLayout::_initsetcolor(const Value &color)
{
    QString text;
    if (color.isText()) text = color.toString();
    else if (!color.isNull()) text = plot::to_hex(color, true);
    last_ = text;
    lineedit->setText(text);
    showSwatch();
}

QString ColorLayout::color() const { return lineedit->text(); }

void ColorLayout::showSwatch()
{
    const QColor c = qcolorOf(lineedit->text());
    button->setStyleSheet(c.isValid() ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name(QColor::HexArgb))
                                      : QString());
}

void ColorLayout::pick()
{
    QColor start = qcolorOf(lineedit->text());
    if (!start.isValid()) start = Qt::black;
    const QColor c = QColorDialog::getColor(start, this, QCoreApplication::translate("ColorLayout", "Colour"),
                                            QColorDialog::ShowAlphaChannel);
    if (!c.isValid()) return;
    const QString text = QStringLiteral("#%1%2%3%4")
                             .arg(c.red(), 2, 16, QLatin1Char('0'))
                             .arg(c.green(), 2, 16, QLatin1Char('0'))
                             .arg(c.blue(), 2, 16, QLatin1Char('0'))
                             .arg(c.alpha(), 2, 16, QLatin1Char('0'));
    _initsetcolor(text);
}

} // namespace velmora::figureeditwidget
