#pragma once
// Small helpers the axes editors fill and read their controls with: lists read by
// position or by their shown names, numbers of a record, and the colour and font rows
// placed in the cells their forms leave empty. GUI thread only.
#include "core/record.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <utility>

class QComboBox;
class QDoubleSpinBox;

namespace velmora::figureeditwidget {

// A list read by position: the item at the position of a text value among values
// becomes current; a value the list does not hold leaves it as it is.
void selectValue(QComboBox *box, const QStringList &values, const Value &v);
// The value at the selected position, or the shown text.
QString valueOf(const QComboBox *box, const QStringList &values);
// A list of names shown as they are (locators, formatters): selected by its text.
void selectText(QComboBox *box, const Value &v);
// TypeError naming the key for a value that is no number.
double numberOf(const Value &v, const QString &key);
bool oneOf(const QString &s, std::initializer_list<const char *> names);

// Numbers shown in boxes of fewer decimals than the record holds (a figure size or a
// margin the layout computed): read back as held while the box still shows what it was
// given, as the box holds it once changed (or when the box clamped it to its range). An OK without an edit so leaves the figure
// as it was, where the rounded values moved the axes and resized the figure.
class HeldNumbers {
public:
    void show(QDoubleSpinBox *box, double v);
    double read(const QDoubleSpinBox *box) const;

private:
    std::map<const QDoubleSpinBox *, std::pair<double, double>> held_;  // box -> (shown, held)
};

// A colour or font row of fixed height, made on the editor, in the field of a form's
// row or in a cell of a grid.
template <class Row>
Row *placeRow(QWidget *owner, QFormLayout *form, int row)
{
    auto *w = new Row(owner);
    w->setFixedHeight(25);
    form->setWidget(row, QFormLayout::FieldRole, w);
    return w;
}

template <class Row>
Row *placeCell(QWidget *owner, QGridLayout *grid, int row, int col)
{
    auto *w = new Row(owner);
    w->setFixedHeight(25);
    grid->addWidget(w, row, col, 1, 1);
    return w;
}

} // namespace velmora::figureeditwidget
