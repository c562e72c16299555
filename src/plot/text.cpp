/*
 * Lays out, measures and draws text of one or more lines, with rotation, alignment, math and an
 * optional background box, and builds on that an annotation with an arrow to a second point.
 * Drawing and hit testing both go through layout(), which places lines around the text's position
 * and keeps its result for one dpi; the position itself, from xy_display(), is added later.
 * Setters that change the shape therefore call invalidate(), while those that just move or
 * recolour call stale(). The box and the arrow hold placeholder geometry until
 * update_bbox_position_size() and update_positions() run, so these come before any drawing or
 * measuring of them.
 */
#include "plot/text.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <QFontMetricsF>

#include <cmath>
#include <functional>
#include <optional>

namespace velmora::plot {

namespace {

// Ink extents land on whole pixels, as hinted glyph boxes do.
double roundPx(double v)
{
    // Halves go away from zero, so 2.5 becomes 3.
    return std::round(v);
}

} // namespace

namespace {

// The metrics of one line; a plain line is measured in the font that `font` makes
// (once for all the lines of a text: the font's family is looked up in the rc lists and
// its key written for each font made).
LineMetrics line_metrics(const QString &line, const FontProperties &fp, const RcParams &rc, double dpi,
                         bool parse_math, const std::function<const MeasureFont &()> &font)
{
    // In the result h is the full height and d the part below the baseline, so h - d is the rise
    // above it. layout() relies on this split.
    LineMetrics m;
    // An empty line is not measured. layout() raises its height and depth to those of "lp", so a
    // blank line still takes up room.
    if (line.isEmpty())
        return m;
    if (parse_math && is_math_text(line)) {
        m.math = true;
        m.layout = layout_math(line, fp, rc, dpi);
        const MathLayout &L = m.layout;
        // matplotlib's raster extent: the ink with one pixel around it, the
        // height counting the depth twice (its image is that tall).
        const double xmin = std::min(L.ink_x0, 0.0) - 1, xmax = std::max(L.ink_x1, 0.0) + 1;
        // The ink's y values run up from the baseline; subtracting them from the height turns them
        // into distances down from the top. The zero in min and max keeps the origin inside the
        // extent even when the ink starts beyond it.
        const double ymin = std::min(L.height - L.ink_y1, 0.0) - 1;
        const double ymax = std::max(L.height - L.ink_y0, 0.0) + 1;
        const double span = ymax - ymin;
        m.w = xmax - xmin;
        // With height 10, depth 3 and ink from -3 to 10, ymin is -1 and ymax is 14, so span is 15,
        // d is 5 and h is 17.
        m.d = span - L.height;
        m.h = (span - L.depth) + m.d;
        return m;
    }
    // The font is asked for only on this path, so a text made of math lines alone needs it just
    // for the "lp" reference line.
    const TextExtent e = measure_text(line, font());
    // The parts above and below the baseline are rounded separately, and h is their sum. A height
    // of 12.8 with descent 3.4 gives 9 + 3 = 12, not 13. The width stays unrounded.
    const double top = roundPx(std::max(0.0, e.height - e.descent));
    const double bottom = roundPx(e.descent);
    m.w = e.advance;
    m.h = top + bottom;
    m.d = bottom;
    return m;
}

// Makes the font of fp at dpi when first asked and keeps it.
struct LazyMeasureFont {
    // References, not copies: the font properties and rc values must outlive this object, which is
    // why it is used as a local variable within one call.
    const FontProperties &fp;
    const RcParams &rc;
    double dpi;
    std::optional<MeasureFont> made;
    const MeasureFont &operator()()
    {
        // Points become pixels here: 12 points at 96 dpi make a 16 pixel font.
        if (!made) made.emplace(fp.qfont(rc, fp.size * dpi / 72.0));
        return *made;
    }
};

} // namespace

LineMetrics text_line_metrics(const QString &line, const FontProperties &fp, const RcParams &rc, double dpi,
                              bool parse_math)
{
    LazyMeasureFont font{fp, rc, dpi, std::nullopt};
    // std::function copies what it is given, so std::ref is needed for the font to be made and
    // kept in this object and not in a copy.
    return line_metrics(line, fp, rc, dpi, parse_math, std::ref(font));
}

// ---------------------------------------------------------------------------
// Text

Text::Text(double x, double y, const QString &text, const RcParams *rc) : Artist(rc), x_(x), y_(y), text_(text)
{
    zorder_ = 3;
    // The constructor's rc parameter hides the method of the same name, hence this->rc() for the
    // lookups.
    color_ = this->rc().get(QStringLiteral("text.color"));
    font_ = FontProperties::from_rc(this->rc());
    parse_math_ = this->rc().flag(QStringLiteral("text.parse_math"));
}

Text::~Text() = default;

bool Text::isinstance(const QString &name) const
{
    return name == QLatin1String("Text") || Artist::isinstance(name);
}

void Text::set_figure(Figure *f)
{
    // The box is a separate artist and has to follow the text to its figure. A box made later
    // picks up the figure in set_bbox().
    Artist::set_figure(f);
    if (bbox_)
        bbox_->set_figure(f);
}

void Text::set_text(const QString &t)
{
    text_ = t;
    invalidate();
}

void Text::set_position(Point p)
{
    x_ = p.x;
    y_ = p.y;
    stale();
}

void Text::set_x(double x)
{
    x_ = x;
    stale();
}

void Text::set_y(double y)
{
    y_ = y;
    stale();
}

Rgba Text::get_color() const
{
    // The colour without the artist's alpha; draw_text_only() combines color_ with alpha_ itself.
    return rgba(color_);
}

void Text::set_color(const Value &c)
{
    // The result is dropped on purpose: if c cannot be read as a colour and this throws, color_
    // still has its old value.
    rgba(c);
    color_ = c;
    stale();
}

void Text::set_fontproperties(const FontProperties &f)
{
    font_ = f;
    invalidate();
}

QString Text::get_fontname() const
{
    return font_.get_name(rc());
}

void Text::set_fontsize(const Value &s)
{
    font_.set_size(s, rc());
    invalidate();
}

void Text::set_fontweight(const Value &w)
{
    font_.set_weight(w);
    invalidate();
}

void Text::set_fontstyle(const QString &s)
{
    font_.set_style(s);
    invalidate();
}

void Text::set_fontname(const QString &f)
{
    // Replaces the whole family list by this one name, so earlier fallback families are gone.
    font_.family = QStringList{f};
    invalidate();
}

void Text::set_fontfamily(const Value &f)
{
    font_.set_family(f);
    invalidate();
}

void Text::set_fontdict(const Record &fd)
{
    // Entries are applied in order and the first refused key throws, so entries before it have
    // already taken effect. "transform" counts as refused, since set_property() returns false for
    // it.
    for (const auto &e : fd)
        if (!set_property(e.first, e.second))
            throw AttributeError(QStringLiteral("Text.set() got an unexpected keyword argument '%1'").arg(e.first));
}

void Text::set_ha(const QString &a)
{
    // The check comes before the assignment, so a bad name throws and leaves the old alignment in
    // place.
    static const QStringList ok = {"center", "right", "left"};
    if (!ok.contains(a))
        throw ValueError(QStringLiteral("'%1' is not a valid value for horizontalalignment; supported values are 'center', 'right', 'left'").arg(a));
    ha_ = a;
    invalidate();
}

void Text::set_va(const QString &a)
{
    static const QStringList ok = {"top", "bottom", "center", "baseline", "center_baseline"};
    if (!ok.contains(a))
        throw ValueError(QStringLiteral("'%1' is not a valid value for verticalalignment; supported values are 'top', 'bottom', 'center', 'baseline', 'center_baseline'").arg(a));
    va_ = a;
    invalidate();
}

void Text::set_multialignment(const QString &a)
{
    static const QStringList ok = {"center", "right", "left"};
    // An empty string is let through: set_property() passes one to clear the value when it is
    // given null.
    if (!a.isEmpty() && !ok.contains(a))
        throw ValueError(QStringLiteral("'%1' is not a valid value for multialignment; supported values are 'center', 'right', 'left'").arg(a));
    ma_ = a;
    invalidate();
}

void Text::set_rotation(const Value &r)
{
    // Accepts null (no rotation), a number, the two words, or a string holding a number such as
    // "45". Anything else throws before the layout is invalidated.
    if (r.isNull())
        rotation_ = 0;
    else if (r.isNumber())
        rotation_ = std::fmod(r.toDouble(), 360.0);
    else if (r.asString() == QLatin1String("horizontal"))
        rotation_ = 0;
    else if (r.asString() == QLatin1String("vertical"))
        rotation_ = 90;
    else {
        bool ok = false;
        const double d = r.asString().toDouble(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("rotation must be 'vertical', 'horizontal' or a number, not %1").arg(r.repr()));
        rotation_ = std::fmod(d, 360.0);
    }
    // std::fmod keeps the sign of its input, so a negative remainder is lifted by a full turn:
    // -450 becomes -90 and then 270.
    if (rotation_ < 0)
        rotation_ += 360.0;
    invalidate();
}

void Text::set_rotation_mode(const QString &m)
{
    if (m != QLatin1String("default") && m != QLatin1String("anchor"))
        throw ValueError(QStringLiteral("rotation_mode must be 'anchor' or 'default', not '%1'").arg(m));
    rotation_mode_ = m;
    invalidate();
}

void Text::set_bbox(const Record &propsIn)
{
    if (propsIn.empty() && bbox_ && false)
        return;
    // Works on a copy, because boxstyle and pad are taken out here and what remains is handed to
    // the patch as its own properties.
    Record props = propsIn;
    Value boxstyle = props.take(QStringLiteral("boxstyle"));
    Value pad = props.take(QStringLiteral("pad"));
    QString style;
    // pad has two units. Without a boxstyle it is in points and defaults to 4, so a 10 point font
    // gives "square,pad=0.40". With a boxstyle it is already a fraction of the font size and
    // defaults to 0.3.
    if (boxstyle.isNull()) {
        style = QStringLiteral("square");
        double p = pad.isNull() ? 4.0 : pad.asDouble();
        p /= font_.size;   // points to a fraction of the font size
        style += QStringLiteral(",pad=%1").arg(p, 0, 'f', 2);
    } else {
        style = boxstyle.asString();
        // A pad written inside the style string wins, and the separate pad entry is then ignored.
        if (!style.contains(QLatin1String("pad"))) {
            const double p = pad.isNull() ? 0.3 : pad.asDouble();
            style += QStringLiteral(",pad=%1").arg(p, 0, 'f', 2);
        }
    }
    // The 1 by 1 box at the origin and the identity transform are placeholders;
    // update_bbox_position_size() sets the real size and place before each use.
    bbox_ = std::make_unique<FancyBboxPatch>(Point{0, 0}, 1, 1, style, 1.0, rc_);
    bbox_->set_figure(figure_);
    bbox_->set_transform(identity_transform());
    bbox_->set(props);
    stale();
}

void Text::set_backgroundcolor(const Value &c)
{
    // A new box gets the colour on both face and edge, so no outline in another colour shows. An
    // existing box keeps its edge and changes only its face.
    if (!bbox_)
        set_bbox(Record{{QStringLiteral("facecolor"), c}, {QStringLiteral("edgecolor"), c}});
    else
        bbox_->set_facecolor(c);
}

double Text::dpi_of_figure() const
{
    // Without a figure 100 dpi is assumed, so that a text can be measured before it is added to
    // one.
    return figure_ ? figure_->get_dpi() : 100.0;
}

Point Text::xy_display() const
{
    return get_transform()->transform(Point{x_, y_});
}

// Works with y pointing up and the top of the block at 0, so baselines are negative. The alignment
// point is then subtracted, which leaves every offset relative to the text's position; callers add
// xy_display().
const Text::Layout &Text::layout(double dpi) const
{
    // One result is kept and dpi is its only key, so a change to the text, font, alignment or
    // rotation has to be announced through invalidate(). The returned reference is to this cache,
    // and a call with another dpi overwrites what it shows.
    if (cacheDpi_ == dpi)
        return cache_;
    Layout L;
    // Splitting an empty text still gives one empty line, so max_element() and back() below have
    // an element to work on.
    const QStringList lines = text_.split(QLatin1Char('\n'));
    // The lines and the "lp" they are set against share one font.
    LazyMeasureFont font{font_, rc(), dpi, std::nullopt};
    // "lp" has both an ascender and a descender and serves as the smallest line. It is measured as
    // plain text even when the lines themselves may be math.
    const LineMetrics lp = line_metrics(QStringLiteral("lp"), font_, rc(), dpi, false, std::ref(font));
    const double min_dy = (lp.h - lp.d) * linespacing_;
    std::vector<double> ws, hs, xs, ys;
    std::vector<LineMetrics> ms;
    double thisy = 0, baseline = 0, d = 0;
    for (int i = 0; i < lines.size(); ++i) {
        LineMetrics m = line_metrics(lines[i], font_, rc(), dpi, parse_math_, std::ref(font));
        double h = std::max(m.h, lp.h);
        d = std::max(m.d, lp.d);
        ws.push_back(m.w);
        hs.push_back(h);
        // Measured from the top of the block. Each pass overwrites it, so after the loop it holds
        // the last line's value, which the alignment code uses.
        baseline = (h - d) - thisy;
        // thisy enters as the bottom of the previous line. With h 14, d 4 and line spacing 1.2 the
        // first baseline is at -10 and its bottom at -14; the second baseline is at -14 - 12 = -26
        // and the block ends at -30.
        if (i == 0)
            thisy = -(h - d);
        else
            thisy -= std::max(min_dy, (h - d) * linespacing_);
        xs.push_back(0);
        ys.push_back(thisy);
        thisy -= d;
        ms.push_back(std::move(m));
    }
    // After the loop d belongs to the last line, so this is the distance from the last baseline to
    // the bottom of the block.
    const double descent = d;
    const double width = *std::max_element(ws.begin(), ws.end());
    double xmin = 0, xmax = width, ymax = 0, ymin = ys.back() - descent;
    const Affine2D M = Affine2D().rotate_deg(rotation_);
    const QString malign = get_multialignment();
    std::vector<Point> offs;
    for (size_t i = 0; i < xs.size(); ++i) {
        double x = xs[i];
        if (malign == QLatin1String("center"))
            x += width / 2 - ws[i] / 2;
        else if (malign == QLatin1String("right"))
            x += width - ws[i];
        offs.push_back({x, ys[i]});
    }
    const Point corners[4] = {{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}};
    // The upright box around the turned block: a block of 100 by 14 rotated by 90 degrees becomes
    // 14 wide and 100 high.
    double rx0 = kInf, rx1 = -kInf, ry0 = kInf, ry1 = -kInf;
    for (const Point &c : corners) {
        const Point r = M.apply(c);
        rx0 = std::min(rx0, r.x); rx1 = std::max(rx1, r.x);
        ry0 = std::min(ry0, r.y); ry1 = std::max(ry1, r.y);
    }
    const double bw = rx1 - rx0, bh = ry1 - ry0;
    double ox = 0, oy = 0;
    // In default mode the alignment point is picked on the upright box around the rotated text. In
    // anchor mode it is picked on the unrotated block and then rotated with it. For a single
    // unrotated line both give the same point.
    if (rotation_mode_ != QLatin1String("anchor")) {
        if (ha_ == QLatin1String("center")) ox = (rx0 + rx1) / 2;
        else if (ha_ == QLatin1String("right")) ox = rx1;
        else ox = rx0;
        if (va_ == QLatin1String("center")) oy = (ry0 + ry1) / 2;
        else if (va_ == QLatin1String("top")) oy = ry1;
        else if (va_ == QLatin1String("baseline")) oy = ry0 + descent;
        else if (va_ == QLatin1String("center_baseline")) oy = ry0 + bh - baseline / 2.0;
        else oy = ry0;
    } else {
        const double x0 = xmin, y0 = ymin, x1 = xmax, y1 = ymax;
        if (ha_ == QLatin1String("center")) ox = (x0 + x1) / 2;
        else if (ha_ == QLatin1String("right")) ox = x1;
        else ox = x0;
        if (va_ == QLatin1String("center")) oy = (y0 + y1) / 2;
        else if (va_ == QLatin1String("top")) oy = y1;
        else if (va_ == QLatin1String("baseline")) oy = y1 - baseline;
        else if (va_ == QLatin1String("center_baseline")) oy = y1 - baseline / 2.0;
        else oy = y0;
        // The lines below are rotated about the same origin, so the chosen point must be rotated
        // too before it is subtracted.
        const Point o = M.apply(ox, oy);
        ox = o.x;
        oy = o.y;
    }
    L.box = Bbox::from_bounds(rx0 - ox, ry0 - oy, bw, bh);
    L.descent = descent;
    for (int i = 0; i < lines.size(); ++i) {
        const Point p = M.apply(offs[size_t(i)]);
        LineLayout ll;
        ll.text = lines[i];
        ll.x = p.x - ox;
        ll.y = p.y - oy;
        // The metrics are moved out of ms here, so the widths and heights needed below come from
        // ws and hs instead.
        ll.m = std::move(ms[size_t(i)]);
        L.lines.push_back(std::move(ll));
    }
    // Unrotated text box for the bbox patch.
    const Affine2D un = Affine2D().rotate_deg(-rotation_);
    double px0 = kInf, py0 = kInf, px1 = -kInf, py1 = -kInf;
    for (size_t i = 0; i < L.lines.size(); ++i) {
        const LineLayout &ll = L.lines[i];
        Point t = un.apply(ll.x, ll.y);
        t.y -= descent;
        px0 = std::min(px0, t.x); py0 = std::min(py0, t.y);
        px1 = std::max(px1, t.x + ws[i]); py1 = std::max(py1, t.y + hs[i]);
    }
    // Only the lower left corner is rotated again. The patch keeps the unrotated size and turns
    // around this corner.
    const Point bxy = M.apply(px0, py0);
    L.box_x = bxy.x;
    L.box_y = bxy.y;
    L.box_w = px1 - px0;
    L.box_h = py1 - py0;
    cache_ = std::move(L);
    cacheDpi_ = dpi;
    return cache_;
}

Bbox Text::window_extent(double dpi)
{
    // Zero or a negative dpi stands for the figure's own; contains() passes -1 for this.
    if (dpi <= 0)
        dpi = dpi_of_figure();
    const Point p = xy_display();
    // An empty text has a box of zero size at its position, so an annotation with no words still
    // has a point for its arrow to start from.
    if (text_.isEmpty())
        return {p.x, p.y, p.x, p.y};
    const Layout &L = layout(dpi);
    return L.box.translated(p.x, p.y);
}

Bbox Text::get_window_extent(Renderer *r)
{
    return window_extent(r ? r->dpi() : dpi_of_figure());
}

bool Text::contains(const MouseEventInfo &e)
{
    if (!visible_ || text_.isEmpty())
        return false;
    Bbox b = window_extent(-1);
    // The patch holds the geometry of its last update, so it is refreshed before its extent is
    // read. A press on the box then counts as a press on the text.
    if (bbox_) {
        update_bbox_position_size(dpi_of_figure());
        b = Bbox::united(b, bbox_->get_window_extent());
    }
    // A picker given as a tolerance (points) takes presses that near the text too, as
    // it does for lines; the box alone asked for a press on the glyphs.
    if (picker_.isNumber())
        b = b.padded(pick_radius() * dpi_of_figure() / 72.0);
    return b.contains(e.x, e.y);
}

void Text::update_bbox_position_size(double dpi)
{
    if (!bbox_)
        return;
    const Point p = xy_display();
    const Layout &L = layout(dpi);
    // The patch is a box at the origin in its own coordinates. Rotating first and translating
    // second turns it about its lower left corner, which is the point layout() stored in box_x and
    // box_y.
    bbox_->set_bounds(0, 0, L.box_w, L.box_h);
    bbox_->set_transform(affine_transform(Affine2D().rotate_deg(rotation_).translate(p.x + L.box_x, p.y + L.box_y)));
    // The scale is the font size in pixels, the unit for the pad fraction: pad 0.40 with a 10
    // point font at 144 dpi is 0.40 * 20 = 8 pixels, or 4 points.
    bbox_->set_mutation_scale(font_.size * dpi / 72.0);
}

void Text::draw(Renderer &r)
{
    if (!visible_ || text_.isEmpty())
        return;
    const Point p = xy_display();
    // A position that its transform cannot map to a finite place has nowhere to be drawn, so both
    // text and box are left out.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    // The box is drawn first so that the text lands on top of it.
    if (bbox_) {
        update_bbox_position_size(r.dpi());
        bbox_->draw(r);
    }
    draw_text_only(r);
}

void Text::draw_text_only(Renderer &r)
{
    const Point p = xy_display();
    const Layout &L = layout(r.dpi());
    GraphicsContext gc;
    set_gc_clip(gc);
    const QColor col = rgba(color_, alpha_).toQColor();
    const double px = font_.size * r.dpi() / 72.0;
    const QFont f = font_.qfont(rc(), px);
    const double ang = rotation_;
    const Affine2D R = Affine2D().rotate_deg(ang);
    for (const LineLayout &ll : L.lines) {
        const double x = p.x + ll.x, y = p.y + ll.y;
        if (!ll.m.math) {
            r.draw_text(ll.text, f, col, x, y, ang, gc);
            continue;
        }
        // Math: glyphs sit relative to the line's baseline start; the raster
        // extent carries one pixel of padding on the left.
        const MathLayout &M = ll.m.layout;
        // Moves the glyphs right by the padding pixel plus any ink left of the start, matching
        // xmin in line_metrics(). Ink starting at -2 gives a shift of 3, so it begins one pixel
        // inside the measured extent.
        const double shiftx = 1.0 - std::min(M.ink_x0, 0.0);
        for (const MathGlyph &g : M.glyphs) {
            // Glyph offsets are relative to an unrotated line, so they are rotated before being
            // added to the line's start.
            const Point o = R.apply(g.x + shiftx, g.y);
            if (g.sx == 1.0 && g.sy == 1.0) {
                r.draw_text(g.text, g.font, col, x + o.x, y + o.y, ang, gc);
            } else {
                // A stretched glyph needs a scale that draw_text() has no argument for, so it goes
                // straight to the painter.
                QPainter &qp = r.painter();
                // The clip is set before save(), so restore() undoes the transform, font and pen
                // but leaves the clip as it is.
                r.apply_clip(gc);
                qp.save();
                // The painter's y runs down from the top, hence the subtraction from the height
                // here and the negated angle in the next step. The scale comes last so that it
                // stretches the glyph along its own axes, not the page's.
                qp.translate(x + o.x, r.height() - (y + o.y));
                qp.rotate(-ang);
                qp.scale(g.sx, g.sy);
                qp.setFont(g.font);
                qp.setPen(col);
                qp.drawText(QPointF(0, 0), g.text);
                qp.restore();
            }
        }
        for (const MathRule &rule : M.rules) {
            // The rule is a filled rectangle given by its four corners in order round the edge, so
            // that it can be rotated like the glyphs.
            const Point c[4] = {{rule.x + shiftx, rule.y}, {rule.x + shiftx + rule.w, rule.y},
                                {rule.x + shiftx + rule.w, rule.y + rule.h}, {rule.x + shiftx, rule.y + rule.h}};
            std::vector<Point> pts;
            for (const Point &q : c) {
                const Point o = R.apply(q);
                pts.push_back({x + o.x, y + o.y});
            }
            // A copy, so the zero line width applies to the rule and does not reach the glyphs and
            // lines drawn after it.
            GraphicsContext rg = gc;
            rg.linewidth = 0;
            QPainterPath qpath = Path::polygon(pts).to_qpath(r.height());
            r.draw_path(qpath, rg, &col);
        }
    }
}

bool Text::set_property(const QString &k, const Value &v)
{
    // Long and short names lead to the same setter, and names not listed here go on to Artist. The
    // return value says whether the name was accepted; set_fontdict() turns false into an error.
    if (k == QLatin1String("text") || k == QLatin1String("s"))
        set_text(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("color") || k == QLatin1String("c"))
        set_color(v);
    else if (k == QLatin1String("fontsize") || k == QLatin1String("size"))
        set_fontsize(v);
    else if (k == QLatin1String("fontweight") || k == QLatin1String("weight"))
        set_fontweight(v);
    else if (k == QLatin1String("fontstyle") || k == QLatin1String("style"))
        set_fontstyle(v.asString());
    else if (k == QLatin1String("fontfamily") || k == QLatin1String("family"))
        set_fontfamily(v);
    else if (k == QLatin1String("fontname") || k == QLatin1String("name"))
        set_fontname(v.asString());
    else if (k == QLatin1String("fontvariant") || k == QLatin1String("variant")) {
        // Variant and stretch are written straight into font_ with no setter, so the layout has to
        // be invalidated here.
        font_.variant = v.asString();
        invalidate();
    } else if (k == QLatin1String("fontstretch") || k == QLatin1String("stretch")) {
        font_.stretch = v.asString();
        invalidate();
    } else if (k == QLatin1String("fontproperties") || k == QLatin1String("font_properties") || k == QLatin1String("font")
               || k == QLatin1String("fontdict")) {
        // A record changes just the font fields it names, any other value is taken as a family,
        // and null leaves the font as it is.
        if (v.isRecord()) {
            font_.update(v.toRecord(), rc());
            invalidate();
        } else if (!v.isNull()) {
            set_fontfamily(v);
        }
    } else if (k == QLatin1String("horizontalalignment") || k == QLatin1String("ha"))
        set_ha(v.asString());
    else if (k == QLatin1String("verticalalignment") || k == QLatin1String("va"))
        set_va(v.asString());
    else if (k == QLatin1String("multialignment") || k == QLatin1String("ma"))
        set_multialignment(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("rotation"))
        set_rotation(v);
    else if (k == QLatin1String("rotation_mode"))
        set_rotation_mode(v.isNull() ? QStringLiteral("default") : v.asString());
    else if (k == QLatin1String("linespacing"))
        set_linespacing(v.isNull() ? 1.2 : value_number(v, k));
    else if (k == QLatin1String("bbox")) {
        if (v.isNull())
            bbox_.reset();
        else
            set_bbox(v.toRecord());
    } else if (k == QLatin1String("backgroundcolor"))
        set_backgroundcolor(v);
    else if (k == QLatin1String("x"))
        set_x(value_number(v, k));
    else if (k == QLatin1String("y"))
        set_y(value_number(v, k));
    else if (k == QLatin1String("position")) {
        const std::vector<double> a = value_to_array(v);
        if (a.size() != 2)
            throw ValueError(QStringLiteral("position must be a pair"));
        set_position({a[0], a[1]});
    } else if (k == QLatin1String("wrap"))
        wrap_ = value_bool(v);
    else if (k == QLatin1String("parse_math")) {
        parse_math_ = value_bool(v);
        invalidate();
    } else if (k == QLatin1String("usetex")) {
        // Turning it off is accepted and does nothing; only a request to turn it on throws.
        if (value_bool(v))
            throw NotImplementedError(QStringLiteral("usetex is not available in this figure engine"));
    } else if (k == QLatin1String("transform")) {
        // Reported as not handled, so the caller has to deal with a transform itself.
        return false;
    } else
        return Artist::set_property(k, v);
    return true;
}

Value Text::get_property(const QString &k) const
{
    // Knows fewer names than set_property(): "x", "bbox" or "fontfamily", for example, go on to
    // Artist. A colour comes back as it was set, not as resolved components.
    if (k == QLatin1String("text"))
        return text_;
    if (k == QLatin1String("color") || k == QLatin1String("c"))
        return color_;
    if (k == QLatin1String("fontsize") || k == QLatin1String("size"))
        return font_.size;
    if (k == QLatin1String("fontweight") || k == QLatin1String("weight"))
        return font_.weight;
    if (k == QLatin1String("fontstyle") || k == QLatin1String("style"))
        return font_.style;
    if (k == QLatin1String("fontname") || k == QLatin1String("name"))
        return get_fontname();
    if (k == QLatin1String("ha") || k == QLatin1String("horizontalalignment"))
        return ha_;
    if (k == QLatin1String("va") || k == QLatin1String("verticalalignment"))
        return va_;
    // The reduced angle, so a text set to -90 reports 270.
    if (k == QLatin1String("rotation"))
        return rotation_;
    if (k == QLatin1String("position"))
        return List{x_, y_};
    return Artist::get_property(k);
}

// ---------------------------------------------------------------------------
// Annotation

Annotation::Annotation(const QString &text, Point xy, std::optional<Point> xytext, const QString &xycoords,
                       const QString &textcoords, const Record &arrowprops, bool has_arrow, const RcParams *rc)
    : Text(xytext ? xytext->x : xy.x, xytext ? xytext->y : xy.y, text, rc), xy_(xy), xycoords_(xycoords),
      textcoords_(textcoords.isEmpty() ? xycoords : textcoords), arrowprops_(arrowprops)
{
    // Without xytext the text sits at xy itself, and empty textcoords take over xycoords, so both
    // points then share one system.
    static const QStringList known = {"data", "axes fraction", "figure fraction", "subfigure fraction",
                                      "axes pixels", "axes points", "figure pixels", "figure points",
                                      "subfigure pixels", "subfigure points", "offset points", "offset pixels",
                                      "offset fontsize"};
    // Offsets are measured from the annotated point, so that point cannot itself be given as an
    // offset.
    if (!known.contains(xycoords_) || xycoords_.startsWith(QLatin1String("offset")))
        throw ValueError(QStringLiteral("%1 is not a valid coordinate transformation").arg(pyQuote(xycoords_)));
    if (!known.contains(textcoords_))
        throw ValueError(QStringLiteral("%1 is not a valid coordinate transformation").arg(pyQuote(textcoords_)));
    if (has_arrow) {
        // Entries are removed from this copy only. arrowprops_ keeps the full record, which
        // update_positions() reads again each time.
        Record ap = arrowprops;
        QString style;
        Record stylekw;
        if (ap.contains(QStringLiteral("arrowstyle"))) {
            style = ap.take(QStringLiteral("arrowstyle")).asString();
            const Value rel = ap.take(QStringLiteral("relpos"));
            // The point on the text box where the arrow starts, as fractions of its width and
            // height. A value that is not a pair is ignored and the default stays.
            if (!rel.isNull()) {
                const std::vector<double> r = value_to_array(rel);
                if (r.size() == 2)
                    arrowRelpos_ = {r[0], r[1]};
            }
        } else {
            // The first four keys are sizes that update_positions() reads from arrowprops_ and
            // turns into style parameters; "frac" is dropped. None of them may reach the patch's
            // own set() below.
            style = QStringLiteral("simple");
            for (const char *k : {"width", "headwidth", "headlength", "shrink", "frac"})
                ap.remove(QLatin1String(k));
        }
        const QString conn = ap.take(QStringLiteral("connectionstyle"), QStringLiteral("arc3")).asString();
        // The end points are placeholders; update_positions() sets the real ones in display
        // coordinates, hence the identity transform.
        arrow_ = std::make_unique<FancyArrowPatch>(Point{0, 0}, Point{1, 1}, style, conn, 1.0, rc);
        arrow_->set_transform(identity_transform());
        // The scale and patchA are set by update_positions(), so they are kept from set(); patchB
        // is dropped.
        for (const char *k : {"mutation_scale", "patchA", "patchB"})
            ap.remove(QLatin1String(k));
        arrow_->set(ap);
    }
}

Annotation::~Annotation() = default;

bool Annotation::isinstance(const QString &name) const
{
    return name == QLatin1String("Annotation") || Text::isinstance(name);
}

void Annotation::set_xycoords(const QString &c)
{
    xycoords_ = c;
    stale();
}

void Annotation::set_textcoords(const QString &c)
{
    textcoords_ = c;
    stale();
}

// A null annotation_clip withdraws the explicit choice and returns the decision to check_xy(),
// which then goes by xycoords.
bool Annotation::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("xy")) {
        const std::vector<double> a = value_to_array(v);
        if (a.size() != 2)
            throw ValueError(QStringLiteral("xy must be a pair"));
        set_xy({a[0], a[1]});
    } else if (k == QLatin1String("xycoords"))
        set_xycoords(v.asString());
    else if (k == QLatin1String("textcoords"))
        set_textcoords(v.asString());
    else if (k == QLatin1String("draggable"))
        set_draggable(value_bool(v));
    else if (k == QLatin1String("annotation_clip"))
        annotation_clip_ = v.isNull() ? std::nullopt : std::optional<bool>(value_bool(v));
    else if (k == QLatin1String("xytext")) {
        // The text's place is the inherited position, read in textcoords units, so no separate
        // field is kept for it.
        const std::vector<double> a = value_to_array(v);
        if (a.size() != 2)
            throw ValueError(QStringLiteral("xytext must be a pair"));
        set_position({a[0], a[1]});
    } else
        return Text::set_property(k, v);
    return true;
}

