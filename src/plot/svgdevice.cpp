/*
 * Turns QPainter calls into the text of an SVG 1.1 document. The device owns one paint engine:
 * updateState copies the painter's pen, brush, transform and clip into it, and each drawing call
 * checks that something would show, brings the clip group up to date and appends an element to a
 * shared body buffer. Paths are written in device coordinates, while pictures and turned text
 * carry a matrix. Clips and marker shapes are defined once and referred to by number. The header
 * is added only when the document is asked for, which should be after painting has ended, since
 * that is when the last clip group is closed.
 */
#include "plot/svgdevice.h"

#include "plot/font.h"
#include "plot/pngwriter.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QSet>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTextItem>

#include <cmath>

namespace velmora::plot {

namespace {

// Fixed point with up to three decimals, trailing zeros dropped: 1/1000 of a point
// is far below anything a viewer shows, and the files stay small.
void num(QByteArray &o, double v)
{
    // SVG has no spelling for NaN or infinity, and llround has no defined result for them.
    if (!std::isfinite(v))
        v = 0.0;
    // Times 1000, very large values would leave the range of long long, so from 1e12 on the
    // general format with 12 significant digits takes over.
    if (std::fabs(v) >= 1e12) {
        o += QByteArray::number(v, 'g', 12);
        return;
    }
    // Rounding once, in whole thousandths, lets carries run through: 1.9996 becomes 2000 and
    // prints as 2. A tiny negative such as -0.0004 becomes 0, so "-0" is not written.
    long long r = std::llround(v * 1000.0);
    char buf[32];
    // Digits come out lowest first, so the buffer is filled backwards from its end. The longest
    // result, 13 whole digits with point, three decimals and sign, fits easily.
    char *e = buf + sizeof buf;
    char *p = e;
    const bool neg = r < 0;
    if (neg)
        r = -r;
    int frac = int(r % 1000);
    long long ip = r / 1000;
    if (frac) {
        int digits = 3;
        // For 2.05, r is 2050 and frac 50: one zero is dropped, leaving frac 5 and digits 2, and
        // the loop below then writes "05", keeping the zero after the point.
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
    }
    // Runs at least once so that 0.5 gets its leading 0 and zero itself is not an empty string.
    do {
        *--p = char('0' + ip % 10);
        ip /= 10;
    } while (ip);
    if (neg)
        *--p = '-';
    o.append(p, e - p);
}

// Writes #rrggbb without alpha; callers add a separate opacity property when the colour is not
// opaque.
void color(QByteArray &o, const QColor &c)
{
    static const char hex[] = "0123456789abcdef";
    const int v[3] = {c.red(), c.green(), c.blue()};
    o += '#';
    for (int x : v) {
        o += hex[x >> 4];
        o += hex[x & 15];
    }
}

// Makes text fit for element content and double-quoted attributes. It works on UTF-8 bytes: those
// of a multi-byte character are all 0x80 or above and pass unchanged, which is why the test below
// casts to unsigned char.
void escape(QByteArray &o, const QString &s)
{
    // Nor are the non-characters U+FFFE and U+FFFF: a label holding one (pasted from a
    // file read in the wrong byte order) left an SVG that no viewer would open.
    QString kept = s;
    // This has to happen before the conversion, because as UTF-8 these two are ordinary-looking
    // high bytes that the loop would let through.
    kept.remove(QChar(0xFFFE)).remove(QChar(0xFFFF));
    const QByteArray u = kept.toUtf8();
    for (char ch : u) {
        switch (ch) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n')
                o += ch;
        }
    }
}

// Qt's row-vector order m11 m12 m21 m22 dx dy is already SVG's a b c d e f, so nothing is
// transposed.
void matrix(QByteArray &o, const QTransform &t)
{
    o += "matrix(";
    num(o, t.m11());
    o += ' ';
    num(o, t.m12());
    o += ' ';
    num(o, t.m21());
    o += ' ';
    num(o, t.m22());
    o += ' ';
    num(o, t.dx());
    o += ' ';
    num(o, t.dy());
    o += ')';
}

} // namespace

