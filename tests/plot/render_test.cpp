// Rendering: pixels where they show a fault (a line where it must be, dashes,
// hatches, markers, clipping, transparency, styles), the output formats, the
// PNG and SVG writers, the polyline simplification, very long lines and drawing
// from several threads at once.
#include "plot/axes.h"
#include "plot/axes3d.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/markers.h"
#include "plot/pagedevice.h"
#include "plot/patches.h"
#include "plot/render.h"
#include "plot/svgdevice.h"

#include "core/errors.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>

using namespace velmora;
using namespace velmora::plot;

namespace {

// A 2 x 2 inch, 100 dpi figure whose axes fill it, without decoration, limits 0..1.
struct Canvas {
    Figure fig{Record{{"figsize", List{2, 2}}, {"dpi", 100}}};
    Axes *ax;
    Canvas()
    {
        ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        ax->set_xlim(0.0, 1.0);
        ax->set_ylim(0.0, 1.0);
    }
    QImage image(const Record &kw = {}) { return fig.render_image(0, false, kw).convertToFormat(QImage::Format_ARGB32); }
};

// Pixel at data point (x, y) of the canvas (200 x 200 pixels).
QColor at(const QImage &img, double x, double y)
{
    return img.pixelColor(int(x * 200), int((1 - y) * 200) - 1 < 0 ? 0 : int((1 - y) * 200));
}

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isWhite(const QColor &c)
{
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

int darkCount(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(Render, LinesDashesAndClipping)
{
    Canvas c;
    c.ax->plot({0, 1}, {0.5, 0.5}, {}, {{"color", "red"}, {"lw", 3}});
    c.ax->plot({0, 1}, {0.25, 0.25}, {}, {{"color", "red"}, {"lw", 3}, {"ls", "--"}});
    // Outside the view: clipped away.
    c.ax->plot({0.5, 0.5}, {1.2, 2.0}, {}, {{"color", "red"}, {"lw", 3}});
    const QImage img = c.image();
    ASSERT_EQ(img.size(), QSize(200, 200));
    EXPECT_TRUE(isRed(img.pixelColor(100, 100)));
    EXPECT_TRUE(isRed(img.pixelColor(20, 100)));
    EXPECT_TRUE(isWhite(img.pixelColor(100, 90)));
    EXPECT_TRUE(isWhite(img.pixelColor(100, 5)));
    // The dashed line has gaps: 3.7 on, 1.6 off, scaled by the width.
    int red = 0;
    for (int x = 0; x < 200; ++x)
        if (isRed(img.pixelColor(x, 150)))
            ++red;
    EXPECT_GT(red, 100);
    EXPECT_LT(red, 180);
}

TEST(Render, APointAloneBetweenGapsDrawsNothing)
{
    // A point with gaps (NaN) on both sides has no segment: Agg strokes nothing there,
    // whatever the cap, in a short line and in a long wide one drawn in strips.
    struct Case {
        int points;
        double lw;
        const char *cap;
    };
    for (const Case &c : {Case{7, 10, "projecting"}, Case{7, 10, "round"}, Case{7, 3, "butt"},
                          Case{6000, 6, "projecting"}, Case{6000, 6, "round"}}) {
        SCOPED_TRACE(c.cap);
        SCOPED_TRACE(c.points);
        std::vector<double> x(size_t(c.points)), y(size_t(c.points), kNaN);
        for (int i = 0; i < c.points; ++i)
            x[size_t(i)] = (i + 0.5) / c.points;
        // A drawn zigzag low in the view over the first 40 %, then gaps but for one point.
        for (int i = 0; i < std::max(2, c.points * 2 / 5); ++i)
            y[size_t(i)] = 0.15 + 0.05 * std::sin(i * 0.7);
        const size_t lone = size_t(c.points / 2);
        y[lone] = 0.5;
        Canvas canvas;
        canvas.ax->plot(x, y, {}, {{"color", "red"}, {"lw", c.lw}, {"solid_capstyle", c.cap}});
        const QImage img = canvas.image();
        EXPECT_TRUE(isWhite(at(img, x[lone], 0.5)));
        EXPECT_EQ(darkCount(img, QRect(0, 40, 200, 90)), 0);
        EXPECT_TRUE(isRed(at(img, (x[0] + x[1]) / 2, (y[0] + y[1]) / 2)));
    }
}

// Marker areas that give no marker: matplotlib takes the square root of the area, so a
// negative, infinite or NaN area (and an area of 0) draws nothing, whether the sizes come
// with the scatter or are set on it afterwards; the other points are drawn as ever.
TEST(Render, ScatterDrawsNothingForAnAreaWithoutASquareRoot)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // area, drawn in matplotlib 3.6 (Agg)
    const std::vector<std::pair<double, bool>> cases{{-3, false}, {20, true},  {40, true},   {-inf, false},
                                                     {inf, false}, {0, false}, {nan, false}, {3, true}};
    std::vector<double> x, y, s, c;
    for (size_t i = 0; i < cases.size(); ++i) {
        x.push_back(double(i));
        y.push_back(0.5);
        s.push_back(cases[i].first);
        c.push_back(double(i));
    }
    struct Way {
        const char *name;
        std::function<void(Axes *)> draw;
    };
    const std::vector<Way> ways{
        {"sizes given", [&](Axes *ax) { ax->scatter(x, y, s, "k"); }},
        {"sizes given, edged", [&](Axes *ax) { ax->scatter(x, y, s, "k", {{"edgecolors", "k"}, {"linewidths", 2}}); }},
        {"sizes set later", [&](Axes *ax) { ax->scatter(x, y, 10.0, "k")->set_sizes(s); }},
        {"mapped colours, sizes set later",
         [&](Axes *ax) { ax->scatter(x, y, 10.0, c, {{"cmap", "gray"}, {"vmin", 0}, {"vmax", 100}})->set_sizes(s); }},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        Figure fig{Record{{"figsize", List{8, 1}}, {"dpi", 100}}};
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        ax->set_xlim(-0.5, 7.5);
        ax->set_ylim(0.0, 1.0);
        w.draw(ax);
        const QImage img = fig.render_image(0, false, {}).convertToFormat(QImage::Format_ARGB32);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].first);
            int marked = 0;
            for (int py = 0; py < img.height(); ++py)
                for (int px = int(i) * 100; px < int(i + 1) * 100; ++px)
                    if (qRed(img.pixel(px, py)) < 250)
                        ++marked;
            EXPECT_EQ(marked > 0, cases[i].second) << marked;
        }
    }
}

TEST(Render, MarkersHatchesFillsAndAlpha)
{
    Canvas c;
    c.ax->scatter({0.25}, {0.75}, 400.0, "red");
    c.ax->plot({0.75}, {0.75}, "s", {{"color", "blue"}, {"ms", 20}, {"mfc", "none"}});
    c.ax->bar({0.25}, {0.4}, 0.3, Value(), {{"color", "white"}, {"edgecolor", "black"}, {"hatch", "//"}});
    c.ax->bar({0.75}, {0.4}, 0.3, Value(), {{"color", "white"}, {"edgecolor", "black"}});
    c.ax->axhspan(0.45, 0.55, 0, 1, {{"color", "red"}, {"alpha", 0.5}});
    const QImage img = c.image();
    EXPECT_TRUE(isRed(img.pixelColor(50, 50)));
    // An unfilled square marker: edge drawn, centre empty.
    EXPECT_TRUE(isWhite(img.pixelColor(150, 50)));
    EXPECT_GT(darkCount(img, QRect(136, 36, 28, 28)), 20);
    // Hatch inside the hatched bar, none inside the plain one.
    EXPECT_GT(darkCount(img, QRect(30, 130, 40, 40)), 150);
    EXPECT_EQ(darkCount(img, QRect(130, 130, 40, 40)), 0);
    // Half-transparent red over white.
    const QColor h = img.pixelColor(100, 100);
    EXPECT_NEAR(h.red(), 255, 2);
    EXPECT_NEAR(h.green(), 128, 3);
    EXPECT_NEAR(h.blue(), 128, 3);
}

// The caret markers are open V paths, as matplotlib's: the face fills the triangle the
// V spans, but only the V's two arms are edged, never the open side.
TEST(Render, CaretMarkersEdgeOnlyTheirArms)
{
    for (int code : {4, 5, 6, 7, 8, 9, 10, 11}) {
        const MarkerStyle m(code);
        EXPECT_FALSE(m.is_filled()) << code;
        for (uint8_t c : m.get_path().codes())
            EXPECT_NE(c, Path::CLOSEPOLY) << code;
    }
    Canvas c;
    c.ax->plot({0.5}, {0.5}, {}, {{"marker", 7}, {"ms", 60}, {"mfc", "red"}, {"mec", "black"}, {"mew", 4}});
    const QImage img = c.image();
    // caretdown: the open side is the top edge, 62 pixels above the tip at the centre.
    for (int y = 40; y < 90; ++y)
        EXPECT_TRUE(isRed(img.pixelColor(100, y))) << y;
    EXPECT_GT(darkCount(img, QRect(96, 94, 8, 10)), 10);   // the arms meet at the tip
}

