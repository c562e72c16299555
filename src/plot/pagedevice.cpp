/*
 * Answers Qt's metric queries from the stored page size, taking one device unit per point.
 */
#include "plot/pagedevice.h"

#include <cmath>

namespace velmora::plot {

int PageDevice::metric(PaintDeviceMetric m) const
{
    switch (m) {
    // Rounds up so that a fractional page still fits: 595.2 points report 596, whereas the
    // millimetre cases truncate, 72 points giving 25.
    case PdmWidth: return int(std::ceil(size_.width()));
    case PdmHeight: return int(std::ceil(size_.height()));
    case PdmWidthMM: return int(size_.width() / 72.0 * 25.4);
    case PdmHeightMM: return int(size_.height() / 72.0 * 25.4);
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 72;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

} // namespace velmora::plot
