/*
 * Turns what a QPainter draws into the text of a one-page PostScript program held in memory.
 * PsDevice hands its engine to the painter: begin writes the header and prolog, the drawing calls
 * append to the page, and end closes it, after which data returns the whole text. Polygons and
 * text go through drawPath, while images and batches of markers write their own output. Painter y
 * runs downward, so positions are flipped against the figure's height on the way out.
 */
#include "plot/psdevice.h"

#include "plot/font.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cmath>

namespace velmora::plot {

namespace {

// A text for a header comment, which ends at the line's end: a title holding a line
// break had put the rest of it on a line of its own, read as PostScript, and the file
// failed to print ("undefined" error).
QByteArray commentText(const QString &s)
{
    // Works on UTF-8 bytes: those of a multi-byte character are 0x80 or above and stay as they
    // are. The cast keeps them from counting as negative, hence below 0x20, where char is signed.
    QByteArray out = s.toUtf8();
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

} // namespace

// Keeps copies of the painter's pen, brush and transform, since the drawing calls do not receive
// them. With AllFeatures claimed, QPainter leaves transforms to the engine, so coordinates are
// mapped here.
class PsPaintEngine : public QPaintEngine {
public:
    PsPaintEngine(QSizeF size, bool eps, QSizeF paper, QString title, QString creator)
        : QPaintEngine(QPaintEngine::AllFeatures), size_(size), eps_(eps), paper_(paper), title_(std::move(title)),
          creator_(std::move(creator))
    {
    }

    bool begin(QPaintDevice *) override
    {
        out_.clear();
        const double w = size_.width(), h = size_.height();
        double xo = 0, yo = 0;
        double bw = w, bh = h;
        if (!eps_ && paper_.isValid()) {
            // Centres the figure on the paper: 432 by 288 on 612 by 792 gives the origin 90, 252.
            // A figure larger than the paper gets a negative origin and overhangs equally on
            // opposite sides.
            xo = 0.5 * (paper_.width() - w);
            yo = 0.5 * (paper_.height() - h);
            bw = paper_.width();
            bh = paper_.height();
        }
        put(eps_ ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n");
        if (!title_.isEmpty())
            out_ += "%%Title: " + commentText(title_) + "\n";
        out_ += "%%Creator: " + (creator_.isEmpty() ? QByteArray("Velmora figure engine") : commentText(creator_)) + "\n";
        if (!eps_ && paper_.isValid())
            out_ += "%%DocumentMedia: page " + num(bw) + " " + num(bh) + " 0 () ()\n";
        const double bx0 = eps_ ? 0 : xo, by0 = eps_ ? 0 : yo;
        // Rounded outward so that the integer box does not cut into the figure: a width of 432.4
        // from 0 gives 433.
        out_ += "%%BoundingBox: " + QByteArray::number(int(std::floor(bx0))) + " " + QByteArray::number(int(std::floor(by0)))
                + " " + QByteArray::number(int(std::ceil(bx0 + w))) + " " + QByteArray::number(int(std::ceil(by0 + h))) + "\n";
        out_ += "%%HiResBoundingBox: " + num(bx0) + " " + num(by0) + " " + num(bx0 + w) + " " + num(by0 + h) + "\n";
        put("%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n");
        put("/m {moveto} bind def\n/l {lineto} bind def\n/c {curveto} bind def\n/cl {closepath} bind def\n");
        put("/gs {gsave} bind def\n/gr {grestore} bind def\n");
        put("%%EndProlog\n%%Page: 1 1\n");
        // Written before any drawing and outside every gs, so the shift holds for the whole page
        // and later coordinates stay relative to the figure.
        if (!eps_ && paper_.isValid())
            out_ += num(xo) + " " + num(yo) + " translate\n";
        return true;
    }

    bool end() override
    {
        put("showpage\n%%EOF\n");
        return true;
    }

    void updateState(const QPaintEngineState &state) override
    {
        // The painter reports changes only, so a part not flagged keeps its earlier value.
        // Clipping is not stored; applyClip asks the painter for it.
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyBrush)
            brush_ = state.brush();
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
    }

