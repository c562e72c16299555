#pragma once
// A colour control of the element editors (ColorLayout): a line edit holding the
// colour as text and a swatch button that opens the colour dialog. A colour that was
// set reads back unchanged until the user picks or types another; a picked colour is
// "#rrggbbaa". A typed text that is no colour is refused (the former text comes back).
#include "core/record.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmora::figureeditwidget {

class ColorLayout : public QWidget {
    Q_OBJECT
public:
    explicit ColorLayout(QWidget *parent = nullptr);
    // Shows a colour as the element record holds it (a text, or an RGBA list).
    void _initsetcolor(const Value &color);
    void setColor(const Value &color) { _initsetcolor(color); }
    // The colour shown, as text.
    QString color() const;

    QLineEdit *lineedit = nullptr;
    QToolButton *button = nullptr;

private:
    void showSwatch();
    void pick();
    QString last_;
};

} // namespace velmora::figureeditwidget
