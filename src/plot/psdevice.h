#pragma once
// A QPaintDevice that writes PostScript (PS or EPS): paths, fills, strokes,
// clipping, images and text (as outlines), all as vectors.
#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>

#include <memory>

namespace velmora::plot {

class PsPaintEngine;

class PsDevice : public QPaintDevice {
public:
    // A page of width x height points. eps: encapsulated (bounding box = page);
    // otherwise a document on the paper size (points), the figure centred on it.
    PsDevice(QSizeF size, bool eps, QSizeF paper = QSizeF(), const QString &title = QString());
    ~PsDevice() override;
    QPaintEngine *paintEngine() const override;
    // The document, complete once the painter has ended.
    QByteArray data() const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    QSizeF size_;
    std::unique_ptr<PsPaintEngine> engine_;
};

} // namespace velmora::plot