    void drawPath(const QPainterPath &path) override
    {
        const QPainterPath dp = transform_.map(path);
        const bool fill = brush_.style() != Qt::NoBrush && brush_.color().alpha() > 0;
        const bool stroke = pen_.style() != Qt::NoPen && pen_.color().alpha() > 0 && pen_.widthF() >= 0;
        if (!fill && !stroke)
            return;
        put("gs\n");
        applyClip();
        if (fill) {
            emitPath(dp);
            setColor(brush_.color());
            put(dp.fillRule() == Qt::OddEvenFill ? "eofill\n" : "fill\n");
        }
        if (stroke) {
            // Filling uses up the current path in PostScript, so it is written again for the
            // stroke.
            emitPath(dp);
            setColor(pen_.color());
            // The path is already in device coordinates, so the width must be scaled by hand. The
            // root of the determinant is a mean scale: factors 2 and 8 give 4. Mirroring makes the
            // determinant negative, hence fabs.
            double scale = std::sqrt(std::fabs(transform_.determinant()));
            if (pen_.isCosmetic())
                scale = 1.0;
            const double w = std::max(pen_.widthF(), 0.0) * scale;
            out_ += num(w) + " setlinewidth\n";
            const int cap = pen_.capStyle() == Qt::RoundCap ? 1 : pen_.capStyle() == Qt::SquareCap ? 2 : 0;
            const int join = pen_.joinStyle() == Qt::RoundJoin ? 1 : pen_.joinStyle() == Qt::BevelJoin ? 2 : 0;
            out_ += QByteArray::number(cap) + " setlinecap " + QByteArray::number(join) + " setlinejoin\n";
            if (pen_.style() != Qt::SolidLine) {
                const QList<qreal> pat = pen_.dashPattern();
                // Qt counts dashes in pen widths, PostScript in lengths: width 2 with pattern 3, 1
                // becomes 6 2. A zero width takes unit 1, because PostScript rejects a dash array
                // of zeros only.
                const double unit = w > 0 ? w : 1.0;
                QByteArray d = "[";
                for (qreal v : pat)
                    d += num(v * unit) + " ";
                d += "] " + num(pen_.dashOffset() * unit) + " setdash\n";
                out_ += d;
            }
            put("stroke\n");
        }
        put("gr\n");
    }

    void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override
    {
        if (n <= 0)
            return;
        QPainterPath p;
        p.moveTo(points[0]);
        for (int i = 1; i < n; ++i)
            p.lineTo(points[i]);
        if (mode == PolylineMode) {
            // drawPath would fill the open line with the current brush, so the brush is set aside
            // for this call and put back for later shapes.
            const QBrush keep = brush_;
            brush_ = Qt::NoBrush;
            drawPath(p);
            brush_ = keep;
            return;
        }
        p.closeSubpath();
        p.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        drawPath(p);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        QImage img = image.copy(sr.toRect()).convertToFormat(QImage::Format_ARGB32);
        if (img.isNull())
            return;
        const QPolygonF corners = transform_.map(QPolygonF(r));
        // A polygon made from a rectangle runs top left, top right, bottom right, bottom left. Two
        // sides taken from the mapped corners are enough to carry rotation and shear.
        const QPointF o = corners.value(3);   // bottom left
        const QPointF xa = corners.value(2) - o, ya = corners.value(0) - o;
        put("gs\n");
        applyClip();
        // Image space: unit square, mapped onto the transformed rectangle; both of its
        // sides turn from the painter's downward y to PostScript's upward one. (The
        // upward side had been turned twice: every image lay mirrored below its box,
        // outside its clip, and the page showed none.)
        out_ += num(o.x()) + " " + num(size_.height() - o.y()) + " translate\n";
        // A 100 by 50 box at (10, 20) in a figure 200 high has its bottom left at (10, 70): the
        // translate is 10 130 and the matrix [100 0 0 50 0 0].
        out_ += "[" + num(xa.x()) + " " + num(-xa.y()) + " " + num(ya.x()) + " " + num(-ya.y()) + " 0 0] concat\n";
        const int w = img.width(), h = img.height();
        out_ += "/picstr " + QByteArray::number(3 * w) + " string def\n";
        // The negative height tells PostScript that rows come from the top down, as the loop below
        // writes them.
        out_ += QByteArray::number(w) + " " + QByteArray::number(h) + " 8 [" + QByteArray::number(w) + " 0 0 -"
                + QByteArray::number(h) + " 0 " + QByteArray::number(h) + "]\n";
        put("{currentfile picstr readhexstring pop} false 3 colorimage\n");
        static const char hex[] = "0123456789abcdef";
        QByteArray line;
        for (int y = 0; y < h; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Transparency is not available: blend onto white.
                const int a = qAlpha(row[x]);
                const int rgb[3] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
                for (int c : rgb) {
                    // A black pixel at alpha 128 gives 255 * 127 / 255 = 127; alpha 0 gives white
                    // and 255 keeps the colour.
                    const int v = (c * a + 255 * (255 - a)) / 255;
                    line += hex[v >> 4];
                    line += hex[v & 15];
                }
                // Checked after each pixel of six digits, so a full line holds 13 pixels, 78
                // digits. readhexstring skips the line breaks.
                if (line.size() >= 78) {
                    out_ += line + "\n";
                    line.clear();
                }
            }
        }
        if (!line.isEmpty())
            out_ += line + "\n";
        put("gr\n");
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        // Text as outlines in the pen colour.
        QPainterPath path = text_path(textItem.text(), textItem.font(), p);
        // Both are put back at the end because updateState brings only changes: otherwise later
        // shapes could take the text's fill and lose their outline.
        const QBrush keepB = brush_;
        const QPen keepP = pen_;
        brush_ = QBrush(pen_.color());
        pen_ = Qt::NoPen;
        path.setFillRule(Qt::WindingFill);
        drawPath(path);
        brush_ = keepB;
        pen_ = keepP;
    }