// While painting, at most one clip group is open, and it is open exactly when curClip_ is not
// empty. Elements must therefore be appended only after ensureClip.
class SvgPaintEngine : public QPaintEngine {
public:
    // AllFeatures keeps QPainter from emulating transforms, opacity or clips itself; they arrive
    // here as state.
    SvgPaintEngine(QSizeF size, QString title, QString desc, QString creator)
        : QPaintEngine(QPaintEngine::AllFeatures), size_(size), title_(std::move(title)), desc_(std::move(desc)),
          creator_(std::move(creator))
    {
    }

    // The id tables must be emptied together with the body: an id left over from an earlier
    // painting would refer to a definition that is no longer in the text.
    bool begin(QPaintDevice *) override
    {
        body_.clear();
        body_.reserve(1 << 16);
        clipIds_.clear();
        markerIds_.clear();
        curClip_.clear();
        clipDirty_ = true;
        groupOpen_ = false;
        hasClip_ = false;
        clipOn_ = false;
        clip_ = QPainterPath();
        return true;
    }

    // document() adds no closing tag for a clip group, so the text is well-formed only once this
    // has run.
    bool end() override
    {
        closeGroup();
        return true;
    }

    // Builds the text anew from the body on each call and changes nothing, so it can be called
    // repeatedly. Width, height and viewBox share the same numbers (432 by 288 gives 432pt and "0
    // 0 432 288"), which makes one user unit one point.
    QByteArray document() const
    {
        QByteArray o;
        o.reserve(body_.size() + 1024);
        o += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
             "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
             "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"";
        num(o, size_.width());
        o += "pt\" height=\"";
        num(o, size_.height());
        o += "pt\" viewBox=\"0 0 ";
        num(o, size_.width());
        o += ' ';
        num(o, size_.height());
        o += "\" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n";
        if (!title_.isEmpty()) {
            o += "<title>";
            escape(o, title_);
            o += "</title>\n";
        }
        if (!desc_.isEmpty()) {
            o += "<desc>";
            escape(o, desc_);
            o += "</desc>\n";
        }
        if (!creator_.isEmpty()) {
            // The creator as matplotlib writes it: a Dublin Core agent in the metadata.
            o += "<metadata>\n<rdf:RDF xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:cc=\"http://creativecommons.org/ns#\" "
                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n<cc:Work>\n<dc:creator>\n<cc:Agent>\n<dc:title>";
            escape(o, creator_);
            o += "</dc:title>\n</cc:Agent>\n</dc:creator>\n</cc:Work>\n</rdf:RDF>\n</metadata>\n";
        }
        o += body_;
        o += "</svg>\n";
        return o;
    }

