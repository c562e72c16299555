#pragma once
// The scatter editor (ScatterEditor) of a marker record "scatterparm" (kinds
// "scatter", "scatter3d"): label, marker style, size, edge width, edge and face colour
// and fill style. readsetting() gives exactly these seven keys; sizes are held to the
// spin boxes' 0 to 99.99 with two decimals. The editor stands on the form
// ui/artistui/scattereditor.ui (texts under "ScatterEditorForm") and puts its two
// colour pickers into the rows 5 and 6 the form leaves empty; "Applied to all
// scatter" emits applyall.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_scattereditor.h"

#include <memory>

namespace velmora::figureeditwidget {

class ColorLayout;

// The marker rows of a scatter or ellipse form (label, marker style, size, edge width,
// edge and face colour, fill style) and the two colour pickers, which it puts into the
// given rows of the form. It fills the marker and fill-style combo boxes.
struct MarkerRows {
    template <class Form>
    MarkerRows(QWidget *top, Form &form, int edgeRow, int faceRow)
        : linelabeledit(form.linelabeledit), markersize(form.markersize), markeredgewidth(form.markeredgewidth),
          comboBox_markerstyle(form.comboBox_markerstyle), comboBox_fs(form.comboBox_fs)
    {
        init(top, form.formLayout, edgeRow, faceRow);
    }
    // Stops at the first missing key or marker outside the list (ValueError), the
    // earlier rows filled; a fill style not in the list leaves its box as it was.
    void write(const Record &scatterparm);
    // The seven keys, in their order.
    Record read() const;

    QLineEdit *linelabeledit;
    QDoubleSpinBox *markersize, *markeredgewidth;
    QComboBox *comboBox_markerstyle, *comboBox_fs;
    ColorLayout *eccolor = nullptr, *fccolor = nullptr;

private:
    void init(QWidget *top, QFormLayout *form, int edgeRow, int faceRow);
};

class ScatterEditor : public ArtistEditor, public Ui_ScatterEditorForm {
    Q_OBJECT
public:
    explicit ScatterEditor(const Record &scatterconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *eccolor = nullptr, *fccolor = nullptr;

protected:
    void retranslate() override;

private:
    std::unique_ptr<MarkerRows> rows_;
};

} // namespace velmora::figureeditwidget
