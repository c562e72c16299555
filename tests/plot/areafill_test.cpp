// The area filler against Qt's antialiased fill, exact coverages, bands and clips.
#include "plot/areafill.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace velmora::plot;

namespace {

using Polygon = std::vector<QPointF>;

QRectF boundsOf(const Polygon &p)
{
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (const QPointF &c : p) {
        l = std::min(l, c.x());
        r = std::max(r, c.x());
        t = std::min(t, c.y());
        b = std::max(b, c.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QImage blank(QSize size = QSize(64, 48))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

QImage byQt(QImage img, const std::vector<Polygon> &polys, const std::vector<QColor> &colours,
            std::optional<QRectF> clip = {}, QPointF shift = {})
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(shift);
    if (clip)
        p.setClipRect(*clip);
    for (size_t i = 0; i < polys.size(); ++i) {
        p.setBrush(colours[i % colours.size()]);
        p.drawPolygon(polys[i].data(), int(polys[i].size()), Qt::OddEvenFill);
    }
    return img;
}

// Filled in bands of the given heights (0: whole).
QImage byArea(QImage img, const std::vector<Polygon> &polys, const std::vector<QColor> &colours,
              std::optional<QRectF> clip = {}, QPointF shift = {}, int band = 0)
{
    const QRect area = clip ? AreaFiller::deviceClip(*clip, shift, img.size()) : img.rect();
    for (int top = 0; top < img.height(); top += band > 0 ? band : img.height()) {
        AreaFiller f(img.bits(), img.bytesPerLine(), area, shift);
        if (band > 0)
            f.limitRows(top, top + band);
        for (size_t i = 0; i < polys.size(); ++i)
            f.fill(polys[i].data(), int(polys[i].size()), boundsOf(polys[i]),
                   qPremultiply(colours[i % colours.size()].rgba()));
    }
    return img;
}

struct Difference {
    int most = 0, pixels = 0;
    double mean = 0; // over channels
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            int m = 0;
            for (int s = 0; s < 32; s += 8)
                m = std::max(m, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
            d.most = std::max(d.most, m);
            d.pixels += m > 0;
            for (int s = 0; s < 32; s += 8)
                d.mean += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
        }
    d.mean /= 4.0 * a.width() * a.height();
    return d;
}

// A jagged polygon of n corners around (cx, cy): folds over itself, as the faces of
// a rough surface do.
Polygon jagged(unsigned seed, int n, double cx, double cy, double spread)
{
    Polygon p;
    for (int k = 0; k < n; ++k) {
        seed = seed * 1103515245u + 12345u;
        const double a = ((seed >> 8) % 10000) / 10000.0;
        seed = seed * 1103515245u + 12345u;
        const double b = ((seed >> 8) % 10000) / 10000.0;
        p.emplace_back(cx + spread * (a - 0.5), cy + spread * (b - 0.5));
    }
    return p;
}

// The area of a simple polygon inside the pixel (x, y): the polygon cut by each side
// of the pixel's square in turn.
double areaIn(Polygon p, int x, int y)
{
    const auto cut = [&](auto inside, auto cross) {
        Polygon out;
        for (size_t i = 0; i < p.size(); ++i) {
            const QPointF a = p[i], b = p[(i + 1) % p.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        p = out;
    };
    const auto atX = [](double v) {
        return [v](QPointF a, QPointF b) { return QPointF(v, a.y() + (v - a.x()) * (b.y() - a.y()) / (b.x() - a.x())); };
    };
    const auto atY = [](double v) {
        return [v](QPointF a, QPointF b) { return QPointF(a.x() + (v - a.y()) * (b.x() - a.x()) / (b.y() - a.y()), v); };
    };
    cut([&](QPointF c) { return c.x() >= x; }, atX(x));
    cut([&](QPointF c) { return c.x() <= x + 1; }, atX(x + 1));
    cut([&](QPointF c) { return c.y() >= y; }, atY(y));
    cut([&](QPointF c) { return c.y() <= y + 1; }, atY(y + 1));
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += p[i].x() * p[(i + 1) % p.size()].y() - p[(i + 1) % p.size()].x() * p[i].y();
    return std::fabs(twice) / 2;
}

} // namespace

TEST(AreaFiller, CoversAsQtsAntialiasedFill)
{
    const QColor blue(30, 90, 200), faint(200, 40, 10, 120);
    struct Case {
        const char *name;
        Polygon polygon;
        std::optional<QRectF> clip;
        QPointF shift;
    };
    const std::vector<Case> cases{
        {"square on fractions", {{3.3, 4.7}, {20.6, 4.7}, {20.6, 30.2}, {3.3, 30.2}}, {}, {}},
        {"slanted triangle", {{2.1, 40.9}, {61.7, 3.2}, {30.4, 44.4}}, {}, {}},
        {"steep sliver", {{10.2, 1.1}, {10.9, 46.3}, {11.3, 46.0}}, {}, {}},
        {"flat sliver", {{1.5, 20.1}, {62.5, 21.3}, {62.0, 20.6}}, {}, {}},
        {"star with an even-odd hole", {{32, 2}, {44, 44}, {6, 16}, {58, 16}, {20, 44}}, {}, {}},
        {"below a pixel", {{10.2, 10.3}, {10.8, 10.4}, {10.5, 10.9}}, {}, {}},
        {"out on every side", {{-20.5, -10.2}, {90.3, 5.5}, {70.1, 70.7}, {-5.5, 60.1}}, {}, {}},
        {"wholly outside", {{70, 5}, {90, 5}, {80, 30}}, {}, {}},
        {"no area", {{5, 5}, {20, 5}, {40, 5}}, {}, {}},
        {"fractional clip", {{-5, -5}, {70, -5}, {70, 60}, {-5, 60}}, QRectF(5.3, 7.5, 40.6, 30.49), {}},
        {"clip and a shift", {{2.2, 3.1}, {50.2, 8.8}, {30.5, 40.4}}, QRectF(4.5, 2.5, 30.2, 20.7), QPointF(3, -2)},
        {"jagged, folding over itself", jagged(3, 80, 32, 24, 40), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QColor &colour : {blue, faint}) {
            const std::vector<Polygon> polys{c.polygon};
            const Difference d = compare(byQt(blank(), polys, {colour}, c.clip, c.shift),
                                         byArea(blank(), polys, {colour}, c.clip, c.shift));
            // Qt places the corners to 1/64 of a pixel: a few levels along the edges.
            EXPECT_LE(d.most, 4);
        }
    }
}

TEST(AreaFiller, CoverageIsTheAreaInsideEachPixel)
{
    // A black square over pixel corners: whole pixels black, a quarter of each corner
    // pixel, half of each side pixel; nothing outside.
    const std::vector<Polygon> polys{{{1.5, 1.5}, {4.5, 1.5}, {4.5, 4.5}, {1.5, 4.5}}};
    const QImage img = byArea(blank(QSize(8, 8)), polys, {Qt::black});
    const auto grey = [&](int x, int y) { return qRed(img.pixel(x, y)); };
    EXPECT_EQ(grey(2, 2), 0);
    EXPECT_EQ(grey(3, 3), 0);
    EXPECT_EQ(grey(1, 1), 255 - 64);
    EXPECT_EQ(grey(4, 4), 255 - 64);
    EXPECT_EQ(grey(1, 3), 255 - 128);
    EXPECT_EQ(grey(3, 4), 255 - 128);
    EXPECT_EQ(grey(0, 0), 255);
    EXPECT_EQ(grey(5, 2), 255);
    // A slanted triangle and a sliver, against the exact area inside each pixel (the
    // polygon cut to the pixel's square): within a level.
    for (const Polygon &p : {Polygon{{2.1, 40.9}, {61.7, 3.2}, {30.4, 44.4}}, Polygon{{10.2, 1.1}, {10.9, 46.3}, {11.3, 46.0}}}) {
        const QImage filled = byArea(blank(), {p}, {Qt::black});
        int most = 0;
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x)
                most = std::max(most, int(std::lround(std::fabs(255 - qRed(filled.pixel(x, y)) - 255.0 * areaIn(p, x, y)))));
        EXPECT_LE(most, 1);
    }
    // Drawn twice over itself in one polygon, the even-odd rule leaves nothing.
    const Polygon twice{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}};
    EXPECT_EQ(compare(byArea(blank(QSize(8, 8)), {twice}, {Qt::black}), blank(QSize(8, 8))).pixels, 0);
}

TEST(AreaFiller, BandsGiveThePixelsOfTheWhole)
{
    // Many overlapping jagged polygons in several colours, some with alpha, filled
    // whole and in bands of 1, 3 and 7 rows, also under a clip and a shift.
    std::vector<Polygon> polys;
    for (unsigned i = 0; i < 40; ++i)
        polys.push_back(jagged(i + 1, 6 + int(i % 9) * 5, 10 + (i * 7) % 50, 8 + (i * 11) % 36, 12 + (i % 5) * 9));
    const std::vector<QColor> colours{QColor(20, 120, 220), QColor(250, 200, 0, 140), QColor(0, 160, 60),
                                      QColor(180, 20, 90, 60)};
    for (const std::optional<QRectF> &clip : {std::optional<QRectF>(), std::optional<QRectF>(QRectF(6.4, 3.6, 44.2, 37.9))}) {
        const QImage whole = byArea(blank(), polys, colours, clip, QPointF(1, 2));
        for (int band : {1, 3, 7}) {
            SCOPED_TRACE(band);
            EXPECT_EQ(compare(whole, byArea(blank(), polys, colours, clip, QPointF(1, 2), band)).pixels, 0);
        }
        // And close to Qt's painting of the same overlaps.
        const Difference d = compare(whole, byQt(blank(), polys, colours, clip, QPointF(1, 2)));
        EXPECT_LE(d.most, 8);
        EXPECT_LT(d.mean, 0.5);
    }
}

TEST(AreaFiller, TheClipCoversThePixelsOfQtsClip)
{
    // Qt rounds each edge of a clip rectangle to a pixel; the filler paints the same
    // pixels, none beyond.
    const Polygon everywhere{{-10, -10}, {80, -10}, {80, 60}, {-10, 60}};
    for (const QRectF &clip : {QRectF(2.5, 3.49, 10.5, 10.51), QRectF(-3.2, 40.6, 100, 20), QRectF(7.51, 0.5, 0.98, 30)}) {
        SCOPED_TRACE(clip.left());
        const QImage qt = byQt(blank(), {everywhere}, {Qt::black}, clip);
        const QImage ours = byArea(blank(), {everywhere}, {Qt::black}, clip);
        EXPECT_EQ(compare(qt, ours).pixels, 0);
    }
}

TEST(AreaFiller, FarOrBrokenCornersStayInsideTheClip)
{
    // Corners far beyond the image, or not numbers, paint nothing outside the clip
    // and never write past the image.
    const QRectF clip(10, 8, 30, 20);
    const std::vector<Polygon> polys{
        {{-1e300, 5}, {1e300, 20}, {30, 1e300}},
        {{20, 15}, {1e15, 16}, {25, -1e15}},
        {{12, 10}, {std::nan(""), 20}, {30, 25}},
        {{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}},
    };
    const QImage img = byArea(blank(), polys, {QColor(0, 0, 0, 200)}, clip);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!QRect(10, 8, 30, 20).contains(x, y)) {
                ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }
    // The last polygon covers the whole clip.
    EXPECT_LT(qRed(img.pixel(20, 15)), 255);
}
