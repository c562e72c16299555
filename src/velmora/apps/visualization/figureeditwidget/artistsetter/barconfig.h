#pragma once
// The editor of one series of bars (BarPatchEditor, kind "barpatch"): the bar record
// "barparm" (label, edge width and style, edge and face colour, hatch, fill, width) and
// the value-label record "barlabelparm" (shown, place, padding, colour, font, number
// format). readsetting() gives {barparm, barlabelparm} with exactly these keys; other
// entries of the record (a series' error bars) are left out. A number format that does
// not format one number is taken back as soon as it is typed. Stands on the form
// ui/artistui/barpatcheditor.ui (texts under "barpatchEditorForm") and puts its three
// colour pickers and its font picker into the rows 3, 4, 10 and 9 of the form's
// formLayout_2.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_barpatcheditor.h"

#include <memory>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

// The bar rows of a bar form (label, edge width and style, edge and face colour, hatch
// and fill) and the two colour pickers, which it puts into the given rows of the
// form's formLayout_2. It fills the line-style and hatch boxes.
struct BarRows {
    template <class Form>
    BarRows(QWidget *top, Form &form, int edgeRow, int faceRow)
        : barlabel(form.barlabel), barlw(form.barlw), barls(form.barls), barhatch(form.barhatch), checkBox(form.checkBox)
    {
        init(top, form.formLayout_2, edgeRow, faceRow);
    }
    // Fills the line-style and hatch boxes (the editors call it from their
    // _initcontrol, once).
    void initcontrol();
    // A line style is found by its code, else (with styleByName) by its name, else
    // left as it was; a hatch no entry has is left as it was; stops at the first
    // missing key.
    void write(const Record &barparm);
    // label, linewidth, linestyle, fccolor, egcolor, hatch (the shown text: "" for
    // none), fill.
    Record read() const;

    QLineEdit *barlabel;
    QDoubleSpinBox *barlw;
    QComboBox *barls, *barhatch;
    QCheckBox *checkBox;
    ColorLayout *barec = nullptr, *barfc = nullptr;
    // The bar editor takes a line style given by its shown name ("dashed") too; the
    // histogram-fit editor its code only.
    bool styleByName = true;

private:
    void init(QWidget *top, QFormLayout *form, int edgeRow, int faceRow);
};

class BarPatchEditor : public ArtistEditor, public Ui_barpatchEditorForm {
    Q_OBJECT
public:
    explicit BarPatchEditor(const Record &barconfig, QWidget *parent = nullptr);
    // Stops at the first missing key, the earlier controls filled; a line style,
    // hatch or label place no entry has leaves its box as it was.
    void writesetting() override;
    Record readsetting() const override;
    // Takes back the last edit of the number format when it does not format one number.
    void checkstringvalid();
    // Fills the line-style and hatch boxes; called once, by the constructor.
    void _initcontrol();
    // The option tables, fresh on every call: line styles (codes, labels), the 21
    // hatches (None first), draw styles, markers (codes, names), fill styles.
    static std::pair<List, QStringList> linestyle();
    static List hatchstyle();
    static QStringList drawstyle();
    static std::pair<List, QStringList> markerstyle();
    static QStringList fillstyle();

    ColorLayout *barec = nullptr, *barfc = nullptr, *blcolor = nullptr;
    Fontlayout *blfont = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<BarRows> rows_;
};

// Whether text formats one number the way printf-style formatting does: exactly one
// conversion taking a whole or a fractional number ("%g", "%.2f", "%5d", "%s"; "%%" is
// a percent sign), no keys and no "*" widths.
bool formatsOneNumber(const QString &text);
// What the number-format check of the bar and contour editors writes: text applied as
// Python's % operator applies it to one value, to 5, 0.25, -5 and -0.25 in turn (the
// first and third whole numbers), one line per number up to the first the format
// cannot take ("%x" takes 5, not 0.25). all tells whether it took all four.
QStringList formatSamples(const QString &text, bool *all = nullptr);
// The check itself, on the format field after an edit: the lines are written to the
// standard output, and a format that does not take all four takes the edit back.
void checkNumberFormat(QLineEdit *field);

} // namespace velmora::figureeditwidget
