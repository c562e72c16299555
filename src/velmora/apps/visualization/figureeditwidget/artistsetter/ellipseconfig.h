#pragma once
// The ellipse editor (EllipseEditor) of an "ellipseparm" record (kind "ellipse"): the
// marker rows of the scatter editor (rows 0 to 11 of its form, with gaps), then the
// ellipse's line width, line style, edge colour "ec" and face colour "fc", and its
// size in standard deviations "nstd". readsetting() gives the eleven keys in the order
// linelabel … fillstyle, linewidth, linestyle, fc, ec, and "nstd" last only when the
// record it holds has one. The editor stands on the form ui/artistui/ellipseeditor.ui
// (texts under "ellipseEditorForm") and puts its four colour pickers into the rows 9,
// 10, 18 and 19 the form leaves empty; "Applied to all scatter" emits applyall.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "ui_ellipseeditor.h"

namespace velmora::figureeditwidget {

class EllipseEditor : public ArtistEditor, public Ui_ellipseEditorForm {
    Q_OBJECT
public:
    explicit EllipseEditor(const Record &ellipseconfig, QWidget *parent = nullptr);
    // The marker rows, then linewidth, linestyle, ec, fc and, when present, nstd;
    // stops at the first missing key or code outside its list, earlier rows filled.
    void writesetting() override;
    Record readsetting() const override;
    // The editor's option tables (those of the scatter editor), fresh on every call:
    // markers (codes, names), line styles (codes, labels), fill styles.
    static std::pair<List, QStringList> markerstyle();
    static std::pair<List, QStringList> linestyle();
    static QStringList fillstyle();
    // Fills the line-style box (the marker rows fill the marker and fill-style boxes
    // when they are made); called once, by the constructor.
    void _initcontrol();

    ColorLayout *eccolor = nullptr, *fccolor = nullptr;   // the markers
    ColorLayout *eccolor2 = nullptr, *fccolor2 = nullptr; // the ellipse

protected:
    void retranslate() override;

private:
    std::unique_ptr<MarkerRows> rows_;
};

} // namespace velmora::figureeditwidget