TEST(Render, TransparencyFaceColourAndStyles)
{
    Canvas c;
    c.ax->plot({0, 1}, {0.5, 0.5}, {}, {{"color", "red"}});
    const QImage t = c.image({{"transparent", true}});
    EXPECT_EQ(qAlpha(t.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(t.pixel(100, 100)), 255);
    const QImage f = c.image({{"facecolor", "#00ff00"}});
    EXPECT_EQ(f.pixelColor(5, 5), QColor(0, 255, 0));
    // The figure's own face colour is back afterwards.
    EXPECT_EQ(c.fig.get_facecolor(), to_rgba("white"));

    // A style is the figure's own: another figure keeps the defaults.
    RcParams rc;
    rc.use_style("ggplot");
    Figure styled({{"figsize", List{2, 2}}}, rc);
    Axes *a = styled.add_subplot();
    a->plot({0, 1}, {0, 1});
    Figure plain({{"figsize", List{2, 2}}});
    plain.add_subplot()->plot({0, 1}, {0, 1});
    const QImage si = styled.render_image();
    const QImage pi = plain.render_image();
    const Point mid = a->transAxes()->transform(Point{0.9, 0.1});
    EXPECT_EQ(si.pixelColor(int(mid.x), int(200 - mid.y)), QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(pi.pixelColor(int(mid.x), int(200 - mid.y)), QColor(255, 255, 255));
    EXPECT_EQ(a->xaxis->get_gridlines()[0]->get_visible(), true);
}

TEST(Render, OutputFormats)
{
    test::TempDir dir;
    Figure fig({{"figsize", List{6.4, 4.8}}});
    Axes *ax = fig.add_subplot();
    ax->plot({0, 1, 2}, {1, 3, 2}, {}, {{"label", "data"}});
    ax->set_xlabel("Time (s)");
    ax->set_title("$\\tau$ (ms)");
    ax->legend();
    struct Case {
        const char *file;
        Record kw;
        QSize size;
        const char *readFormat;
    };
    const Case raster[] = {
        {"a.png", {}, {640, 480}, "png"},
        {"a.jpg", {{"dpi", 50}}, {320, 240}, "jpeg"},
        {"a.tif", {{"dpi", 600}}, {3840, 2880}, "tiff"},
        {"b.tiff", {{"bit_depth", 16}}, {640, 480}, "tiff"},
        {"a.webp", {{"transparent", true}}, {640, 480}, "webp"},
        {"a.bmp", {}, {640, 480}, "bmp"},
    };
    for (const Case &c : raster) {
        SCOPED_TRACE(c.file);
        const QString path = dir.file(QString::fromLatin1(c.file));
        fig.savefig(path, c.kw);
        QImageReader r(path);
        EXPECT_EQ(r.format(), QByteArray(c.readFormat));
        const QImage img = r.read();
        ASSERT_FALSE(img.isNull()) << r.errorString().toStdString();
        EXPECT_EQ(img.size(), c.size);
    }
    {
        QImageReader r(dir.file("b.tiff"));
        const QImage img = r.read();
        EXPECT_EQ(img.depth(), 64);   // 16 bits a channel
        QImageReader p(dir.file("a.tif"));
        EXPECT_NEAR(p.read().dotsPerMeterX() * 0.0254, 600, 1);
        QImageReader w(dir.file("a.webp"));
        EXPECT_EQ(qAlpha(w.read().pixel(2, 2)), 0);
    }
    // Vector formats
    fig.savefig(dir.file("a.svg"));
    fig.savefig(dir.file("a.pdf"));
    fig.savefig(dir.file("a.eps"));
    fig.savefig(dir.file("a.ps"));
    auto read = [&](const char *f) {
        QFile file(dir.file(QString::fromLatin1(f)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray svg = read("a.svg");
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("<text"));
    EXPECT_TRUE(svg.contains("Time (s)"));
    EXPECT_FALSE(svg.contains("<image"));
    const QByteArray pdf = read("a.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Font"));
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 460.800000 345.600000]"));
    const QByteArray eps = read("a.eps");
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 461 346"));
    EXPECT_TRUE(eps.contains("stroke\n"));
    EXPECT_TRUE(eps.contains("fill\n"));
    EXPECT_FALSE(eps.contains("colorimage"));
    EXPECT_TRUE(eps.trimmed().endsWith("%%EOF"));
    const QByteArray ps = read("a.ps");
    EXPECT_TRUE(ps.startsWith("%!PS-Adobe-3.0\n"));
    EXPECT_TRUE(ps.contains("%%DocumentMedia: page 612 792"));

    EXPECT_THROW(fig.savefig(dir.file("a.xyz")), ValueError);
    EXPECT_THROW(fig.savefig(dir.file("no/such/folder/a.png")), IOError);
    EXPECT_THROW(fig.savefig(dir.file("c.png"), {{"dpi", -5}}), ValueError);
    EXPECT_THROW(fig.savefig(dir.file("c.png"), {{"colour", "red"}}), TypeError);
    EXPECT_THROW(fig.savefig(dir.file("c.jpg"), {{"bit_depth", 16}}), ValueError);
    // In memory, for the clipboard.
    const QByteArray png = fig.print_to_bytes("png", {{"dpi", 72}});
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    EXPECT_EQ(back.size(), QSize(460, 345));
    EXPECT_EQ(fig.print_to_bytes("raw").size(), 640 * 480 * 4);
}

TEST(Render, PolylineSimplificationKeepsExtremes)
{
    // A dense noisy trace across 100 pixel columns collapses to a few points per
    // column, and its highest and lowest points survive.
    const size_t n = 100000;
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = 100.0 * double(i) / double(n);
        y[i] = 50 + 40 * std::sin(double(i) * 0.7) * std::cos(double(i) * 0.013);
    }
    y[54321] = 99.5;
    y[12345] = 0.25;
    std::vector<QPointF> out;
    std::vector<int> starts;
    simplify_polyline(x.data(), y.data(), n, 1.0 / 9.0, out, starts, 100.0);
    EXPECT_LT(out.size(), n / 20);
    double lo = 1e9, hi = -1e9;
    for (const QPointF &p : out) {
        lo = std::min(lo, 100.0 - p.y());
        hi = std::max(hi, 100.0 - p.y());
    }
    EXPECT_DOUBLE_EQ(hi, 99.5);
    EXPECT_DOUBLE_EQ(lo, 0.25);
    // NaN splits the line.
    const double xs[] = {0, 1, 2, 3, 4}, ys[] = {0, 1, std::nan(""), 3, 4};
    simplify_polyline(xs, ys, 5, 0.0, out, starts, 10.0);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(out.size(), 4u);
}

TEST(Render, FiguresDrawOnWorkerThreads)
{
    auto make = [](int k) {
        auto fig = std::make_unique<Figure>(Record{{"figsize", List{3, 2}}});
        Axes *ax = fig->add_subplot();
        std::vector<double> x, y;
        for (int i = 0; i < 200; ++i) {
            x.push_back(i);
            y.push_back(std::sin(i * 0.05 * (k + 1)));
        }
        ax->plot(x, y, {}, {{"label", "trace"}});
        ax->scatter({10, 20}, {0, 0.5});
        ax->set_title(QStringLiteral("Run %1 $\\mu$s").arg(k));
        ax->legend();
        return fig;
    };
    std::vector<QImage> single;
    for (int k = 0; k < 4; ++k)
        single.push_back(make(k)->render_image());
    std::vector<QImage> threaded(4);
    std::vector<std::thread> th;
    for (int k = 0; k < 4; ++k)
        th.emplace_back([&, k] { threaded[size_t(k)] = make(k)->render_image(); });
    for (auto &t : th)
        t.join();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(single[size_t(k)], threaded[size_t(k)]) << k;
}

TEST(Render, PngKeepsPixelsResolutionAndTitle)
{
    Canvas c;
    c.ax->plot({0.1, 0.9}, {0.2, 0.8}, {}, {{"color", "red"}, {"lw", 4}});
    c.ax->scatter({0.5}, {0.3}, 400.0, Value(), {{"color", "blue"}, {"alpha", 0.5}});
    const QImage direct = c.image();
    QImage back;
    ASSERT_TRUE(back.loadFromData(c.fig.print_to_bytes("png", {{"metadata", Record{{"Title", "Run 7"}}}}), "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), direct);
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 100, 0.5);
    EXPECT_EQ(back.text("Title"), QStringLiteral("Run 7"));
    EXPECT_TRUE(isRed(at(back, 0.5, 0.5)));
    // Transparent: the alpha channel survives, colours unpremultiplied.
    ASSERT_TRUE(back.loadFromData(c.fig.print_to_bytes("png", {{"transparent", true}}), "PNG"));
    EXPECT_TRUE(back.hasAlphaChannel());
    EXPECT_EQ(qAlpha(back.pixel(2, 2)), 0);
    const QColor mid = back.pixelColor(100, 140);   // the half transparent blue disc
    EXPECT_NEAR(mid.alpha(), 128, 2);
    EXPECT_LT(mid.red(), 10);
    EXPECT_GT(mid.blue(), 245);
}

// Metadata goes where each format has a place for it, as matplotlib writes it: every
// entry in PNG's texts (UTF-8 in iTXt beyond Latin-1), Title and Creator in PDF, SVG
// and PostScript. Creator had been accepted and written nowhere, a Chinese PNG title
// as question marks, and a title holding a line break had left PostScript that fails
// to print (the rest of the title read as a command).
TEST(Render, MetadataIsWrittenIntoEachFormat)
{
    Figure fig({{"figsize", List{2.0, 1.0}}});
    fig.add_subplot()->plot({0, 1}, {0, 1});
    const QString title = QString::fromUtf8("电流 µA\nrun 7");
    const Record meta{{"Title", title}, {"Creator", "Velmora"}, {"software", "Velmora"}};
    QImage png;
    ASSERT_TRUE(png.loadFromData(fig.print_to_bytes("png", {{"metadata", meta}}), "PNG"));
    EXPECT_EQ(png.text("Title"), title);
    EXPECT_EQ(png.text("Creator"), QStringLiteral("Velmora"));
    EXPECT_EQ(png.text("software"), QStringLiteral("Velmora"));
    EXPECT_EQ(png.text("Software"), QStringLiteral("Velmora figure engine"));
    QImage png16;
    ASSERT_TRUE(png16.loadFromData(fig.print_to_bytes("png", {{"metadata", meta}, {"bit_depth", 16}}), "PNG"));
    EXPECT_EQ(png16.text("Title"), title);
    EXPECT_EQ(png16.text("Creator"), QStringLiteral("Velmora"));

    const QByteArray pdf = fig.print_to_bytes("pdf", {{"metadata", meta}});
    const QByteArray utf16 = QByteArray("\xfe\xff\0V\0e\0l\0m\0o\0r\0a", 16);
    EXPECT_TRUE(pdf.contains("/Creator (" + utf16 + ")"));

    const QByteArray svg = fig.print_to_bytes("svg", {{"metadata", meta}});
    QXmlStreamReader xml(svg);
    QStringList creators;
    bool inCreator = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == u"dc:creator") inCreator = true;
        if (xml.isEndElement() && xml.qualifiedName() == u"dc:creator") inCreator = false;
        if (inCreator && xml.isStartElement() && xml.qualifiedName() == u"dc:title") creators << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(creators, QStringList{QStringLiteral("Velmora")});

    for (const char *ps : {"eps", "ps"}) {
        SCOPED_TRACE(ps);
        const QByteArray doc = fig.print_to_bytes(QLatin1String(ps), {{"metadata", meta}});
        EXPECT_TRUE(doc.contains("\n%%Title: " + QString::fromUtf8("电流 µA run 7").toUtf8() + "\n"));
        EXPECT_TRUE(doc.contains("\n%%Creator: Velmora\n"));
        EXPECT_FALSE(doc.contains("\nrun 7"));
    }
    // Without metadata the engine names itself.
    EXPECT_TRUE(fig.print_to_bytes("eps").contains("\n%%Creator: Velmora figure engine\n"));
    // A key PNG cannot hold is said, not written as a broken chunk.
    EXPECT_THROW(fig.print_to_bytes("png", {{"metadata", Record{{QString(80, u'k'), "v"}}}}), ValueError);
}

// Clear pixels are white, as matplotlib's canvas starts (255, 255, 255, 0), in every
// raster format with alpha; a format without it (JPEG, BMP) is composited onto white.
// They had been black, which a reader dropping the alpha channel showed, and a clear
// BMP came out black. JPEG is written at quality 75 unless pil_kwargs ask another, as
// matplotlib (PIL) writes it; 95 had been written, and pil_kwargs were left unread.
TEST(Render, ClearPixelsAreWhiteAndJpegQualityIsMatplotlibs)
{
    test::TempDir dir;
    Figure fig({{"figsize", List{2.0, 1.0}}});
    fig.add_subplot()->plot({0, 1}, {0, 1});
    for (const char *ext : {"png", "tiff", "bmp", "jpg"}) {
        SCOPED_TRACE(ext);
        const QString file = dir.file(QStringLiteral("clear.") + QLatin1String(ext));
        fig.savefig(file, {{"transparent", true}});
        const QImage read(file);
        // Qt reads TIFF's alpha as premultiplied, where a clear pixel has no colour.
        const bool colourKept = read.format() != QImage::Format_ARGB32_Premultiplied;
        const QRgb corner = read.convertToFormat(QImage::Format_ARGB32).pixel(1, 1);
        EXPECT_EQ(qAlpha(corner), read.hasAlphaChannel() ? 0 : 255);
        if (colourKept) {
            EXPECT_EQ(corner & 0xffffffu, 0xffffffu);
        }
    }
    const QByteArray raw = fig.print_to_bytes("raw", {{"transparent", true}});
    EXPECT_EQ(raw.left(4), QByteArray("\xff\xff\xff\0", 4));
    const QByteArray png16 = fig.print_to_bytes("png", {{"transparent", true}, {"bit_depth", 16}});
    EXPECT_EQ(QImage::fromData(png16).pixelColor(1, 1).rgba(), 0x00ffffffu);

    const qsizetype q75 = fig.print_to_bytes("jpg").size();
    EXPECT_EQ(fig.print_to_bytes("jpg", {{"pil_kwargs", Record{{"quality", 75}}}}).size(), q75);
    EXPECT_GT(fig.print_to_bytes("jpg", {{"pil_kwargs", Record{{"quality", 95}}}}).size(), q75 * 5 / 4);
    EXPECT_LT(fig.print_to_bytes("jpg", {{"quality", 20}}).size(), q75);
    EXPECT_THROW(fig.print_to_bytes("jpg", {{"pil_kwargs", Record{{"quality", 101}}}}), ValueError);
}

// A picture in vector output is embedded at the dpi asked (the figure's when none is),
// as matplotlib embeds it, and PDF keeps it whole (Flate). It had been 72 dpi whatever
// was asked, and PDF had written it as JPEG, blurring the cells.
TEST(Render, VectorOutputEmbedsPicturesAtTheDpiAsked)
{
    Canvas c;   // 2 x 2 inches at 100 dpi, the axes filling the figure
    std::vector<double> cells(16);
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = double(k % 5);
    c.ax->imshow(Grid2D(4, 4, cells));
    struct Case {
        Value dpi;
        int side;   // pixels of the embedded picture
    };
    for (const Case &k : {Case{300, 600}, Case{72, 144}, Case{Value(), 200}}) {
        SCOPED_TRACE(k.side);
        const Record kw = k.dpi.isNull() ? Record{} : Record{{"dpi", k.dpi}};
        const QByteArray pdf = c.fig.print_to_bytes("pdf", kw);
        const QByteArray side = QByteArray::number(k.side);
        EXPECT_TRUE(pdf.contains("/Subtype /Image\n/Width " + side + "\n/Height " + side + "\n"));
        EXPECT_FALSE(pdf.contains("/DCTDecode"));
        const QByteArray eps = c.fig.print_to_bytes("eps", kw);
        EXPECT_TRUE(eps.contains("\n" + side + " " + side + " 8 ["));
        const QByteArray svg = c.fig.print_to_bytes("svg", kw);
        const qsizetype at = svg.indexOf("base64,") + 7;
        ASSERT_GT(at, 7);
        const QImage pic = QImage::fromData(QByteArray::fromBase64(svg.mid(at, svg.indexOf('"', at) - at)));
        EXPECT_EQ(pic.size(), QSize(k.side, k.side));
    }
}

// PostScript centres the figure on any of matplotlib's papers, "auto" picking the one
// matplotlib picks; an unknown paper is refused as matplotlib refuses it. Only letter,
// a4 and legal had been known: any other gave a page of the figure's size.
TEST(Render, PostScriptKnowsMatplotlibsPapers)
{
    Figure fig({{"figsize", List{6.4, 4.8}}});
    fig.add_subplot()->plot({0, 1}, {0, 1});
    struct Case {
        const char *papertype;
        const char *box;   // matplotlib 3.6's
    };
    for (const Case &c : {Case{"letter", "75 223 537 569"}, Case{"a4", "67 248 529 594"}, Case{"a3", "190 422 652 769"},
                          Case{"auto", "27 191 489 537"}, Case{"ledger", "165 439 627 785"}}) {
        SCOPED_TRACE(c.papertype);
        const QByteArray ps = fig.print_to_bytes("ps", {{"papertype", c.papertype}});
        EXPECT_TRUE(ps.contains(QByteArray("\n%%BoundingBox: ") + c.box + "\n"));
    }
    EXPECT_THROW(fig.print_to_bytes("ps", {{"papertype", "executive"}}), ValueError);
}

// An image in PostScript lies on its box, upright: the unit square is scaled up (not
// down) from the box's lower left corner, and its first row, the image's top, is
// painted at the top. Every image had lain mirrored below its box, outside its clip,
// and no page showed it.
TEST(Render, PostScriptImagesLieUprightOnTheirBox)
{
    Canvas c;   // 2 x 2 inches, the axes filling the figure
    // a red row over a blue one, over the whole figure
    c.ax->imshow(Grid2D(2, 1, {1, 0, 0, 0, 0, 1}, 3), {{"extent", List{0, 1, 0, 1}}, {"aspect", "auto"}});
    for (const char *format : {"eps", "ps"}) {
        SCOPED_TRACE(format);
        const QByteArray ps = c.fig.print_to_bytes(QLatin1String(format), {{"dpi", 72}});
        const qsizetype at = ps.indexOf(" concat\n");
        ASSERT_GT(at, 0);
        const qsizetype open = ps.lastIndexOf('[', at), lineStart = ps.lastIndexOf('\n', ps.lastIndexOf('\n', at) - 1);
        const QList<QByteArray> m = ps.mid(open + 1, ps.indexOf(']', open) - open - 1).split(' ');
        ASSERT_EQ(m.size(), 6);
        EXPECT_DOUBLE_EQ(m[0].toDouble(), 144);
        EXPECT_DOUBLE_EQ(m[3].toDouble(), 144);   // upward, as the box
        const QList<QByteArray> t = ps.mid(lineStart + 1, open - lineStart - 1).trimmed().split(' ');
        ASSERT_EQ(t.size(), 3);
        const double paperX = QLatin1String(format) == QLatin1String("ps") ? (612 - 144) / 2.0 : 0;
        const double paperY = QLatin1String(format) == QLatin1String("ps") ? (792 - 144) / 2.0 : 0;
        // the lower left corner, on the page (the paper's translation comes first)
        EXPECT_NEAR(t[0].toDouble(), 0, 1e-9);
        EXPECT_NEAR(t[1].toDouble(), 0, 1e-9);
        EXPECT_TRUE(ps.contains(QByteArray::number(paperX) + " " + QByteArray::number(paperY) + " translate\n")
                    || QLatin1String(format) == QLatin1String("eps"));
        const qsizetype data = ps.indexOf("colorimage\n", at) + 11;
        EXPECT_EQ(ps.mid(data, 6), QByteArray("ff0000"));   // the first row, painted at the top
        const qsizetype end = ps.indexOf("\ngr\n", data);
        EXPECT_EQ(ps.mid(end - 6, 6), QByteArray("0000ff"));
    }
}

// Rows of any width: the writer packs pixels and differences rows several bytes at
// a time, with what is left at the end of a row done one by one.
// A PDF page has the figure's size to the fraction of a point, as matplotlib writes
// it (its MediaBox for these sizes in centimetres), the whole figure on it and a
// cross-reference that still finds every object.
TEST(Render, PdfPageHasTheFiguresExactSize)
{
    struct Case {
        double wcm, hcm;
        double w, h;   // matplotlib 3.6, points
    };
    const Case cases[] = {
        {15, 10, 425.1968503937, 283.4645669291},   {16.2, 11.3, 459.2125984252, 320.3149606299},
        {8.5, 6.0, 240.9448818898, 170.0787401575}, {2.54, 2.54, 72, 72},
        {21, 29.7, 595.2755905512, 841.8897637795}, {1, 1, 28.3464566929, 28.3464566929},
        {35.264, 5, 999.6094488189, 141.7322834646},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wcm << " x " << c.hcm << " cm");
        Figure fig({{"figsize", List{c.wcm / 2.54, c.hcm / 2.54}}});
        fig.add_subplot()->plot({0, 1}, {0, 1});
        const QByteArray pdf = fig.print_to_bytes("pdf", {{"dpi", 300}});
        const QRegularExpressionMatch box =
            QRegularExpression(R"(/MediaBox \[0 0 +([0-9.]+) +([0-9.]+)\])").match(QString::fromLatin1(pdf));
        ASSERT_TRUE(box.hasMatch());
        EXPECT_NEAR(box.captured(1).toDouble(), c.w, 1e-5);
        EXPECT_NEAR(box.captured(2).toDouble(), c.h, 1e-5);
        // The page is turned about its laid-out height and the figure moved down so
        // that its top edge is the box's top edge.
        const qsizetype at = pdf.indexOf("stream\n") + 7;
        QByteArray packed = pdf.mid(at, pdf.indexOf("endstream", at) - at);
        packed.prepend(QByteArray::fromHex("00100000"));
        const QString content = QString::fromLatin1(qUncompress(packed));
        const QRegularExpressionMatch flip = QRegularExpression(R"(1 0 0 -1 0 ([0-9.]+) cm)").match(content);
        ASSERT_TRUE(flip.hasMatch()) << content.left(200).toStdString();
        const QRegularExpressionMatch shift = QRegularExpression(R"(1 0 0 1 0 ([0-9.]+) cm)").match(content);
        const double down = shift.hasMatch() ? shift.captured(1).toDouble() : 0.0;
        EXPECT_NEAR(flip.captured(1).toDouble() - down, c.h, 1e-5);
        // Every object is where the cross-reference says.
        const qsizetype xref = QRegularExpression(R"(startxref\s+(\d+))").match(QString::fromLatin1(pdf)).captured(1).toLongLong();
        ASSERT_TRUE(pdf.mid(xref).startsWith("xref"));
        const QList<QByteArray> lines = pdf.mid(xref).split('\n');
        const int n = lines[1].split(' ')[1].toInt();
        for (int i = 1; i < n; ++i)
            EXPECT_TRUE(pdf.mid(lines[2 + i].split(' ')[0].toLongLong()).startsWith(QByteArray::number(i) + " 0 obj"));
    }
}

