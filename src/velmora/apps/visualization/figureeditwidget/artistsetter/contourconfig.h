#pragma once
// The contour-set editor (ContourEditer) of the contour-line ("QuadContourSet") and
// filled-contour ("QuadContourSetfill") records, on the form ui/artistui/qcseditor.ui:
// the colour block of pcmconfig.h (rows 0 to 15), then the contour lines (clineparm
// {linewidth, linestyle}, lines only) and the contour labels (clabelparm {font, fmt},
// with color for filled contours; absent when "Exist" is unticked).
//
// A record without clineparm is a filled one: its line row is hidden and its label
// colour shown. The label format keeps to printf texts that take one number (%g,
// %.2f m, %5.2f%%); an edit that does not is taken back. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"
#include "ui_qcseditor.h"

#include <utility>

namespace velmora::figureeditwidget {

class ContourEditer : public ArtistEditor, public Ui_qcsedit {
    Q_OBJECT
public:
    explicit ContourEditer(const Record &pcmconfig, QWidget *parent = nullptr);
    void writesetting() override;
    // Needs a writesetting first (whether the record is a filled one).
    Record readsetting() const override;
    // Takes back the latest edit of the label format when it is no format of one number.
    void checkstringvalid();
    // The line-style codes and the names the style box shows, in the same order.
    static std::pair<QStringList, QStringList> linestyle();
    // Whether text is a printf format of exactly one number: one conversion of type d,
    // i, u, e, E, f, F, g, G, s, r or a, any other text and doubled percent signs.
    static bool isNumberFormat(const QString &text);

    std::unique_ptr<ColourMapControls> colourmap;
    Fontlayout *clabelfont = nullptr;
    ColorLayout *clcolor = nullptr;
    bool isfill = false;

protected:
    void retranslate() override;

private:
    Record labelfont_;
};

} // namespace velmora::figureeditwidget
