#pragma once
// Row widgets that show and change one colour or one font of a figure record
// (velmora.apps.visualization.figureeditwidget.mpltool.colorbutton):
// - ColorLayout: a colour swatch button beside a line edit with the colour text. The
//   text is kept as given (any colour the engine reads); a pick in the colour dialog
//   writes "#rrggbbaa". A text the engine cannot read shows a grey swatch and is kept.
// - Fontlayout: the font of a record ({"family", "style", "weight", "size"}) as text,
//   with a button that opens the font chooser (drawfontdlg.h) on it.
// GUI thread only.
#include "core/record.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace velmora::figureeditwidget {

class ColorLayout : public QWidget {
    Q_OBJECT
public:
    explicit ColorLayout(QWidget *parent = nullptr);

    // Shows the colour; the line edit then holds its text.
    void initsetcolor(const Value &color);
    // The current colour text; assigning it shows it.
    QString color() const { return color_; }
    void setColor(const QString &color) { initsetcolor(color); }

    QPushButton *button = nullptr;
    QLineEdit *lineedit = nullptr;

signals:
    void colorChanged(const QString &color);

private:
    void showSwatch();
    void pick();
    QString color_;
};

class Fontlayout : public QWidget {
    Q_OBJECT
public:
    explicit Fontlayout(QWidget *parent = nullptr);

    void initFont(const Value &family, const Value &style, const Value &weight, const Value &size);
    // The four keys of a font record; KeyError for a missing one.
    void setfont(const Record &font);
    // {"family", "style", "weight", "size"}.
    const Record &font() const { return font_; }

    QLineEdit *lineedit = nullptr;
    QPushButton *button = nullptr;

signals:
    void fontChanged(const velmora::Record &font);

private:
    void showFont();
    void pick();
    Record font_;
};

} // namespace velmora::figureeditwidget