// A raster image of 2^16 pixels or more a side is refused as matplotlib refuses it
// (its message for these sizes in centimetres and dpi), and no file is written.
TEST(Render, RasterImagesBeyondTheLimitAreRefused)
{
    velmora::test::TempDir dir;
    struct Case {
        double wcm, hcm, dpi;
        const char *message;
    };
    const Case cases[] = {
        {500, 10, 400, "Image size of 78740x1574 pixels is too large. It must be less than 2^16 in each direction."},
        {10, 500, 400, "Image size of 1574x78740 pixels is too large. It must be less than 2^16 in each direction."},
        {416.2, 1, 400, "Image size of 65543x157 pixels is too large. It must be less than 2^16 in each direction."},
        {500, 500, 4000, "Image size of 787401x787401 pixels is too large. It must be less than 2^16 in each direction."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Figure fig({{"figsize", List{c.wcm / 2.54, c.hcm / 2.54}}});
        for (const char *ext : {"png", "jpg", "tiff", "raw"}) {
            const QString file = dir.file(QStringLiteral("big.") + QLatin1String(ext));
            try {
                fig.savefig(file, {{"dpi", c.dpi}});
                ADD_FAILURE() << ext << " was written";
            } catch (const ValueError &e) {
                EXPECT_EQ(errorMessage(e), QLatin1String(c.message));
            }
            EXPECT_FALSE(QFile::exists(file)) << ext;
        }
    }
}

// WebP holds at most 16383 pixels a side: a figure larger than that in WebP is refused
// with a message that says so, before its pixels are drawn, and no file is written (the
// writer failed with a message that told nothing). Up to the limit it is written, and
// the other raster formats keep their own, larger limit.
TEST(Render, WebPImagesBeyondTheFormatsLimitAreRefusedWithItsLimit)
{
    velmora::test::TempDir dir;
    struct Case {
        double win, hin;
        const char *ext;
        const char *message;   // empty: written
    };
    const Case cases[] = {
        {163.84, 0.1, "webp", "Image size of 16384x10 pixels is too large for WebP. It must be at most 16383 pixels in each direction."},
        {0.1, 200, "webp", "Image size of 10x20000 pixels is too large for WebP. It must be at most 16383 pixels in each direction."},
        {163.83, 0.1, "webp", ""},
        {163.84, 0.1, "png", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.win) + "x" + std::to_string(c.hin));
        Figure fig({{"figsize", List{c.win, c.hin}}});
        const QString file = dir.file(QStringLiteral("wide.") + QLatin1String(c.ext));
        QFile::remove(file);
        try {
            fig.savefig(file, {{"dpi", 100}});
            EXPECT_STREQ(c.message, "") << "written";
            const QImage written(file);
            EXPECT_EQ(written.size(), QSize(int(std::lround(c.win * 100)), int(std::lround(c.hin * 100))));
        } catch (const Error &e) {
            EXPECT_EQ(errorMessage(e).toStdString(), c.message);
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// A translucent figure face colour is laid once, as matplotlib lays it: "#ff000080"
// (alpha 128) reads alpha 128 in every raster format, composited on white in JPEG
// (matplotlib's 255, 127, 126), and is one filled shape in SVG and PDF. It had been
// laid under the figure and again by the figure's own patch (alpha 192).
TEST(Render, TranslucentFigureFaceIsLaidOnce)
{
    test::TempDir dir;
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque axes");
        Figure fig({{"figsize", List{2.0, 1.5}}});
        fig.add_subplot()->plot({0, 1, 2}, {1, 3, 2});
        const Record kw{{"dpi", 100}, {"facecolor", "#ff000080"}, {"transparent", transparent}};
        for (const char *ext : {"png", "tiff", "webp", "jpg"}) {
            SCOPED_TRACE(ext);
            const QString file = dir.file(QStringLiteral("face.") + QLatin1String(ext));
            fig.savefig(file, kw);
            const QColor corner = QImage(file).pixelColor(2, 2);
            if (QLatin1String(ext) == QLatin1String("jpg")) {
                EXPECT_NEAR(corner.green(), 127, 3);
                EXPECT_NEAR(corner.blue(), 127, 3);
            } else {
                EXPECT_NEAR(corner.alpha(), 128, 1);
                EXPECT_EQ(corner.red(), 255);
            }
        }
        fig.savefig(dir.file("face.svg"), kw);
        QFile svg(dir.file("face.svg"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_EQ(svg.readAll().count("fill:#ff0000"), 1);
        // The figure keeps its own colour after the save.
        EXPECT_EQ(fig.patch()->get_original_facecolor().asString(), QStringLiteral("white"));
    }
}

// A name without an extension is written in savefig.format under that name with the
// extension added, as matplotlib names it; the extension is taken as os.path.splitext
// takes it. An asked format writes under the name as given.
TEST(Render, NamesWithoutAnExtensionGetTheFormats)
{
    test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("set.d")));
    Figure fig({{"figsize", List{1.0, 1.0}}});
    fig.add_subplot();
    struct Case {
        const char *given;
        Record kw;
        const char *written;
        const char *format;
    };
    const Case cases[] = {
        {"plain", {}, "plain.png", "png"},
        {"dotted.", {}, "dotted.png", "png"},
        {"set.d/inner", {}, "set.d/inner.png", "png"},
        {".hidden", {}, ".hidden.png", "png"},
        {"picture.jpg", {}, "picture.jpg", "jpeg"},
        {"asked", {{"format", "jpg"}}, "asked", "jpeg"},
        {"asked.png", {{"format", "svg"}}, "asked.png", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        const QString given = dir.file(QString::fromLatin1(c.given));
        fig.savefig(given, c.kw);
        const QString written = dir.file(QString::fromLatin1(c.written));
        EXPECT_TRUE(QFileInfo(written).isFile());
        if (written != given) {
            EXPECT_FALSE(QFileInfo::exists(given));
        }
        if (c.format) {
            EXPECT_EQ(QImageReader(written).format(), QByteArray(c.format));
        } else {
            EXPECT_TRUE(QFile(written).open(QIODevice::ReadOnly));
        }
    }
}

TEST(Render, PngOfAnyWidthKeepsItsPixels)
{
    for (const int dpi : {97, 98, 99, 101, 104}) {
        SCOPED_TRACE(dpi);
        Figure fig({{"figsize", List{1.0, 0.6}}, {"dpi", dpi}});
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        ax->plot({0.0, 1.0}, {0.0, 1.0}, {}, {{"color", "red"}, {"lw", 3}});
        ax->scatter({0.3}, {0.6}, 200.0, Value(), {{"color", "blue"}, {"alpha", 0.5}});
        const QImage direct = fig.render_image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(direct.width(), dpi);
        QImage back;
        ASSERT_TRUE(back.loadFromData(fig.print_to_bytes("png"), "PNG"));
        EXPECT_FALSE(back.hasAlphaChannel());
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), direct);
        const QImage clear = fig.render_image(0, true).convertToFormat(QImage::Format_ARGB32);
        ASSERT_TRUE(back.loadFromData(fig.print_to_bytes("png", {{"transparent", true}}), "PNG"));
        ASSERT_TRUE(back.hasAlphaChannel());
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        int differ = 0;
        for (int y = 0; y < clear.height(); ++y)
            for (int x = 0; x < clear.width(); ++x)
                differ += qAlpha(got.pixel(x, y)) != qAlpha(clear.pixel(x, y));
        EXPECT_EQ(differ, 0);
    }
}

TEST(Render, SvgPlacesMarkersClipsAndEscapesText)
{
    Figure fig({{"figsize", List{4, 3}}});
    Axes *ax = fig.add_subplot();
    std::vector<double> x, y;
    for (int i = 0; i < 500; ++i) {
        x.push_back(i % 50);
        y.push_back(i / 50);
    }
    ax->scatter(x, y, 10.0);
    ax->set_xlim(-1.0, 24.5);   // about half the markers outside: not written
    ax->bar({30.0}, {5.0}, 0.8, Value(), {{"hatch", "//"}});
    ax->set_title("a < b & c > \"d\"");
    const QByteArray svg = fig.print_to_bytes("svg");
    QXmlStreamReader xml(svg);
    int uses = 0, markerDefs = 0, clips = 0, texts = 0;
    QString title;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("use"))
            ++uses;
        else if (xml.name() == QLatin1String("path") && xml.attributes().value(QLatin1String("id")).startsWith(QLatin1Char('m')))
            ++markerDefs;
        else if (xml.name() == QLatin1String("clipPath"))
            ++clips;
        else if (xml.name() == QLatin1String("text")) {
            ++texts;
            const QString t = xml.readElementText();
            if (t.contains(QLatin1String(" & ")))
                title = t;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(markerDefs, 3);   // written once each: the scatter marker, the x and the y tick mark
    EXPECT_GE(uses, 250);
    EXPECT_LT(uses, 320);
    EXPECT_GE(clips, 1);
    EXPECT_GT(texts, 5);
    EXPECT_EQ(title, QStringLiteral("a < b & c > \"d\""));
    EXPECT_TRUE(svg.contains("a &lt; b &amp; c &gt; &quot;d&quot;"));
}

// Characters XML 1.0 does not allow (controls, the non-characters U+FFFE and U+FFFF)
// are left out of texts and titles: an SVG holding one opens in no viewer.
TEST(Render, SvgLeavesOutCharactersXmlDoesNotAllow)
{
    Figure fig({{"figsize", List{3, 2}}});
    Axes *ax = fig.add_subplot();
    ax->plot({0, 1}, {0, 1});
    for (const QChar c : {QChar(1), QChar(0xFFFE), QChar(0xFFFF)}) {
        SCOPED_TRACE(int(c.unicode()));
        const QString text = QStringLiteral("a") + c + QStringLiteral("b");
        ax->set_title(text);
        const QByteArray svg = fig.print_to_bytes("svg", {{"metadata", Record{{"Title", text}}}});
        QXmlStreamReader xml(svg);
        QString title, texts;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"title") title = xml.readElementText();
            else if (xml.name() == u"text") texts += xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(title, QStringLiteral("ab"));
        EXPECT_TRUE(texts.contains(QStringLiteral("a")) && texts.endsWith(QStringLiteral("b"))) << texts.toStdString();
    }
}

