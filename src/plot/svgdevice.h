#pragma once
// A QPaintDevice that writes SVG 1.1: paths, fills, strokes (widths, caps, joins,
// dashes), clipping, images (embedded PNG) and text as <text> elements. Markers
// repeated at many positions are written once and placed with <use>.
#include <QByteArray>
#include "plot/pagedevice.h"

#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainterPath;
class QPen;
class QBrush;

namespace velmora::plot {

class SvgPaintEngine;

class SvgDevice : public PageDevice {
public:
    // A drawing of width x height points (the user unit).
    // creator, when given, is written as the document's Dublin Core creator.
    SvgDevice(QSizeF size, const QString &title = QString(), const QString &description = QString(),
              const QString &creator = QString());
    ~SvgDevice() override;
    QPaintEngine *paintEngine() const override;
    // The document, complete once the painter has ended.
    QByteArray data() const;

    // The same shape (painter coordinates relative to each position) drawn at n
    // positions (painter coordinates, x[i], yflip - y[i]) with pen and brush, under
    // the active painter's transform and clip. Positions outside the clip (by more
    // than the shape's extent) and non-finite ones are skipped. False if the
    // painter's transform is not a plain translation (the caller draws instead).
    bool draw_markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *x, const double *y, size_t n, double yflip);

private:
    std::unique_ptr<SvgPaintEngine> engine_;
};

} // namespace velmora::plot
