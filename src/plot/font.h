#pragma once
// Font properties and text measurement.
//
// Sizes are in points; the renderer works in pixels, size * dpi / 72. All paint
// devices of the engine have a logical resolution of 72 dpi, so a QFont's point
// size equals its pixel size there (see qfont()).
#include "core/record.h"

#include <QFont>
#include <QPainterPath>
#include <QStringList>

namespace velmora::plot {

class RcParams;

struct FontProperties {
    QStringList family{QStringLiteral("sans-serif")};
    QString style = QStringLiteral("normal");     // normal, italic, oblique
    QString variant = QStringLiteral("normal");   // normal, small-caps
    Value weight = QStringLiteral("normal");      // a name or 100..900, kept as given
    QString stretch = QStringLiteral("normal");
    double size = 10.0;                           // points

    // The rc defaults ("font.family", "font.size", ...).
    static FontProperties from_rc(const RcParams &rc);
    // Reads a font dictionary: family/fontfamily/name/fontname, style/fontstyle,
    // weight/fontweight, size/fontsize (numbers or size names), variant, stretch.
    void update(const Record &fontdict, const RcParams &rc);
    // Sets the size from a number or a size name; ValueError for an unknown name.
    void set_size(const Value &v, const RcParams &rc);
    void set_weight(const Value &v);
    void set_style(const QString &s);
    void set_family(const Value &v);

    int weight_number() const;
    // The family that is used: the first of the family list (generic names through
    // the rc family lists) that the system has, DejaVu Sans when none is there.
    QString get_name(const RcParams &rc) const;
    // A QFont for drawing at pixel_size pixels on a 72 dpi device.
    QFont qfont(const RcParams &rc, double pixel_size) const;

    bool operator==(const FontProperties &o) const;
};

// Ink extent of a single line of text (no mathtext), in pixels: width, height
// above the baseline plus descent (height), descent below the baseline, and the
// advance width. Empty text has zero extent.
struct TextExtent {
    double width = 0, height = 0, descent = 0, advance = 0, left_bearing = 0;
};
TextExtent measure_text(const QString &s, const QFont &font);
// Measuring several texts in one font: the font and the part of the measure cache's
// key that it alone gives, made once (Qt writes its key out anew at each ask, and the
// font's family is looked up in the rc lists for each font made).
struct MeasureFont {
    explicit MeasureFont(const QFont &f);
    QFont font;
    QString key;
};
// measure_text(s, m.font), with the key made once.
TextExtent measure_text(const QString &s, const MeasureFont &font);
// The exact ink box of a text from its glyph outlines (Qt's y axis: negative
// above the baseline), cached. Thread-safe.
QRectF ink_rect(const QString &s, const QFont &font);
// Forgets every measured text and glyph box; with glyph_boxes false, texts are measured
// from their whole outlines again, as before glyph boxes were kept (for tests that
// compare the two).
void reset_text_measures(bool glyph_boxes = true);
// The outline of a text with its baseline start at origin, sized for the engine's
// 72 dpi devices (QPainterPath::addText alone would use the screen resolution).
QPainterPath text_path(const QString &s, const QFont &font, QPointF origin = QPointF());

// Whether a family name is installed (with the engine's metric-compatible aliases:
// Times New Roman -> Liberation Serif, Arial -> Liberation Sans, ...).
QString resolve_family(const QString &family);

// A family's own name: Qt names a family that several foundries make with the foundry
// ("Nimbus Sans [urw]"), a name no other program knows.
QString family_without_foundry(const QString &family);

// matplotlib's weight names to numbers; -1 when unknown.
int weight_from_name(const QString &name);

} // namespace velmora::plot