    // Only the parts flagged as dirty are valid news; the rest keep the copies taken earlier.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags f = state.state();
        if (f & DirtyPen)
            pen_ = state.pen();
        if (f & DirtyBrush)
            brush_ = state.brush();
        if (f & DirtyTransform)
            t_ = state.transform();
        // The clip, kept in device coordinates (the painter's own answer goes
        // through a whole-pixel region once two clips are combined).
        if (f & DirtyClipEnabled) {
            clipOn_ = state.isClipEnabled();
            clipDirty_ = true;
        }
        // Regions and paths arrive in the painter's logical coordinates. They are mapped with the
        // transform in force now, so later transform changes do not move a clip already set.
        if (f & DirtyClipRegion) {
            QPainterPath rp;
            rp.addRegion(state.clipRegion());
            combineClip(state.clipOperation(), state.transform().map(rp));
        }
        if (f & DirtyClipPath)
            combineClip(state.clipOperation(), state.transform().map(state.clipPath()));
        if (f & DirtyHints)
            smooth_ = state.renderHints() & QPainter::SmoothPixmapTransform;
    }

    void drawPath(const QPainterPath &path) override
    {
        // Returning before ensureClip keeps invisible shapes from opening clip groups with nothing
        // in them.
        const bool fill = brushVisible();
        const bool stroke = penVisible();
        if ((!fill && !stroke) || path.isEmpty())
            return;
        ensureClip();
        body_ += "<path d=\"";
        pathData(body_, path, t_);
        body_ += "\" style=\"";
        style(fill, stroke, path.fillRule() == Qt::OddEvenFill);
        body_ += "\"/>\n";
    }

    // A polyline is neither filled nor closed; the other modes get a closing z, so their last
    // corner is a join and not two line ends.
    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        if (n <= 0)
            return;
        const bool fill = mode != PolylineMode && brushVisible();
        const bool stroke = penVisible();
        if (!fill && !stroke)
            return;
        ensureClip();
        body_ += "<path d=\"";
        // With no more than a shift, adding the offsets gives the same points as the general
        // mapping at less cost.
        const bool plain = t_.type() <= QTransform::TxTranslate;
        const double dx = t_.dx(), dy = t_.dy();
        for (int i = 0; i < n; ++i) {
            body_ += i == 0 ? "M" : " L";
            QPointF q = plain ? QPointF(points[i].x() + dx, points[i].y() + dy) : t_.map(points[i]);
            num(body_, q.x());
            body_ += ' ';
            num(body_, q.y());
        }
        if (mode != PolylineMode)
            body_ += " z";
        body_ += "\" style=\"";
        style(fill, stroke, mode == OddEvenMode);
        body_ += "\"/>\n";
    }

    void drawPolygon(const QPoint *points, int n, PolygonDrawMode mode) override
    {
        // Widened to floating point so that the overload above stays the single writer of
        // polygons.
        std::vector<QPointF> f(points, points + n);
        drawPolygon(f.data(), n, mode);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    // Whether a picture has at most a thousand colours, as a colour-mapped one has
    // (the map's entries): such pictures compress best unfiltered.
    static bool fewColours(const QImage &img)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < img.height(); ++y) {
            // The cast needs 32 bits per pixel, which drawImage ensures by converting the picture
            // before asking.
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            // The complement differs from the first pixel, so that pixel is always counted.
            // Comparing with the previous pixel then spares a hash lookup for every run of equal
            // colour.
            QRgb last = ~line[0];
            for (int x = 0; x < img.width(); ++x) {
                if (line[x] == last)
                    continue;
                last = line[x];
                seen.insert(last);
                // Stops at colour 1001, so a photograph is usually settled without scanning all of
                // it.
                if (seen.size() > 1000)
                    return false;
            }
        }
        return true;
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        // A source rectangle covering the whole picture needs no copy; otherwise only the part to
        // be shown is embedded.
        const QImage img = (sr.toRect() == image.rect()) ? image : image.copy(sr.toRect());
        if (img.isNull() || r.isEmpty())
            return;
        ensureClip();
        // Gives straight, not premultiplied, alpha in 32-bit pixels, the layout fewColours reads,
        // and leaves the alpha channel out when the picture has none.
        const QImage straight = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QByteArray png;
        if (fewColours(straight)) {
            png = encode_png_picture(straight);
        } else {
            // Photographs and the like: the plug-in's adaptive row filters do better.
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            QImageWriter w(&buf, "png");
            w.write(straight);
        }
        // Unlike path points, the target rectangle stays in logical coordinates and the transform
        // is attached, because x, y, width and height alone cannot express a rotation or shear.
        body_ += "<image transform=\"";
        matrix(body_, t_);
        body_ += "\" x=\"";
        num(body_, r.x());
        body_ += "\" y=\"";
        num(body_, r.y());
        body_ += "\" width=\"";
        num(body_, r.width());
        body_ += "\" height=\"";
        num(body_, r.height());
        // Without this a viewer would keep the picture's proportions and leave margins instead of
        // stretching it over the whole target rectangle.
        body_ += "\" preserveAspectRatio=\"none\"";
        // A viewer that does not know "pixelated" ignores that declaration and falls back on the
        // one before it.
        if (!smooth_)
            body_ += " style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\"";
        body_ += " xlink:href=\"data:image/png;base64,";
        body_ += png.toBase64();
        body_ += "\"/>\n";
    }

    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QString s = ti.text();
        // Qt draws text with the pen, so the pen alone decides whether it shows, and its colour
        // becomes the SVG fill below.
        if (s.isEmpty() || pen_.style() == Qt::NoPen || pen_.color().alpha() == 0)
            return;
        ensureClip();
        const QFont f = ti.font();
        // Qt applies the left factor first: the origin moves to p, then the painter's transform
        // acts. With p at (10, 20) and a shift of (5, 5) the text starts at (15, 25).
        const QTransform m = QTransform::fromTranslate(p.x(), p.y()) * t_;
        body_ += "<text xml:space=\"preserve\" ";
        if (m.type() <= QTransform::TxTranslate) {
            body_ += "x=\"";
            num(body_, m.dx());
            body_ += "\" y=\"";
            num(body_, m.dy());
            body_ += '"';
        } else {
            body_ += "transform=\"";
            matrix(body_, m);
            body_ += '"';
        }
        body_ += " style=\"font-family:'";
        // The family's own name: Qt names a family that several foundries make with the
        // foundry ("Nimbus Sans [urw]"), a name no SVG viewer knows.
        escape(body_, family_without_foundry(f.family()));
        body_ += "';font-size:";
        // pointSizeF() is negative for a font sized in pixels, hence the second choice. The unit
        // is written as px because in SVG that is one user unit, here one point.
        num(body_, f.pointSizeF() > 0 ? f.pointSizeF() : double(f.pixelSize()));
        body_ += "px";
        if (f.weight() != QFont::Normal) {
            body_ += ";font-weight:";
            body_ += QByteArray::number(int(f.weight()));
        }
        if (f.style() == QFont::StyleItalic)
            body_ += ";font-style:italic";
        else if (f.style() == QFont::StyleOblique)
            body_ += ";font-style:oblique";
        if (f.capitalization() == QFont::SmallCaps)
            body_ += ";font-variant:small-caps";
        body_ += ";fill:";
        color(body_, pen_.color());
        if (pen_.color().alpha() < 255) {
            body_ += ";fill-opacity:";
            num(body_, pen_.color().alphaF());
        }
        body_ += "\">";
        escape(body_, s);
        body_ += "</text>\n";
    }

    Type type() const override { return QPaintEngine::User; }

    // Writes the shape once and then a short reference per point. False means nothing was written,
    // because no painter is active or the transform does more than shift; true also covers the
    // case where there is nothing visible to draw.
    bool markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *xs, const double *ys,
                 size_t n, double yflip)
    {
        // The painter hands its state over lazily: take it here.
        QPainter *painter = this->painter();
        if (!painter)
            return false;
        t_ = painter->worldTransform();
        // The x and y of a <use> only shift the shape; a scale or rotation would have to change
        // the shape as well.
        if (t_.type() > QTransform::TxTranslate)
            return false;
        // The painter's own pen and brush come back afterwards (it does not know of
        // this change and would not hand them over again).
        struct Keep {
            SvgPaintEngine *e;
            QPen pen;
            QBrush brush;
            // Being a destructor, this also runs on the early return for an invisible marker.
            ~Keep() { e->pen_ = pen, e->brush_ = brush; }
        } keep{this, pen_, brush_};
        // The visibility tests, strokeWidth and style all read these members, so the marker's pen
        // and brush stand in for the painter's during the call.
        pen_ = pen;
        brush_ = brush;
        const bool fill = brushVisible();
        const bool stroke = penVisible();
        if ((!fill && !stroke) || shape.isEmpty())
            return true;
        // Must come before the culling below, as it sets hasClip_ and clipBounds_, and before the
        // swap, as it may write to the body.
        ensureClip();
        QByteArray def = "d=\"";
        // No transform here: the shape stays around its own origin, and each reference adds the
        // position.
        pathData(def, shape, QTransform());
        def += "\" style=\"";
        // style() writes only to body_, so the definition takes its place for one call while def
        // holds the document; the second swap puts both back.
        std::swap(def, body_);
        style(fill, stroke, shape.fillRule() == Qt::OddEvenFill);
        std::swap(def, body_);
        def += '"';
        // The whole definition text is the key, so markers with equal outline and style share one
        // id even across calls. Ids are the table's size at insertion, and entries are not removed
        // during a painting, so they stay unique.
        int id;
        auto it = markerIds_.constFind(def);
        if (it == markerIds_.constEnd()) {
            id = int(markerIds_.size());
            markerIds_.insert(def, id);
            body_ += "<defs><path id=\"m";
            body_ += QByteArray::number(id);
            body_ += "\" ";
            body_ += def;
            body_ += "/></defs>\n";
        } else {
            id = *it;
        }
        const QByteArray ref = "<use xlink:href=\"#m" + QByteArray::number(id) + "\" x=\"";
        const QRectF br = shape.boundingRect();
        const double pad = stroke ? strokeWidth() / 2 + 1 : 1;
        const double dx = t_.dx(), dy = t_.dy();
        // Without a clip the limits are so wide that no point is dropped.
        double x0 = -1e300, x1 = 1e300, y0 = -1e300, y1 = 1e300;
        if (hasClip_) {
            // A marker is skipped when its box, widened by the padding, lies wholly outside the
            // clip. With the clip starting at 50, a shape from -3 to 3 and a stroke of 1, pad is
            // 1.5 and x0 is 50 - 3 - 1.5 = 45.5.
            x0 = clipBounds_.left() - br.right() - pad;
            x1 = clipBounds_.right() - br.left() + pad;
            y0 = clipBounds_.top() - br.bottom() - pad;
            y1 = clipBounds_.bottom() - br.top() + pad;
        }
        // Room for the fixed text and about 20 more bytes per point, so that long series do not
        // regrow the buffer again and again.
        body_.reserve(body_.size() + qsizetype(n) * (ref.size() + 20));
        for (size_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            // num() would write such a coordinate as 0 and put a stray marker at the edge.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            // Data y runs upwards and SVG y downwards: with yflip 288 and no shift, y 100 lands at
            // 188.
            const double px = x + dx, py = yflip - y + dy;
            if (px < x0 || px > x1 || py < y0 || py > y1)
                continue;
            body_ += ref;
            num(body_, px);
            body_ += "\" y=\"";
            num(body_, py);
            body_ += "\"/>\n";
        }
        return true;
    }

