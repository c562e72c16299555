#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h"

#include "plot/colors.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace velmora::figureeditwidget {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("ColorLayout", text); }

// The colour as a QColor, or none when the engine cannot read the text.
std::optional<QColor> qcolorOf(const QString &text)
{
    try {
        const plot::Rgba c = plot::to_rgba(Value(text));
        return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

ColorLayout::ColorLayout(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    button = new QPushButton;
    button->setObjectName(QStringLiteral("colorbutton"));
    button->setFixedSize(36, 22);
    button->setToolTip(tr2("Pick a colour"));
    lineedit = new QLineEdit;
    lineedit->setObjectName(QStringLiteral("colortext"));
    row->addWidget(button);
    row->addWidget(lineedit, 1);
    connect(button, &QPushButton::clicked, this, &ColorLayout::pick);
    // A typed colour counts once the editing ends.
    connect(lineedit, &QLineEdit::editingFinished, this, [this] {
        if (lineedit->text() == color_) return;
        color_ = lineedit->text();
        showSwatch();
        emit colorChanged(color_);
    });
    initsetcolor(QStringLiteral("#000000ff"));
}

void ColorLayout::initsetcolor(const Value &color)
{
    color_ = color.isText() ? color.toString() : color.asString();
    lineedit->setText(color_);
    showSwatch();
}

void ColorLayout::showSwatch()
{
    const auto c = qcolorOf(color_);
    // The swatch shows transparency over a light checker-free ground: the alpha as is.
    const QString fill = c ? QStringLiteral("rgba(%1,%2,%3,%4)").arg(c->red()).arg(c->green()).arg(c->blue()).arg(c->alpha())
                           : QStringLiteral("#c0c0c0");
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid #808080;}").arg(fill));
    lineedit->setToolTip(c ? QString() : tr2("Not a colour the figure can draw"));
}

void ColorLayout::pick()
{
    const QColor start = qcolorOf(color_).value_or(QColor(Qt::black));
    const QColor c = QColorDialog::getColor(start, this, tr2("Select Color"), QColorDialog::ShowAlphaChannel);
    if (!c.isValid()) return;
    initsetcolor(c.name(QColor::HexRgb) + QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0')));
    emit colorChanged(color_);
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
    button->setToolTip(tr2("Choose a font"));
    row->addWidget(lineedit, 1);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, &Fontlayout::pick);
    initFont(QStringLiteral("DejaVu Sans"), QStringLiteral("normal"), QStringLiteral("normal"), 10);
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
    font_ = chosen;
    showFont();
    emit fontChanged(font_);
}

} // namespace velmora::figureeditwidget
