#pragma once
// Row widgets that show and change one colour or one font of a figure record
// (velmora.apps.visualization.figureeditwidget.mpltool.colorbutton):
// - ColorLayout: a line edit holding the colour as text and a swatch button that opens
//   the colour dialog. A colour that was set reads back unchanged until the user picks
//   or types another; a picked colour is "#rrggbbaa". A typed text that is no colour
//   is refused: the former text comes back and a tip at the row says so.
// - Fontlayout: the font of a record ({"family", "style", "weight", "size"}) as text,
//   with a button that opens the font chooser (drawfontdlg.h) on it.
// GUI thread only.
#include "core/record.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::figureeditwidget {

class ColorLayout : public QWidget {
    Q_OBJECT
public:
    explicit ColorLayout(QWidget *parent = nullptr);
    // Shows a colour as a record holds it (a text, or an RGBA list).
    void _initsetcolor(const Value &color);
    void setColor(const Value &color) { _initsetcolor(color); }
    // The text a row shows for a colour as a record holds it.
    static QString textOf(const Value &color);
    // The colour shown, as text.
    QString color() const;

    QLineEdit *lineedit = nullptr;
    QToolButton *button = nullptr;

signals:
    // A colour the user picked or typed.
    void colorChanged(const QString &color);

protected:
    // The button's tool tip follows a switch of the interface language.
    void changeEvent(QEvent *event) override;

private:
    void showSwatch();
    void pick();
    QString last_;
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void showFont();
    void pick();
    Record font_;
};

} // namespace velmora::figureeditwidget
