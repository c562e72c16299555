#pragma once
// A QPaintDevice that writes PostScript (PS or EPS): paths, fills, strokes,
// clipping, images and text (as outlines), all as vectors.
#include <QByteArray>
#include "plot/pagedevice.h"

#include <QPaintDevice>
#include <QSizeF>

#include <memory>

class QBrush;
class QPainterPath;
class QPen;

namespace velmora::plot {

class PsPaintEngine;

class PsDevice : public PageDevice {
public:
    // A page of width x height points. eps: encapsulated (bounding box = page);
    // otherwise a document on the paper size (points), the figure centred on it.
    // title and creator go in the header's comments, on one line each (a line break
    // or other control character becomes a blank); an empty creator names the engine.
    PsDevice(QSizeF size, bool eps, QSizeF paper = QSizeF(), const QString &title = QString(),
             const QString &creator = QString());
    ~PsDevice() override;
    QPaintEngine *paintEngine() const override;
    // The document, complete once the painter has ended.
    QByteArray data() const;

    // The same shape (painter coordinates relative to each position) drawn at n
    // positions (painter coordinates x[i], yflip - y[i]) with pen and brush, under
    // the active painter's transform and clip: written once as a procedure and
    // called at each position. Non-finite positions are skipped. False if the
    // painter's transform is not a plain translation (the caller draws instead).
    bool draw_markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *x, const double *y,
                      size_t n, double yflip);

private:
    std::unique_ptr<PsPaintEngine> engine_;
};

} // namespace velmora::plot
