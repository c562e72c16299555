#pragma once
// Math text: the TeX-like subset of matplotlib's mathtext that figure labels use.
//
// A text is math when it holds an even, non-zero number of unescaped dollar signs;
// the parts between dollars are laid out as formulas, the rest in the text's own
// font. Supported: super- and subscripts (x^2, x_{i}, x_i^2), \frac, \dfrac,
// \sqrt and \sqrt[n], Greek letters, the common operator, relation, arrow and
// miscellaneous symbols, \mathrm/\mathit/\mathbf/\mathsf/\mathtt/\mathcal/\text,
// \left/\right delimiters, accents (\hat \bar \vec \dot \ddot \tilde \overline)
// and the TeX spaces (\, \: \; \! \quad \qquad \ ~).
#include "plot/font.h"

#include <QFont>
#include <QString>

#include <vector>

namespace velmora::plot {

class RcParams;

struct MathGlyph {
    QString text;
    QFont font;
    double x = 0, y = 0;           // baseline start, y upwards from the layout baseline
    double sx = 1.0, sy = 1.0;     // stretch (radicals, tall delimiters)
};

struct MathRule {
    double x = 0, y = 0, w = 0, h = 0;   // y: bottom edge, upwards from the baseline
};

struct MathLayout {
    double width = 0;      // advance width
    double height = 0;     // above the baseline
    double depth = 0;      // below the baseline
    // Ink extent (including rules), relative to the origin on the baseline.
    double ink_x0 = 0, ink_x1 = 0, ink_y0 = 0, ink_y1 = 0;
    std::vector<MathGlyph> glyphs;
    std::vector<MathRule> rules;
};

// Counts unescaped dollar signs: math when even and non-zero.
bool is_math_text(const QString &s);

// Lays out a math text at the given font (its size in points) for dpi. A syntax
// error raises ValueError with a message in the style of matplotlib's parser.
MathLayout layout_math(const QString &s, const FontProperties &prop, const RcParams &rc, double dpi);

// Refuses math text the parser cannot lay out, for a text taken now and drawn later
// (a label, a title): ValueError "the <what> '<s>' cannot be drawn: <the parser's
// error>". Other texts pass.
void require_drawable_math(const QString &s, const QString &what, const RcParams &rc);

// Text with the dollars and the most common commands replaced by their characters
// (for places that show math text as plain text).
QString math_to_plain(const QString &s);

} // namespace velmora::plot