    Type type() const override { return QPaintEngine::User; }

    QByteArray data() const { return out_; }

    // Defines the shape once as a PostScript procedure, then writes one short call per point.
    // False means nothing was written, so the caller can still draw the markers another way; true
    // also covers a marker with nothing to show.
    bool markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *xs, const double *ys,
                 size_t n, double yflip)
    {
        QPainter *pt = painter();
        if (!pt)
            return false;
        const QTransform t = pt->worldTransform();
        // The procedure fixes the shape's size and angle, so only a pure shift can be honoured.
        if (t.type() > QTransform::TxTranslate)
            return false;
        const bool fill = brush.style() != Qt::NoBrush && brush.color().alpha() > 0;
        const bool stroke = pen.style() != Qt::NoPen && pen.color().alpha() > 0 && pen.widthF() >= 0;
        if ((!fill && !stroke) || shape.isEmpty())
            return true;
        // The procedure: the shape around the current point, filled and stroked.
        const QByteArray name = "mk" + QByteArray::number(markerCount_++);
        // Each call leaves x and y on the stack for translate to take; the closing gr undoes the
        // shift before the next marker.
        out_ += "/" + name + " {\ngs translate\n";
        emitRelative(shape);
        if (fill) {
            // fill would use up the path, so an inner gs and gr keep it for the stroke.
            if (stroke)
                put("gs ");
            setColor(brush.color());
            put(shape.fillRule() == Qt::OddEvenFill ? "eofill\n" : "fill\n");
            if (stroke)
                put("gr\n");
        }
        if (stroke) {
            setColor(pen.color());
            const double w = std::max(pen.widthF(), 0.0);
            out_ += num(w) + " setlinewidth\n";
            const int cap = pen.capStyle() == Qt::RoundCap ? 1 : pen.capStyle() == Qt::SquareCap ? 2 : 0;
            const int join = pen.joinStyle() == Qt::RoundJoin ? 1 : pen.joinStyle() == Qt::BevelJoin ? 2 : 0;
            out_ += QByteArray::number(cap) + " setlinecap " + QByteArray::number(join) + " setlinejoin\n";
            put("stroke\n");
        }
        out_ += "gr\n} bind def\ngs\n";
        applyClip();
        const double H = size_.height(), dx = t.dx(), dy = t.dy();
        for (size_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            // num would turn such a value into 0 and leave a stray marker at a wrong place.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            // yflip - y is the painter's downward y and dy its shift; H turns the sum upward
            // again. With H and yflip 400, y 100 and dy 10 the result is 90.
            out_ += num(x + dx) + " " + num(H - (yflip - y + dy)) + " " + name + "\n";
        }
        put("gr\n");
        return true;
    }

private:
    static QByteArray num(double v)
    {
        if (!std::isfinite(v))
            v = 0;
        QByteArray s = QByteArray::number(v, 'f', 3);
        // 12.500 becomes 12.5 and 100.000 becomes 100. -0.0004 is rounded to -0.000, cut to -0 and
        // written as 0.
        while (s.contains('.') && (s.endsWith('0')))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
        if (s == "-0")
            s = "0";
        return s;
    }

