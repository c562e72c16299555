#pragma once
// The view model of one spectrum-image item (velmora.widget.vlmspewidget.specmodel):
// the item, held by reference, and the frame and region of interest in view.
//
// Nothing is cached: every read of viewdata/viewframe looks the two keys up again in
// the item held at that moment, and raises KeyError for a key it does not hold (no key
// chosen included). Direct writes of the keys emit nothing; updateview sets both and
// emits viewchanged(true). GUI thread only.
#include "velmora/utils/vlmbase/vlmspe.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class SpecModel : public QObject {
    Q_OBJECT
public:
    explicit SpecModel(std::shared_ptr<VlmSpeData> spedata);

    std::shared_ptr<VlmSpeData> model;
    std::optional<QString> currentviewroi;
    std::optional<QString> currentviewframe;
    // A pair of slots nothing here reads.
    std::optional<QString> mask[2];

    void updateview(const QString &sweep, const QString &channel);

    VlmROI &viewdata() const;
    VlmSpeFrame &viewframe() const;
    QStringList frames() const { return model->frames(); }
    Record &fileinfo() const { return model->fileinfo(); }

signals:
    void viewchanged(bool changed);
};

} // namespace velmora
