#pragma once
// Controls for the lists of an element record: ColorList shows one colour row
// (colorbutton.h's ColorLayout) per entry of a colour list; number lists take the
// one-row value table of listtableeditor.h. GUI thread only. fieldControl places a
// control in the empty field of a form row.
#include "core/record.h"

#include <QFormLayout>
#include <QStringList>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace velmora::figureeditwidget {

class ColorLayout;

// A new control of the editor, put into the field of the form's row.
template <class Control>
Control *fieldControl(QFormLayout *form, int row, QWidget *editor)
{
    auto *control = new Control(editor);
    form->setWidget(row, QFormLayout::FieldRole, control);
    return control;
}

class ColorList : public QWidget {
    Q_OBJECT
public:
    explicit ColorList(QWidget *parent = nullptr);
    // One row per colour of the list (texts, or RGBA lists shown as "#rrggbbaa").
    void setColors(const List &colors);
    // The colours shown, as text, in order.
    List colors() const;
    int count() const { return int(rows_.size()); }
    // The row of entry i, made now if it was not yet.
    ColorLayout *row(int i) const;
    // The rows scroll in here: a long list keeps every row at its own height and
    // shows at most kShownRows of them at once.
    QScrollArea *scrollArea() const { return scroll_; }
    static constexpr int kShownRows = 6;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The rows are made as they come into view (and a screen on either side), each
    // placed at its own place in the list: a pie of 20,000 wedges took seconds to make
    // its rows before its editor showed. An entry without a row yet is held as text.
    ColorLayout *makeRow(size_t i) const;
    void placeRows() const;

    QScrollArea *scroll_;
    QWidget *inner_;
    mutable std::vector<ColorLayout *> rows_;   // nullptr: not made yet
    QStringList texts_;                         // each entry as its row shows it
};

// The colour-list row of the element editors under the name they know it by: one
// colour per data series, its length and order kept.
using ColorListLayout = ColorList;

// The colour list a record holds under key, as it holds it: the editors hand the
// entries to their rows unchecked (KeyError without the key, TypeError for a value that
// is no list). A colour the element cannot draw is its own to refuse when applied.
List colourList(const Record &record, const QString &key);

} // namespace velmora::figureeditwidget