TEST(Render, VeryLongLinesStayWholeAndKeepTheirSpikes)
{
    // Long enough for the blockwise and threaded paths: a diagonal without gaps,
    // and one spike among a million points.
    Canvas c;
    const size_t n = 1000000;
    std::vector<double> x(n), y(n), y2(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = double(i) / double(n - 1);
        y[i] = x[i];
        y2[i] = 0.1 + 0.02 * std::sin(double(i));
    }
    y2[n / 3] = 0.9;
    c.ax->plot(x, y, {}, {{"color", "red"}, {"lw", 2}});
    c.ax->plot(x, y2, {}, {{"color", "red"}, {"lw", 1}});
    const QImage img = c.image();
    for (int px = 2; px < 198; ++px)
        EXPECT_TRUE(isRed(img.pixelColor(px, 199 - px)) || isRed(img.pixelColor(px, 200 - px))) << px;
    int spike = 0;
    for (int px = 60; px < 74; ++px)
        for (int py = 20; py < 40; ++py)
            spike += isRed(img.pixelColor(px, py)) ? 1 : 0;
    EXPECT_GT(spike, 10);
    EXPECT_TRUE(isWhite(img.pixelColor(150, 60)));
}

TEST(Render, SvgDeviceImagesRotatedTextAndPathClips)
{
    SvgDevice dev(QSizeF(200, 100), QStringLiteral("T & t"));
    {
        QPainter p(&dev);
        QImage img(4, 2, QImage::Format_ARGB32);
        img.fill(QColor(255, 0, 0, 128));
        p.drawImage(QRectF(10, 10, 40, 20), img);
        QPainterPath circle;
        circle.addEllipse(QPointF(100, 50), 30, 30);
        p.setClipPath(circle);
        p.setPen(QPen(Qt::blue, 2, Qt::DashLine));
        p.drawLine(QPointF(60, 50), QPointF(140, 50));
        p.setClipping(false);
        p.translate(150, 80);
        p.rotate(-90);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        p.drawText(QPointF(0, 0), QStringLiteral("up"));
    }
    const QByteArray svg = dev.data();
    QXmlStreamReader xml(svg);
    bool image = false, clipPath = false, rotated = false, dashed = false, unclippedText = false;
    int depth = 0, clipDepth = -1;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::EndElement) {
            if (depth-- == clipDepth)
                clipDepth = -1;
            continue;
        }
        if (tok != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("image"))
            image = a.value(QLatin1String("xlink:href")).startsWith(QLatin1String("data:image/png;base64,"));
        if (xml.name() == QLatin1String("clipPath"))
            clipPath = true;
        if (xml.name() == QLatin1String("g") && a.hasAttribute(QLatin1String("clip-path")))
            clipDepth = depth;
        if (xml.name() == QLatin1String("path") && a.value(QLatin1String("style")).contains(QLatin1String("stroke-dasharray")))
            dashed = clipDepth >= 0;
        if (xml.name() == QLatin1String("text")) {
            rotated = a.value(QLatin1String("transform")).startsWith(QLatin1String("matrix(0 -1 1 0 150 80)"));
            unclippedText = clipDepth < 0;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(image);
    EXPECT_TRUE(clipPath);
    EXPECT_TRUE(dashed);
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(unclippedText);
    EXPECT_TRUE(svg.contains("<title>T &amp; t</title>"));
    EXPECT_TRUE(svg.contains("width=\"200pt\" height=\"100pt\" viewBox=\"0 0 200 100\""));
}