    void put(const char *s) { out_ += s; }

    void setColor(const QColor &c)
    {
        out_ += num(c.redF()) + " " + num(c.greenF()) + " " + num(c.blueF()) + " setrgbcolor\n";
    }

    void emitPath(const QPainterPath &p)
    {
        const double H = size_.height();
        put("newpath\n");
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                out_ += num(e.x) + " " + num(H - e.y) + " m\n";
                break;
            case QPainterPath::LineToElement:
                out_ += num(e.x) + " " + num(H - e.y) + " l\n";
                break;
            case QPainterPath::CurveToElement: {
                // Qt stores a cubic curve as three elements: the first control point here, the
                // second control point and the end point in the next two, which the index then
                // skips.
                const QPainterPath::Element c2 = p.elementAt(i + 1), c3 = p.elementAt(i + 2);
                out_ += num(e.x) + " " + num(H - e.y) + " " + num(c2.x) + " " + num(H - c2.y) + " " + num(c3.x) + " "
                        + num(H - c3.y) + " c\n";
                i += 2;
                break;
            }
            default:
                break;
            }
        }
        // Close sub-paths that end where they start (filled shapes).
    }

    // A path in painter coordinates around the origin, as a path around the
    // current origin (y up).
    void emitRelative(const QPainterPath &p)
    {
        put("newpath\n");
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                out_ += num(e.x) + " " + num(-e.y) + " m\n";
                break;
            case QPainterPath::LineToElement:
                out_ += num(e.x) + " " + num(-e.y) + " l\n";
                break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = p.elementAt(i + 1), c3 = p.elementAt(i + 2);
                out_ += num(e.x) + " " + num(-e.y) + " " + num(c2.x) + " " + num(-c2.y) + " " + num(c3.x) + " "
                        + num(-c3.y) + " c\n";
                i += 2;
                break;
            }
            default:
                break;
            }
        }
    }

    void applyClip()
    {
        QPainter *pt = painter();
        if (!pt || !pt->hasClipping())
            return;
        // The painter gives its clip path in logical coordinates, so it is mapped to the device
        // like any drawn path.
        const QPainterPath cp = pt->transform().map(pt->clipPath());
        emitPath(cp);
        // clip leaves the path in place, so newpath drops it before the drawing starts. A
        // PostScript clip can only shrink, so callers open a gs first and their gr brings the old
        // clip back.
        put("clip newpath\n");
    }

    QSizeF size_;
    bool eps_;
    QSizeF paper_;
    QString title_, creator_;
    QByteArray out_;
    int markerCount_ = 0;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

PsDevice::PsDevice(QSizeF size, bool eps, QSizeF paper, const QString &title, const QString &creator)
    : PageDevice(size), engine_(std::make_unique<PsPaintEngine>(size, eps, paper, title, creator))
{
}

// Defined below PsPaintEngine because deleting the engine needs the complete class.
PsDevice::~PsDevice() = default;

QPaintEngine *PsDevice::paintEngine() const
{
    return engine_.get();
}

QByteArray PsDevice::data() const
{
    // Complete only once the painter has ended, since end writes the showpage.
    return engine_->data();
}

bool PsDevice::draw_markers(const QPainterPath &shape, const QPen &pen, const QBrush &brush, const double *x,
                            const double *y, size_t n, double yflip)
{
    // Needs a painter active on this device; without one the engine returns false.
    return engine_->markers(shape, pen, brush, x, y, n, yflip);
}

} // namespace velmora::plot