Point Annotation::coords_to_display(const QString &coords, const TransformPtr &custom, Point p, bool isText) const
{
    // A transform given directly takes precedence over the coordinate name, which is then not
    // looked at.
    if (custom)
        return custom->transform(p);
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    if (coords == QLatin1String("data")) {
        if (!axes_)
            throw ValueError(QStringLiteral("'data' coordinates need an axes"));
        return axes_->transData()->transform(p);
    }
    if (coords == QLatin1String("axes fraction")) {
        if (!axes_)
            throw ValueError(QStringLiteral("'axes fraction' coordinates need an axes"));
        return axes_->transAxes()->transform(p);
    }
    if (coords == QLatin1String("figure fraction") || coords == QLatin1String("subfigure fraction")) {
        if (!figure_)
            throw ValueError(QStringLiteral("'figure fraction' coordinates need a figure"));
        return figure_->transFigure()->transform(p);
    }
    // A negative value counts back from the far edge. In a box from 100 to 500 with unit 1, 10
    // gives 110 and -10 gives 490.
    auto corner = [&](const Bbox &b, double unit) {
        const double x = p.x >= 0 ? b.xmin() + p.x * unit : b.xmax() + p.x * unit;
        const double y = p.y >= 0 ? b.ymin() + p.y * unit : b.ymax() + p.y * unit;
        return Point{x, y};
    };
    if (coords == QLatin1String("axes pixels") || coords == QLatin1String("axes points")) {
        if (!axes_)
            throw ValueError(QStringLiteral("axes coordinates need an axes"));
        return corner(axes_->bbox(), coords.endsWith(QLatin1String("points")) ? dpi / 72.0 : 1.0);
    }
    // The fraction names must have been dealt with above, since this prefix test would also match
    // them and treat them as pixels.
    if (coords.startsWith(QLatin1String("figure")) || coords.startsWith(QLatin1String("subfigure"))) {
        if (!figure_)
            throw ValueError(QStringLiteral("figure coordinates need a figure"));
        return corner(figure_->bbox(), coords.endsWith(QLatin1String("points")) ? dpi / 72.0 : 1.0);
    }
    // The annotated point is resolved with isText false, so it cannot come back into this branch
    // and recurse. An offset of 2 font sizes with a 10 point font at 144 dpi is 40 pixels.
    if (coords.startsWith(QLatin1String("offset")) && isText) {
        const Point ref = annotated_point_display();
        double unit = 1.0;
        if (coords.endsWith(QLatin1String("points")))
            unit = dpi / 72.0;
        else if (coords.endsWith(QLatin1String("fontsize")))
            unit = font_.size * dpi / 72.0;
        return {ref.x + p.x * unit, ref.y + p.y * unit};
    }
    throw ValueError(QStringLiteral("%1 is not a valid coordinate transformation").arg(coords));
}