private:
    bool brushVisible() const { return brush_.style() != Qt::NoBrush && brush_.color().alpha() > 0; }
    bool penVisible() const { return pen_.style() != Qt::NoPen && pen_.color().alpha() > 0; }

    // Coordinates are written already transformed, so the width must be scaled too. The root of
    // the determinant is the mean scale: 2 by 8 gives 4. Cosmetic pens keep their width, and a
    // width of zero counts as 1.
    double strokeWidth() const
    {
        const double w = pen_.widthF() > 0 ? pen_.widthF() : 1.0;
        if (pen_.isCosmetic())
            return w;
        return w * std::sqrt(std::fabs(t_.determinant()));
    }

    // Appends the declarations only; the caller writes the attribute's name and both quotes.
    void style(bool fill, bool stroke, bool evenOdd)
    {
        if (fill) {
            body_ += "fill:";
            color(body_, brush_.color());
            if (brush_.color().alpha() < 255) {
                body_ += ";fill-opacity:";
                num(body_, brush_.color().alphaF());
            }
            if (evenOdd)
                body_ += ";fill-rule:evenodd";
        } else {
            // Must be spelled out, since SVG fills with black by default. A missing stroke needs
            // no words, as none is the default.
            body_ += "fill:none";
        }
        if (!stroke)
            return;
        body_ += ";stroke:";
        color(body_, pen_.color());
        if (pen_.color().alpha() < 255) {
            body_ += ";stroke-opacity:";
            num(body_, pen_.color().alphaF());
        }
        const double w = strokeWidth();
        body_ += ";stroke-width:";
        num(body_, w);
        switch (pen_.capStyle()) {
        case Qt::RoundCap: body_ += ";stroke-linecap:round"; break;
        case Qt::SquareCap: body_ += ";stroke-linecap:square"; break;
        default: body_ += ";stroke-linecap:butt"; break;
        }
        switch (pen_.joinStyle()) {
        case Qt::RoundJoin: body_ += ";stroke-linejoin:round"; break;
        case Qt::BevelJoin: body_ += ";stroke-linejoin:bevel"; break;
        default:
            body_ += ";stroke-linejoin:miter;stroke-miterlimit:";
            // SVG does not allow a miter limit below 1.
            num(body_, std::max(1.0, pen_.miterLimit()));
            break;
        }
        if (pen_.style() != Qt::SolidLine) {
            const QList<qreal> pat = pen_.dashPattern();
            if (!pat.isEmpty()) {
                // Qt measures dashes and their offset in pen widths, SVG in user units: a pattern
                // of 4, 2 at width 1.5 becomes 6, 3.
                const double unit = w > 0 ? w : 1.0;
                body_ += ";stroke-dasharray:";
                for (int i = 0; i < pat.size(); ++i) {
                    if (i)
                        body_ += ',';
                    num(body_, pat[i] * unit);
                }
                if (pen_.dashOffset() != 0) {
                    body_ += ";stroke-dashoffset:";
                    num(body_, pen_.dashOffset() * unit);
                }
            }
        }
    }

    // Appends path commands to whichever buffer it is given, so it serves the body, marker
    // definitions and clip keys alike.
    static void pathData(QByteArray &o, const QPainterPath &p, const QTransform &t)
    {
        const int n = p.elementCount();
        const bool plain = t.type() <= QTransform::TxTranslate;
        const double dx = t.dx(), dy = t.dy();
        auto map = [&](const QPainterPath::Element &e) {
            return plain ? QPointF(e.x + dx, e.y + dy) : t.map(QPointF(e.x, e.y));
        };
        auto pt = [&](QPointF q) {
            num(o, q.x());
            o += ' ';
            num(o, q.y());
        };
        int subStart = -1, subCount = 0;
        QPointF first, last;
        // Needs more than two points, so a line of zero length stays open and keeps its caps. A
        // triangle drawn back to its start counts four and is closed.
        auto endSub = [&]() {
            // A sub-path that returns to its start is closed (a join, not two caps).
            if (subStart >= 0 && subCount > 2 && std::fabs(first.x() - last.x()) < 1e-9
                && std::fabs(first.y() - last.y()) < 1e-9)
                o += " z";
        };
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                endSub();
                if (any)
                    o += ' ';
                o += 'M';
                first = last = map(e);
                pt(first);
                subStart = i;
                subCount = 1;
                break;
            case QPainterPath::LineToElement:
                o += " L";
                last = map(e);
                pt(last);
                ++subCount;
                break;
            case QPainterPath::CurveToElement: {
                // A curve takes up three elements, two control points and the end point; one cut
                // short at the end of the path is left out rather than read past it.
                if (i + 2 >= n)
                    break;
                o += " C";
                pt(map(e));
                o += ' ';
                pt(map(p.elementAt(i + 1)));
                o += ' ';
                last = map(p.elementAt(i + 2));
                pt(last);
                subCount += 3;
                // Steps over the two data elements just used.
                i += 2;
                break;
            }
            default:
                break;
            }
            any = true;
        }
        // The last sub-path has no following move to close it.
        endSub();
    }

    // Takes a path already in device coordinates. Intersecting narrows a clip that is on; with
    // none on, or for a replacement, the path becomes the clip. Nothing is written until the next
    // drawing call.
    void combineClip(Qt::ClipOperation op, const QPainterPath &path)
    {
        clipDirty_ = true;
        if (op == Qt::NoClip) {
            clipOn_ = false;
            clip_ = QPainterPath();
            return;
        }
        if (op == Qt::IntersectClip && clipOn_) {
            // Two rectangles are intersected by their edges, so the result stays a rectangle and
            // can be written as <rect>. If they do not meet, the clip is left empty but on, which
            // hides everything.
            const QRectF a = rectOf(clip_), b = rectOf(path);
            if (!a.isNull() && !b.isNull()) {
                clip_ = QPainterPath();
                clip_.addRect(a & b);
            } else {
                clip_ = clip_.intersected(path);
            }
        } else {
            clip_ = path;
        }
        clipOn_ = true;
    }

    // The rectangle a path is, or a null one.
    static QRectF rectOf(const QPainterPath &p)
    {
        const int n = p.elementCount();
        if (n < 4 || n > 5)
            return {};
        const QRectF b = p.boundingRect();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement)
                return {};
            const bool onEdge = (std::fabs(e.x - b.left()) < 1e-6 || std::fabs(e.x - b.right()) < 1e-6)
                                && (std::fabs(e.y - b.top()) < 1e-6 || std::fabs(e.y - b.bottom()) < 1e-6);
            if (!onEdge)
                return {};
        }
        if (n == 5 && (std::fabs(p.elementAt(4).x - p.elementAt(0).x) > 1e-6 || std::fabs(p.elementAt(4).y - p.elementAt(0).y) > 1e-6))
            return {};
        // Null is the answer for "not a rectangle", so a box shrunk to a point gets a minute size
        // to tell the two apart.
        return b.isNull() ? QRectF(b.topLeft(), QSizeF(1e-9, 1e-9)) : b;
    }

    void closeGroup()
    {
        if (groupOpen_) {
            body_ += "</g>\n";
            groupOpen_ = false;
        }
    }

    // May write closing, defining and opening tags, so it must be called between elements, before
    // a drawing call appends its own.
    void ensureClip()
    {
        if (!clipDirty_)
            return;
        clipDirty_ = false;
        // The clip's own markup serves as its identity; an empty key means no clip.
        QByteArray key;
        hasClip_ = false;
        if (clipOn_) {
            const QPainterPath &cp = clip_;
            clipBounds_ = cp.boundingRect();
            hasClip_ = true;
            // Rectangles (the common case) as <rect>, anything else as a path.
            if (!rectOf(cp).isNull()) {
                key = "<rect x=\"";
                num(key, clipBounds_.x());
                key += "\" y=\"";
                num(key, clipBounds_.y());
                key += "\" width=\"";
                num(key, clipBounds_.width());
                key += "\" height=\"";
                num(key, clipBounds_.height());
                key += "\"/>";
            } else {
                key = "<path d=\"";
                pathData(key, cp, QTransform());
                key += cp.fillRule() == Qt::OddEvenFill ? "\" clip-rule=\"evenodd\"/>" : "\"/>";
            }
        }
        // A clip changed and then put back between two drawings ends up here, and the open group
        // simply goes on.
        if (key == curClip_)
            return;
        // Groups follow one another and do not nest: clip_ already holds the full intersection, so
        // the old group has to end before the next begins.
        closeGroup();
        curClip_ = key;
        if (key.isEmpty())
            return;
        int id;
        // Returning to an earlier clip opens a new group but reuses the definition already
        // written.
        auto it = clipIds_.constFind(key);
        if (it == clipIds_.constEnd()) {
            id = int(clipIds_.size());
            clipIds_.insert(key, id);
            body_ += "<defs><clipPath id=\"c";
            body_ += QByteArray::number(id);
            body_ += "\">";
            body_ += key;
            body_ += "</clipPath></defs>\n";
        } else {
            id = *it;
        }
        body_ += "<g clip-path=\"url(#c";
        body_ += QByteArray::number(id);
        body_ += ")\">\n";
        groupOpen_ = true;
    }

    QSizeF size_;
    QString title_, desc_, creator_;
    QByteArray body_;
    QPen pen_;
    QBrush brush_;
    QTransform t_;
    bool smooth_ = true;
    bool clipDirty_ = true;
    bool groupOpen_ = false;
    // hasClip_ and clipBounds_ describe the clip as last written by ensureClip, while clipOn_ and
    // clip_ follow the painter and may be ahead of them until the next drawing.
    bool hasClip_ = false;
    bool clipOn_ = false;
    QPainterPath clip_;
    QRectF clipBounds_;
    // Key of the clip whose group is open, empty when none is.
    QByteArray curClip_;
    QHash<QByteArray, int> clipIds_;
    QHash<QByteArray, int> markerIds_;
};

SvgDevice::SvgDevice(QSizeF size, const QString &title, const QString &description, const QString &creator)
    : PageDevice(size), engine_(std::make_unique<SvgPaintEngine>(size, title, description, creator))
{
}

// Defined here because destroying the engine through its unique_ptr needs the complete class.
SvgDevice::~SvgDevice() = default;

// The device keeps ownership; the engine, and with it the finished text, outlives the painter.
QPaintEngine *SvgDevice::paintEngine() const
{
    return engine_.get();
}

// Call it after the painter has ended, so that the last clip group is closed.
QByteArray SvgDevice::data() const
{
    return engine_->document();
}

bool SvgDevice::draw_markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *x,
                             const double *y, size_t n, double yflip)
{
    return engine_->markers(shape, pen, brush, x, y, n, yflip);
}

} // namespace velmora::plot