// A text keeps its family's name in the SVG, without the foundry that Qt names a family
// of several foundries with ("Nimbus Sans [urw]"): no viewer knows a family so named,
// and figures saved before the font chooser left the foundry out hold such names.
TEST(Render, SvgNamesATextsFamilyWithoutItsFoundry)
{
    const std::pair<const char *, const char *> cases[] = {{"Nimbus Sans [urw]", "Nimbus Sans"},
                                                           {"C059 [UKWN]", "C059"},
                                                           {"DejaVu Sans", "DejaVu Sans"},
                                                           {"Odd [Name] Font", "Odd [Name] Font"}};
    for (const auto &[given, written] : cases) {
        SCOPED_TRACE(given);
        SvgDevice dev(QSizeF(100, 50), QStringLiteral("t"));
        {
            QPainter p(&dev);
            QFont font;
            font.setFamilies({QString::fromUtf8(given)});
            font.setPointSizeF(10);
            p.setFont(font);
            p.drawText(QPointF(10, 20), QStringLiteral("x"));
        }
        EXPECT_TRUE(dev.data().contains("font-family:'" + QByteArray(written) + "'")) << dev.data().toStdString();
    }
}

TEST(Render, PostScriptMarkersAreOneProcedure)
{
    Figure fig({{"figsize", List{3, 2}}});
    Axes *ax = fig.add_subplot();
    std::vector<double> x, y;
    for (int i = 0; i < 1000; ++i) {
        x.push_back(i);
        y.push_back(std::sin(i * 0.1));
    }
    ax->scatter(x, y, 10.0, Value(), {{"edgecolors", "k"}});
    const QByteArray eps = fig.print_to_bytes("eps");
    const int def = int(eps.indexOf("/mk0 {\ngs translate\n"));
    ASSERT_GE(def, 0);
    EXPECT_GT(eps.indexOf("eofill", def), def);
    EXPECT_GT(eps.indexOf("stroke", def), def);
    EXPECT_EQ(eps.count(" mk0\n"), 1000);
    EXPECT_LT(eps.size(), 100000);
    EXPECT_TRUE(eps.trimmed().endsWith("%%EOF"));
}