Point Annotation::annotated_point_display() const
{
    return coords_to_display(xycoords_, xyTransform_, xy_, false);
}

Point Annotation::xy_display() const
{
    return coords_to_display(textcoords_, textTransform_, get_position(), true);
}

void Annotation::move_text_to_display(Point p)
{
    // Works backwards through the same choices as coords_to_display(), so that the stored position
    // leads to p when it is next resolved.
    if (textTransform_) {
        set_position(textTransform_->inverted()->transform(p));
        return;
    }
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    const QString &c = textcoords_;
    if (c == QLatin1String("data") && axes_) {
        set_position(axes_->transData()->inverted()->transform(p));
    } else if (c == QLatin1String("axes fraction") && axes_) {
        set_position(axes_->transAxes()->inverted()->transform(p));
    } else if ((c == QLatin1String("figure fraction") || c == QLatin1String("subfigure fraction")) && figure_) {
        set_position(figure_->transFigure()->inverted()->transform(p));
    } else if (c.startsWith(QLatin1String("offset"))) {
        // Takes the distance from the annotated point back to the offset's unit: 40 pixels at 144
        // dpi become 20 points.
        const Point ref = annotated_point_display();
        double unit = 1.0;
        if (c.endsWith(QLatin1String("points")))
            unit = dpi / 72.0;
        else if (c.endsWith(QLatin1String("fontsize")))
            unit = font_.size * dpi / 72.0;
        set_position({(p.x - ref.x) / unit, (p.y - ref.y) / unit});
    } else {
        const Bbox b = c.startsWith(QLatin1String("axes")) && axes_ ? axes_->bbox() : (figure_ ? figure_->bbox() : Bbox::unit());
        const double unit = c.endsWith(QLatin1String("points")) ? dpi / 72.0 : 1.0;
        set_position({(p.x - b.xmin()) / unit, (p.y - b.ymin()) / unit});
    }
}

