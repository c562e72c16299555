#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h"

#include "plot/colors.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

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
        const bool changed = lineedit->text() != last_;
        const bool valid = qcolorOf(lineedit->text()).isValid();
        if (valid) {
            last_ = lineedit->text();
            lineedit->setToolTip(QString());
        } else {
            // The former colour comes back; it came back without a word, so a mistyped
            // colour looked taken until the figure showed the old one.
            const QString typed = lineedit->text();
            lineedit->setText(last_);
            const QString why = last_.isEmpty()
                                    ? QCoreApplication::translate("ColorLayout", "\"%1\" is not a colour.").arg(typed)
                                    : QCoreApplication::translate("ColorLayout", "\"%1\" is not a colour: the row keeps %2.")
                                          .arg(typed, last_);
            lineedit->setToolTip(why);
            QToolTip::showText(lineedit->mapToGlobal(QPoint(0, lineedit->height())), why, lineedit);
        }
        showSwatch();
        if (changed && valid) emit colorChanged(last_);
    });
    _initsetcolor(QStringLiteral("#000000ff"));
}

QString ColorLayout::textOf(const Value &color)
{
    if (color.isText()) return color.toString();
    if (!color.isNull()) return plot::to_hex(color, true);
    return QString();
}

void ColorLayout::_initsetcolor(const Value &color)
{
    const QString text = textOf(color);
    last_ = text;
    lineedit->setText(text);
    lineedit->setToolTip(QString());
    showSwatch();
}

QString ColorLayout::color() const { return lineedit->text(); }

void ColorLayout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        button->setToolTip(QCoreApplication::translate("ColorLayout", "Choose a colour"));
    QWidget::changeEvent(event);
}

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
    emit colorChanged(text);
}

// ---- font -------------------------------------------------------------------------

Fontlayout::Fontlayout(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    lineedit = new QLineEdit;
    lineedit->setObjectName(QStringLiteral("fonttext"));
    lineedit->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(QStringLiteral("fontbutton"));
    button->setFixedSize(25, 22);
    // The themes pad push buttons wider than this one: its three dots keep the room.
    button->setStyleSheet(QStringLiteral("padding: 0px;"));
    button->setToolTip(QCoreApplication::translate("ColorLayout", "Choose a font"));
    row->addWidget(lineedit, 1);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, &Fontlayout::pick);
    initFont(QStringLiteral("DejaVu Sans"), QStringLiteral("normal"), QStringLiteral("normal"), 10);
}

void Fontlayout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        button->setToolTip(QCoreApplication::translate("ColorLayout", "Choose a font"));
    QWidget::changeEvent(event);
}

void Fontlayout::initFont(const Value &family, const Value &style, const Value &weight, const Value &size)
{
    font_ = Record{{QStringLiteral("family"), family},
                   {QStringLiteral("style"), style},
                   {QStringLiteral("weight"), weight},
                   {QStringLiteral("size"), size}};
    showFont();
}

void Fontlayout::setfont(const Record &font)
{
    initFont(font.at(QStringLiteral("family")), font.at(QStringLiteral("style")), font.at(QStringLiteral("weight")),
             font.at(QStringLiteral("size")));
}

void Fontlayout::showFont()
{
    lineedit->setText(QStringLiteral("%1, %2, %3, %4")
                          .arg(font_.at(QStringLiteral("family")).asString(), font_.at(QStringLiteral("style")).asString(),
                               font_.at(QStringLiteral("weight")).asString(), font_.at(QStringLiteral("size")).asString()));
    lineedit->setCursorPosition(0);
    lineedit->setToolTip(lineedit->text());
}

void Fontlayout::pick()
{
    // The chooser works on a copy: a cancel leaves the row as it was. A font the
    // chooser cannot show (a size that is no standard size, say) is given its
    // nearest choices first.
    Record edited = font_;
    MplFont::fitToLists(edited);
    const Record start = edited;
    MplFont chooser(edited, this);
    const Record chosen = chooser.getValue();
    if (chosen == start) return;
    // Only what the user picked changes: a part of the font that was fitted to the
    // lists and not picked keeps its own value (a weight of 700 or a size of 10.5 went
    // to the list's entry when another part was changed).
    for (const char *key : {"family", "style", "weight", "size"}) {
        const QString k = QString::fromLatin1(key);
        if (chosen.value(k) != start.value(k)) font_.insert(k, chosen.value(k));
    }
    showFont();
    emit fontChanged(font_);
}

} // namespace velmora::figureeditwidget
