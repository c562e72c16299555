#pragma once
// Measuring several texts in one font: the font and the part of the measure cache's
// key that it alone gives, made once (Qt writes its key out anew at each ask, and the
// font's family is looked up in the rc lists for each font made).
#include "plot/font.h"

namespace velmora::plot {

struct MeasureFont {
    explicit MeasureFont(const QFont &f);
    QFont font;
    QString key;
};
// measure_text(s, m.font), with the key made once.
TextExtent measure_text(const QString &s, const MeasureFont &font);

} // namespace velmora::plot