bool Annotation::check_xy() const
{
    // An explicit setting wins; otherwise only a point in data coordinates is tested. Without axes
    // there is nothing to test against, so the annotation is shown.
    const bool clip = annotation_clip_ ? *annotation_clip_ : xycoords_ == QLatin1String("data");
    if (!clip || !axes_)
        return true;
    // The annotated point decides, not the text, so text placed outside the axes still shows while
    // its target is inside.
    const Point p = annotated_point_display();
    return axes_->bbox().contains(p.x, p.y);
}

void Annotation::update_positions(double dpi)
{
    if (!arrow_)
        return;
    const Bbox bb = window_extent(dpi);
    const Point end = annotated_point_display();
    const double ms = arrowprops_.value(QStringLiteral("mutation_scale"), font_.size).asDouble(font_.size);
    arrow_->set_mutation_scale(ms);
    // Without an arrowstyle the sizes are in points, while the style takes multiples of the
    // mutation scale. A headwidth of 12 with a 10 point font becomes 1.2.
    if (!arrowprops_.contains(QStringLiteral("arrowstyle"))) {
        const double shrink = arrowprops_.value(QStringLiteral("shrink"), 0.0).asDouble();
        const double width = arrowprops_.value(QStringLiteral("width"), 4.0).asDouble();
        const double headwidth = arrowprops_.value(QStringLiteral("headwidth"), 12.0).asDouble();
        const double headlength = arrowprops_.value(QStringLiteral("headlength"), 12.0).asDouble();
        arrow_->set_arrowstyle(QStringLiteral("simple"),
                               Record{{QStringLiteral("head_length"), headlength / ms},
                                      {QStringLiteral("head_width"), headwidth / ms},
                                      {QStringLiteral("tail_width"), width / ms}});
        const std::pair<double, double> xpos[3] = {{bb.x0, 0}, {(bb.x0 + bb.x1) / 2, 0.5}, {bb.x1, 1}};
        const std::pair<double, double> ypos[3] = {{bb.y0, 0}, {(bb.y0 + bb.y1) / 2, 0.5}, {bb.y1, 1}};
        // Picks the left, middle or right (or bottom, middle, top) of the text box, whichever is
        // nearest the target; a tie keeps the earlier one. For a box from 100 to 200 and a target
        // at 170 the distances are 70, 20 and 30, so the middle is chosen.
        auto pick = [](const std::pair<double, double> *v, double t) {
            int best = 0;
            for (int i = 1; i < 3; ++i)
                if (std::fabs(v[i].first - t) < std::fabs(v[best].first - t))
                    best = i;
            return v[best];
        };
        const auto px = pick(xpos, end.x), py = pick(ypos, end.y);
        arrowRelpos_ = {px.second, py.second};
        const double rr = std::hypot(py.first - end.y, px.first - end.x);
        // shrink is a fraction of the arrow's length, turned into points for both ends: 0.05 of
        // 200 pixels is 10 pixels, or 5 points at 144 dpi.
        const double shrinkPts = shrink * rr / (dpi / 72.0);
        arrow_->shrinkA = arrow_->shrinkB = shrinkPts;
    }
    const Point begin{bb.x0 + bb.width() * arrowRelpos_.x, bb.y0 + bb.height() * arrowRelpos_.y};
    arrow_->set_positions(begin, end);
    // patchA is the outline around the text at the arrow's start: the background box if there is
    // one, nothing for an empty text, and otherwise the text's extent with a margin. The box must
    // be updated before its path is read.
    if (bbox_) {
        update_bbox_position_size(dpi);
        arrow_->patchA = bbox_->get_display_path().to_qpath(-1);
    } else if (text_.isEmpty()) {
        arrow_->patchA.reset();
    } else {
        // The pad is split between opposite sides, so 4 points at 144 dpi are 8 pixels in all and
        // 4 on each side.
        const double pad = 4.0 * dpi / 72.0;
        QPainterPath q;
        q.addRect(QRectF(bb.x0 - pad / 2, bb.y0 - pad / 2, bb.width() + pad, bb.height() + pad));
        arrow_->patchA = q;
    }
}

void Annotation::draw(Renderer &r)
{
    // A target clipped away hides the text as well as the arrow.
    if (!visible_ || !check_xy())
        return;
    // Must precede the drawing, since the arrow's ends depend on the text's extent at this
    // renderer's dpi.
    update_positions(r.dpi());
    if (arrow_) {
        // Text::set_figure() passes the figure to the box only, so the arrow receives it here.
        arrow_->set_figure(figure_);
        arrow_->draw(r);
    }
    // The text and its box come last and cover the arrow where they overlap.
    Text::draw(r);
}

Bbox Annotation::get_window_extent(Renderer *r)
{
    if (!visible_ || !check_xy())
        return Bbox::null();
    const double dpi = r ? r->dpi() : dpi_of_figure();
    Bbox b = window_extent(dpi);
    if (arrow_) {
        // The arrow's paths are only meaningful once its ends are set for this dpi, so the update
        // comes before they are read.
        update_positions(dpi);
        for (const auto &pp : arrow_->display_paths(dpi))
            b = Bbox::united(b, pp.first.extents());
    }
    return b;
}

Bbox Annotation::get_tightbbox(Renderer *r)
{
    return get_window_extent(r);
}

} // namespace velmora::plot