namespace {

// A page that keeps every corner of the paths, polygons and lines its painter hands
// on, where they fall on the page.
class RecordingPage : public PageDevice {
public:
    explicit RecordingPage(QSizeF size) : PageDevice(size) {}
    QPaintEngine *paintEngine() const override { return &engine_; }
    const std::vector<QPointF> &corners() const { return engine_.corners; }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & DirtyTransform)
                t = s.transform();
        }
        void drawPath(const QPainterPath &path) override
        {
            for (int i = 0; i < path.elementCount(); ++i)
                corners.push_back(t.map(QPointF(path.elementAt(i).x, path.elementAt(i).y)));
        }
        void drawPolygon(const QPointF *p, int n, PolygonDrawMode) override
        {
            for (int i = 0; i < n; ++i)
                corners.push_back(t.map(p[i]));
        }
        void drawPolygon(const QPoint *p, int n, PolygonDrawMode) override
        {
            for (int i = 0; i < n; ++i)
                corners.push_back(t.map(QPointF(p[i])));
        }
        void drawLines(const QLineF *l, int n) override
        {
            for (int i = 0; i < n; ++i) {
                corners.push_back(t.map(l[i].p1()));
                corners.push_back(t.map(l[i].p2()));
            }
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override {}
        QTransform t;
        std::vector<QPointF> corners;
    };
    mutable Engine engine_;
};

} // namespace

TEST(Render, ShapesFarBeyondTheViewReachThePainterCutAndFinite)
{
    // Views zoomed far into filled and stroked shapes, corners at infinity and heights
    // near the largest doubles: every corner the painter gets is finite and within the
    // renderer's reach of the page. Qt's rasterizer walks every row a shape spans:
    // these took from seconds to minutes to draw, or failed.
    using Grid = std::vector<std::vector<double>>;
    const double inf = INFINITY;
    const auto sheet = [](int n) {
        Grid X(size_t(n), std::vector<double>(size_t(n), 0.0));
        Grid Y = X, Z = X;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                X[size_t(i)][size_t(j)] = j;
                Y[size_t(i)][size_t(j)] = i;
                Z[size_t(i)][size_t(j)] = std::sin(0.5 * i) * std::cos(0.4 * j);
            }
        return std::array<Grid, 3>{X, Y, Z};
    };
    const auto axes3d = [](Figure &f) { return dynamic_cast<Axes3D *>(f.add_subplot(1, 1, 1, {{"projection", "3d"}})); };
    const auto zoom3d = [](Axes3D *ax, double z) {
        ax->set_xlim(24.5 - 1e-5, 24.5 + 1e-5);
        ax->set_ylim(24.5 - 1e-5, 24.5 + 1e-5);
        ax->set_zlim(z - 1e-6, z + 1e-6);
    };
    const auto zoom2d = [](Axes *ax, double x, double y, double half) {
        ax->set_xlim(x - half, x + half);
        ax->set_ylim(y - half, y + half);
    };
    struct Case {
        const char *name;
        std::function<void(Figure &)> build;
    };
    const std::vector<Case> cases{
        {"surface with +inf and -inf heights", [&](Figure &f) {
             auto [X, Y, Z] = sheet(5);
             Z[2][2] = inf;
             Z[1][3] = -inf;
             axes3d(f)->plot_surface(X, Y, Z, {{"cmap", "jet"}, {"edgecolor", "k"}});
         }},
        {"surface with NaN in X and inf in Y", [&](Figure &f) {
             auto [X, Y, Z] = sheet(5);
             X[1][1] = NAN;
             Y[3][3] = inf;
             axes3d(f)->plot_surface(X, Y, Z, {{"cmap", "jet"}});
         }},
        {"surface with heights of +-1.7e308", [&](Figure &f) {
             auto [X, Y, Z] = sheet(5);
             Z[1][1] = 1.7e308;
             Z[3][3] = -1.7e308;
             axes3d(f)->plot_surface(X, Y, Z, {{"cmap", "jet"}});
         }},
        {"surface with edges zoomed a million times", [&](Figure &f) {
             auto [X, Y, Z] = sheet(50);
             Axes3D *ax = axes3d(f);
             ax->plot_surface(X, Y, Z, {{"cmap", "jet"}, {"edgecolor", "k"}, {"linewidth", 0.5}});
             zoom3d(ax, Z[24][24]);
         }},
        {"wireframe zoomed a million times", [&](Figure &f) {
             auto [X, Y, Z] = sheet(50);
             Axes3D *ax = axes3d(f);
             ax->plot_wireframe(X, Y, Z, {{"lw", 3}});
             zoom3d(ax, Z[24][24]);
         }},
        {"3-D polygons with a corner at inf and one far off", [&](Figure &f) {
             Axes3D *ax = axes3d(f);
             std::vector<std::vector<std::array<double, 3>>> polys{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1e12}, {0, 1, 1}},
                                                                  {{0, 0, 1}, {1, 0, inf}, {1, 1, 0}}};
             ax->add_collection(std::make_unique<Poly3DCollection>(polys, &f.rc()), false);
             ax->set_zlim(0, 1);
         }},
        {"filled contours zoomed 1e9", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->contourf(Grid2D(sheet(50)[2]));
             zoom2d(ax, 24.3, 24.2, 25e-9);
         }},
        {"hatched area fill zoomed 1e7", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->fill_between({0, 1, 2}, List{0.0, 2.0, 0.0}, 0.0, {{"hatch", "/"}, {"edgecolor", "k"}});
             zoom2d(ax, 1, 1, 1e-7);
         }},
        {"area fill with a spike to 1e300", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->fill_between({0, 1, 2}, List{0.0, 1e300, 0.0}, 0.0, {{"hatch", "x"}});
             ax->set_ylim(0, 2);
         }},
        {"violins zoomed 1e9", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->violinplot({{1, 2, 3, 2, 1, 2.5}});
             zoom2d(ax, 1, 2, 1e-9);
         }},
        {"dashed lines zoomed 1e9", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             for (int k = 0; k < 10; ++k)
                 ax->plot({0, 1}, {k / 10.0, 1 - k / 10.0}, "--", {{"lw", 3}});
             zoom2d(ax, 0.5, 0.5, 1e-9);
         }},
        {"circle zoomed 1e9", [&](Figure &f) {
             Axes *ax = f.add_subplot();
             ax->add_patch(std::make_unique<Circle>(Point{0.5, 0.5}, 0.3));
             zoom2d(ax, 0.8, 0.5, 1e-9);
         }},
    };
    const double w = 288, h = 216;
    const double reach = Renderer::kClipReach + 50;
    const QRectF within(-reach, -reach, w + 2 * reach, h + 2 * reach);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{4, 3}}, {"dpi", 72}});
        c.build(fig);
        RecordingPage page(QSizeF(w, h));
        {
            QPainter p(&page);
            Renderer r(p, w, h, 72, OutputKind::Raster);
            fig.draw(r);
        }
        ASSERT_GT(page.corners().size(), 10u);
        size_t bad = 0;
        for (const QPointF &q : page.corners())
            bad += !(std::isfinite(q.x()) && std::isfinite(q.y()) && within.contains(q));
        EXPECT_EQ(bad, 0u);
    }
}

