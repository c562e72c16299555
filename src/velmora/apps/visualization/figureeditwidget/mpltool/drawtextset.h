#pragma once
// The text and annotation dialog "Text Editer"
// (velmora.apps.visualization.figureeditwidget.mpltool.drawtextset). It works on the
// caller's dialog record textparm:
//   {"model": none | "text" | "note", "eventsite": [x, y] (figure fraction, new texts),
//    "value": text record (existing texts)}
// and, when confirmed, writes "model" ("text" or "annotation") and a new "value":
//   text keys  "text", "xy", "fontdict", "color", "rotation", "ha", "va";
//   annotations add "xytext", "xycoords" ("data"), "textcoords" ("axes fraction"),
//     "arrowprops" {facecolor, edgecolor, arrowstyle, connectionstyle, shrinkA 5, shrinkB 5};
//   "bbox" {boxstyle, fc, ec, lw, pad} last, only while "BBox" is checked.
// A missing key of the record makes the construction fail with a KeyError. GUI thread.
#include "core/record.h"

#include "ui_drawtextnote.h"

#include <QDialog>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class MpltextEditer : public QDialog, public Ui_MplTextDia {
    Q_OBJECT
public:
    static const QStringList connectionstyle;
    // The text page and the annotation page of a new text (before the click position).
    static Record textinitparm();
    static Record notationinitparm();
    // The arrow and box style names the figure engine draws, in their registry order.
    static QStringList arrowstyles();
    static QStringList boxstyles();

    explicit MpltextEditer(Record &textparm, QWidget *parent = nullptr);

    void writetext(Record parm);
    void writenote(Record parm);
    Record readtext() const;
    Record readnote() const;
    // Writes "model" and "value" into textparm.
    void getparm();
    // Runs the dialog: the caller's record, filled, when confirmed; null otherwise.
    Record *getValue();

    Record &textparm;
    Fontlayout *textfont = nullptr;
    ColorLayout *textcolor = nullptr, *arrowfc = nullptr, *arrowec = nullptr, *bboxfc = nullptr, *bboxec = nullptr;

private:
    void initui();
    void updatcoord();
    bool isNew() const;
};

} // namespace velmora::figureeditwidget
