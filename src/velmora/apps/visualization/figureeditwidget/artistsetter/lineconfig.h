#pragma once
// The line editor (LineEditor) of a line record "lineparm" (kind "Line2d"): label,
// width, line style, draw style, colour, and the marker's style, size, edge width,
// edge and face colour and fill style; "Applied to all Lines" emits applyall.
// readsetting() gives the eleven keys, whatever else the record held; the widths and
// sizes are held to the spin boxes' 0 to 99.99 with two decimals.
// The editor is built on the form ui/artistui/lineeditor.ui (texts under the context
// "LineEditorForm") and puts its three colour pickers into the colour rows the form
// leaves empty.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_lineeditor.h"

#include <memory>

namespace velmora::figureeditwidget {

class ColorLayout;

// The line rows of a line form (label, line and marker settings) as the line editor and
// the band editor share them: the form's fields and the three colour pickers, which
// it puts into the form's colour rows 5, 10 and 11. It fills the combo boxes.
struct LineRows {
    template <class Form>
    LineRows(QWidget *top, Form &form)
        : linelabeledit(form.linelabeledit), linewidth(form.linewidth), markersize(form.markersize),
          markeredgewidth(form.markeredgewidth), comboBox_linestyle(form.comboBox_linestyle),
          comboBox_drawstyle(form.comboBox_drawstyle), comboBox_markerstyle(form.comboBox_markerstyle),
          comboBox_fs(form.comboBox_fs)
    {
        init(top, form.formLayout);
    }
    void write(const Record &lineparm);
    Record read() const;

    QLineEdit *linelabeledit;
    QDoubleSpinBox *linewidth, *markersize, *markeredgewidth;
    QComboBox *comboBox_linestyle, *comboBox_drawstyle, *comboBox_markerstyle, *comboBox_fs;
    ColorLayout *linecolor = nullptr, *eccolor = nullptr, *fccolor = nullptr;

private:
    void init(QWidget *top, QFormLayout *form);
};

class LineEditor : public ArtistEditor, public Ui_LineEditorForm {
    Q_OBJECT
public:
    explicit LineEditor(const Record &lineconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    LineRows *rows = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