TEST(Render, DataNearTheLargestDoublesIsDrawnWhereItLies)
{
    // Limits of +-1.7e308: their span overflows. A line from the bottom left to the
    // top right corner is drawn along the diagonal (it lay along the bottom), and a
    // fill below a line through the middle fills the lower half.
    Canvas c;
    c.ax->set_ylim(-1.7e308, 1.7e308);
    c.ax->plot({0, 1}, {-1.7e308, 1.7e308}, {}, {{"color", "red"}, {"lw", 2}});
    c.ax->fill_between({0, 1}, List{0.0, 0.0}, List{-1.7e308, -1.7e308}, {{"color", "red"}});
    const QImage img = c.image();
    for (int px = 10; px < 190; px += 20)
        EXPECT_TRUE(isRed(img.pixelColor(px, 199 - px)) || isRed(img.pixelColor(px, 200 - px))) << px;
    EXPECT_TRUE(isRed(img.pixelColor(150, 150)));
    EXPECT_TRUE(isWhite(img.pixelColor(150, 20)));
    EXPECT_TRUE(isWhite(img.pixelColor(30, 60)));
}

// A fill of a long outline (an error band of many points) is painted in tiles; each
// pixel must come out as Qt's fill of the whole outline paints it: over what the
// image held, with the clip, the translation of the painter and the fill's alpha, for
// outlines of several sub-paths and with the line drawn on top. A line wider than a
// pixel (the edge of a stacked area) is filled in tiles as the outline Qt's stroker
// makes of it: the same pixels as Qt's stroke, for each join and cap, a translucent
// line, and corners swinging far across the tiles (miter joins reaching out).
struct LongFillCase {
    const char *name;
    int alpha;
    double noise;      // pixels, between neighbouring corners
    int subpaths;
    double linewidth;  // 0: no line
    QPoint shift;      // of the painter
    bool clip;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    Qt::PenCapStyle cap = Qt::FlatCap;
    int lineAlpha = 255;
    bool open = false;   // the upper line alone, not closed
    friend void PrintTo(const LongFillCase &c, std::ostream *os) { *os << c.name; }
};

class LongFill : public ::testing::TestWithParam<LongFillCase> {};

TEST_P(LongFill, PaintsThePixelsOfTheWholeFill)
{
    const LongFillCase c = GetParam();
    const int w = 300, h = 220;
    std::mt19937_64 rng(11);
    std::normal_distribution<double> g(0, c.noise);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int n = 15000;
    for (int s = 0; s < c.subpaths; ++s) {
        std::vector<QPointF> top, bottom;
        for (int i = 0; i < n; ++i) {
            const double x = 20.3 + 250.0 * i / n, mid = 110.7 + 60 * std::sin(i * 4e-4 + s) - 30 * s;
            top.emplace_back(x, mid - 12 + g(rng));
            bottom.emplace_back(x, mid + 12 + g(rng));
        }
        path.moveTo(top[0]);
        for (size_t i = 1; i < top.size(); ++i)
            path.lineTo(top[i]);
        if (c.open) {
            path.lineTo(top.back() + QPointF(0, 0.5));   // as many corners as an outline
            for (size_t i = top.size(); i-- > 1;)
                path.lineTo(top[i] + QPointF(0.25, 1.5));
            continue;
        }
        for (size_t i = bottom.size(); i-- > 0;)
            path.lineTo(bottom[i]);
        path.closeSubpath();
    }
    QImage before(w, h, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::white);
    {
        QPainter p(&before);
        p.setPen(QPen(Qt::darkGreen, 1.5));
        for (int k = 0; k < 30; ++k)
            p.drawLine(QPointF(k * 11.5, 0), QPointF(w - k * 7.25, h));
    }
    const QColor fill(31, 119, 180, c.alpha), edge(200, 40, 40, c.lineAlpha);
    const Bbox clipBox(30.4, 25.6, 262.3, 190.2);   // the axes' box, from the bottom
    QImage whole = before;
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(c.shift);
        if (c.clip)
            p.setClipRect(QRectF(QPointF(clipBox.xmin(), h - clipBox.ymax()), QPointF(clipBox.xmax(), h - clipBox.ymin())));
        if (c.linewidth > 0) {
            QPen pen(edge);
            pen.setWidthF(c.linewidth);
            pen.setCapStyle(c.cap);
            pen.setJoinStyle(c.join);
            pen.setMiterLimit(4.0);
            p.setPen(pen);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(fill);
        p.drawPath(path);
    }
    QImage tiled = before;
    {
        QPainter p(&tiled);
        p.translate(c.shift);
        Renderer r(p, w, h, 72, OutputKind::Raster);
        GraphicsContext gc;
        gc.linewidth = c.linewidth;
        gc.color = edge;
        gc.joinstyle = c.join;
        gc.capstyle = c.cap;
        if (c.clip)
            gc.clip_rect = clipBox;
        r.draw_path(path, gc, &fill);
    }
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += whole.pixel(x, y) != tiled.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(tiled, before);
}

INSTANTIATE_TEST_SUITE_P(
    Render, LongFill,
    ::testing::Values(LongFillCase{"translucent", 51, 3.0, 1, 0.0, {0, 0}, true},
                      LongFillCase{"opaque", 255, 3.0, 1, 0.0, {0, 0}, true},
                      LongFillCase{"unclipped", 51, 3.0, 1, 0.0, {0, 0}, false},
                      LongFillCase{"shifted", 128, 3.0, 1, 0.0, {7, -5}, true},
                      LongFillCase{"smooth", 51, 0.0, 1, 0.0, {0, 0}, true},
                      LongFillCase{"two sub-paths", 90, 2.0, 2, 0.0, {0, 0}, true},
                      LongFillCase{"with its line", 51, 1.0, 1, 1.0, {0, 0}, true},
                      LongFillCase{"with a wide line", 51, 1.0, 1, 2.8, {0, 0}, true},
                      LongFillCase{"wide line, far swings, miter", 128, 25.0, 1, 3.5, {7, -5}, true, Qt::MiterJoin},
                      LongFillCase{"wide translucent line alone, bevel", 0, 3.0, 1, 2.0, {0, 0}, true, Qt::BevelJoin,
                                   Qt::FlatCap, 140},
                      LongFillCase{"wide line, two sub-paths, square cap", 90, 2.0, 2, 5.0, {-3, 4}, false, Qt::RoundJoin,
                                   Qt::SquareCap},
                      LongFillCase{"wide line of a smooth outline", 255, 0.0, 1, 1.6, {0, 0}, true},
                      LongFillCase{"wide open line, square cap", 0, 20.0, 1, 2.5, {0, 0}, true, Qt::MiterJoin, Qt::SquareCap,
                                   255, true}),
    [](const ::testing::TestParamInfo<LongFillCase> &i) {
        std::string s = i.param.name;
        for (char &ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// A line collection's colour, however it is given, is its lines' colour only, as
// matplotlib's: a bent polyline is not filled, also where it is one of many (the
// collection drawn together) and with the colour as a keyword.
TEST(Render, ALineCollectionsColourLeavesItsPolylinesUnfilled)
{
    for (const int copies : {1, 5000})
        for (const bool asKeyword : {false, true}) {
            SCOPED_TRACE(copies);
            Canvas c;
            std::vector<std::vector<Point>> segs(size_t(copies), std::vector<Point>{{0.1, 0.9}, {0.5, 0.1}, {0.9, 0.9}});
            auto lc = std::make_unique<LineCollection>(segs, &c.ax->rc());
            LineCollection *raw = lc.get();
            c.ax->add_collection(std::move(lc), false);
            if (asKeyword)
                raw->set(Record{{"color", "red"}});
            else
                raw->set_color(Value(QStringLiteral("red")));
            EXPECT_TRUE(raw->get_facecolors().empty() || raw->get_facecolors()[0].a == 0);
            EXPECT_EQ(raw->get_color().toQColor(), QColor(Qt::red));
            const QImage img = c.image();
            EXPECT_EQ(at(img, 0.5, 0.7), QColor(Qt::white));   // inside the V
            EXPECT_EQ(at(img, 0.5, 0.1 + 0.005).red(), 255);   // on the line
        }
}

TEST(Render, WideLongLinesInStripsPaintThePixelsOfOnePainter)
{
    // A long line wider than 3 pixels (a line of 10^6 points copied at 600 dpi) goes in
    // short runs in strips on several threads; every pixel must be what one painter
    // gives it: the same renderer with a clip path as well (the whole image), which
    // keeps the strips away. The line has gaps, a lone point and corners far outside
    // the clip box.
    const int w = 420, h = 300, n = 20000;
    std::mt19937_64 rng(3);
    std::normal_distribution<double> g(0, 1);
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = 5.0 + 410.0 * i / n;
        y[size_t(i)] = 150 + 100 * std::sin(i * 1e-3) + 6 * g(rng) + (i % 3000 == 7 ? 400 : 0);
    }
    x[5000] = kNaN;       // a gap
    x[9000] = x[9002] = kNaN;   // a lone point between two gaps
    for (const double lw : {4.0, 7.5})
        for (const Qt::PenCapStyle cap : {Qt::FlatCap, Qt::RoundCap}) {
            SCOPED_TRACE(lw);
            auto draw = [&](bool withPath) {
                QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::white);
                QPainter p(&img);
                Renderer r(p, w, h, 72, OutputKind::Raster);
                GraphicsContext gc;
                gc.linewidth = lw;
                gc.color = QColor(31, 119, 180);
                gc.capstyle = cap;
                gc.clip_rect = Bbox(12.5, 10.25, w - 9.5, h - 14.75);
                if (withPath) {
                    QPainterPath all;
                    all.addRect(QRectF(0, 0, w, h));
                    gc.clip_path = all;
                }
                r.draw_polyline(x.data(), y.data(), x.size(), gc);
                p.end();
                return img;
            };
            const QImage strips = draw(false), onePainter = draw(true);
            int differing = 0;
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx)
                    differing += strips.pixel(xx, yy) != onePainter.pixel(xx, yy);
            EXPECT_EQ(differing, 0);
            EXPECT_NE(strips.pixel(w / 2, h / 2 - int(100 * std::sin(n / 2 * 1e-3))), qRgb(255, 255, 255));
        }
}

