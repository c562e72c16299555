#pragma once
// The "Extract Spectrum" dialog (velmora.widget.vlmspewidget.specdatakit): which part
// of the image, which frames, the x unit with the laser wavelength a Raman shift needs
// (the field is enabled only for the Raman shift), mean or sum, and whether to remove
// the background. getValue runs it and returns
// {"sectionrange": "full"|"roi", "framerange": "current"|"all",
//  "xunit": [index, shown text], "laser": nm, "method": "mean"|"sum", "removerf": bool},
// or nothing when cancelled. The method is read by its position, so a translated item
// text still gives "mean" or "sum".
#include "core/record.h"

#include <QDialog>
#include <QString>

#include <optional>


namespace velmora {

namespace fetchdata {
// The form's texts: QCoreApplication::translate("DialogFetchData", source, disambiguation).
QString formText(const char *source, const char *disambiguation);
} // namespace fetchdata
} // namespace velmora

#include "ui_fetchdata.h"

namespace velmora {

class CrossSectionTool : public QDialog, public fetchdata::Ui_DialogFetchData {
    Q_OBJECT
public:
    explicit CrossSectionTool(QWidget *parent = nullptr);
    void updateui();
    // The choices as they stand (what OK returns).
    Record values() const;
    std::optional<Record> getValue();
};

} // namespace velmora
