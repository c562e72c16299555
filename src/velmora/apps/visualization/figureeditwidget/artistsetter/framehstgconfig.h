#pragma once
// The frame histogram editor FrameHstgEditer ("FrameHstg", "histmesh"): the 2-D
// histogram editor's form and colour-bar block (hist2dconfig.h) cut down to one bin
// count ("bins") and one range [min, max]; the y controls and "Applied to all" are
// hidden, the range reads "Min" and "Max". GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/hist2dconfig.h"

namespace velmora::figureeditwidget {

class FrameHstgEditer : public HistColorbarEditor {
    Q_OBJECT
public:
    explicit FrameHstgEditer(const Record &frmaehistoconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

protected:
    void retranslate() override;

private:
    void nameRange();
};

} // namespace velmora::figureeditwidget
