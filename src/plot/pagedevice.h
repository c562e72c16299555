#pragma once
// The base of the vector paint devices (SVG, PostScript): a page of width x height
// points at 72 dots per inch.
#include <QPaintDevice>
#include <QSizeF>

namespace velmora::plot {

class PageDevice : public QPaintDevice {
public:
    explicit PageDevice(QSizeF size) : size_(size) {}
    QSizeF pageSize() const { return size_; }

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    QSizeF size_;
};

} // namespace velmora::plot