// Many segments of one style (the stems of a stem plot) are drawn together in strips;
// each pixel must come out as drawing them one by one paints it, stems blended over
// those before them: the same figure with the segments split into collections too
// short for that.
struct ManyStemsCase {
    const char *name;
    bool horizontal;
    const char *color;
    double linewidth;
    friend void PrintTo(const ManyStemsCase &c, std::ostream *os) { *os << c.name; }
};

class ManyStems : public ::testing::TestWithParam<ManyStemsCase> {};

TEST_P(ManyStems, PaintThePixelsOfOneByOne)
{
    const ManyStemsCase c = GetParam();
    const int n = 6000;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> pos(n), heads(n);
    for (int i = 0; i < n; ++i) {
        pos[size_t(i)] = 0.05 + 0.9 * i / n + 0.002 * u(rng);
        heads[size_t(i)] = 0.1 + 0.8 * u(rng);
    }
    auto draw = [&](int pieces) {
        Canvas cv;
        cv.fig.set_size_inches(3.3, 2.7);
        cv.ax->set_xlim(0.02, 0.97);
        for (int k = 0; k < pieces; ++k) {
            const size_t b = size_t(n) * size_t(k) / size_t(pieces), e = size_t(n) * size_t(k + 1) / size_t(pieces);
            const std::vector<double> p(pos.begin() + long(b), pos.begin() + long(e));
            const NumArray h(std::vector<double>(heads.begin() + long(b), heads.begin() + long(e)));
            const Record kw{{"colors", c.color}, {"linewidths", c.linewidth}};
            if (c.horizontal)
                cv.ax->hlines(p, 0.05, h, kw);
            else
                cv.ax->vlines(p, 0.05, h, kw);
        }
        return cv.image();
    };
    const QImage together = draw(1), oneByOne = draw(2);
    int differing = 0;
    for (int y = 0; y < together.height(); ++y)
        for (int x = 0; x < together.width(); ++x)
            differing += together.pixel(x, y) != oneByOne.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(together.pixel(together.width() / 2, together.height() / 2), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Render, ManyStems,
                         ::testing::Values(ManyStemsCase{"vertical", false, "C0", 1.5},
                                           ManyStemsCase{"translucent_wide", false, "#ff000080", 3.0},
                                           ManyStemsCase{"horizontal", true, "C2", 1.0}),
                         [](const ::testing::TestParamInfo<ManyStemsCase> &i) { return std::string(i.param.name); });

// Many segments of one pen drawn together: those along a pixel axis, butt ended and
// snapped, are blended from what Qt's stroke of one of them does across it; every
// pixel must be what stroking them one by one with one painter gives, over a
// coloured ground, with segments piled on one another, crossing the clip box and
// the image's edges. Slanted and dashed segments and pens of a pixel or less are
// stroked.
struct SegmentSetCase {
    const char *name;
    int layout;          // 0 vertical, 1 horizontal, 2 mixed with slanted ones
    double linewidth;    // points
    double dpi;
    QColor color;
    bool dashed;
    bool asPaths;        // drawn as paths of straight edges (with a face)
    QColor ground = QColor(236, 240, 250);
    friend void PrintTo(const SegmentSetCase &c, std::ostream *os) { *os << c.name; }
};

class SegmentSets : public ::testing::TestWithParam<SegmentSetCase> {};

TEST_P(SegmentSets, PaintThePixelsOfStrokingThemOneByOne)
{
    const SegmentSetCase c = GetParam();
    const int w = 420, h = 320, n = 6000;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x, y;
    std::vector<size_t> starts;
    for (int i = 0; i < n; ++i) {
        starts.push_back(x.size());
        const double at = i % 9 == 0 ? -30 + 480 * u(rng) : 20 + 380 * u(rng);   // some beyond the clip and image
        const double a = 10 + 300 * u(rng);
        const double b = i % 7 == 3 ? a + (i % 3) * 0.9 - 0.6 : 10 + 300 * u(rng);   // some a pixel or two long
        const bool vertical = c.layout == 0 || (c.layout == 2 && i % 2 == 0);
        if (i % 4 == 1) {   // the segment before, again
            x.push_back(x[x.size() - 2]);
            x.push_back(x[x.size() - 2]);
            y.push_back(y[y.size() - 2]);
            y.push_back(y[y.size() - 2]);
            continue;
        }
        if (vertical) {
            x.insert(x.end(), {at, at + (c.layout == 2 && i % 6 == 0 ? 7.0 : 0.0)});
            y.insert(y.end(), {a, b});
        } else {
            x.insert(x.end(), {a * 1.3, b * 1.3});
            y.insert(y.end(), {at * 0.75, at * 0.75});
        }
    }
    auto draw = [&](bool together) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(c.ground);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Renderer r(p, w, h, c.dpi, OutputKind::Raster);
        GraphicsContext gc;
        gc.linewidth = c.linewidth;
        gc.color = c.color;
        gc.clip_rect = Bbox(30.3, 25.6, w - 22.2, h - 30.7);
        if (c.dashed)
            gc.dashes = {3.7, 1.6};
        const QColor face(200, 30, 40, 90);
        const QColor *fill = c.asPaths ? &face : nullptr;
        if (together) {
            EXPECT_TRUE(r.draw_polylines(x, y, starts, gc, c.asPaths, fill));
        } else {
            for (size_t i = 0; i < starts.size(); ++i) {
                const size_t b = starts[i];
                if (!c.asPaths) {
                    r.draw_polyline(x.data() + b, y.data() + b, 2, gc);
                    continue;
                }
                QPainterPath qp;
                qp.moveTo(x[b], h - y[b]);
                qp.lineTo(x[b + 1], h - y[b + 1]);
                qp.setFillRule(Qt::WindingFill);
                r.draw_path(qp, gc, fill);
            }
        }
        p.end();
        return img;
    };
    const QImage together = draw(true), oneByOne = draw(false);
    int differing = 0;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            differing += together.pixel(xx, yy) != oneByOne.pixel(xx, yy);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(together, QImage());
}

INSTANTIATE_TEST_SUITE_P(
    Render, SegmentSets,
    ::testing::Values(SegmentSetCase{"vertical", 0, 1.5, 100, QColor(31, 119, 180), false, false},
                      SegmentSetCase{"vertical_paths_with_face", 0, 1.5, 100, QColor(31, 119, 180), false, true},
                      SegmentSetCase{"horizontal_wide_translucent", 1, 6.0, 100, QColor(255, 0, 0, 128), false, false},
                      SegmentSetCase{"mixed_with_slanted", 2, 3.0, 150, QColor(44, 160, 44), false, false},
                      SegmentSetCase{"odd_width", 0, 1.0, 100, QColor(31, 119, 180), false, false},
                      SegmentSetCase{"odd_width_paths_with_face", 0, 1.5, 150, QColor(31, 119, 180), false, true, Qt::white},
                      SegmentSetCase{"odd_width_horizontal_translucent", 1, 2.5, 100, QColor(255, 0, 0, 128), false, false, Qt::white},
                      SegmentSetCase{"translucent_on_black", 2, 1.5, 100, QColor(255, 200, 0, 100), false, false, Qt::black},
                      SegmentSetCase{"odd_width_mixed", 2, 3.6, 100, QColor(44, 160, 44), false, false},
                      SegmentSetCase{"odd_width_wide_horizontal_paths", 1, 5.0, 300, QColor(214, 39, 40), false, true},
                      SegmentSetCase{"one_pixel_stroked", 2, 0.72, 100, QColor(31, 119, 180), false, false},
                      SegmentSetCase{"dashed_stroked", 2, 1.5, 100, QColor(148, 103, 189), true, false},
                      SegmentSetCase{"wide_at_high_resolution", 0, 6.0, 300, QColor(255, 127, 14), false, false}),
    [](const ::testing::TestParamInfo<SegmentSetCase> &i) { return std::string(i.param.name); });
