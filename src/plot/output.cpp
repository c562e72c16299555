// Output of a figure: raster images (PNG, JPEG, TIFF 8/16-bit, WebP, BMP, raw RGBA),
// SVG, PDF and PostScript (PS, EPS), with dpi, transparency, face and edge colours
// and bbox_inches="tight".
#include "plot/figure.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/patches.h"
#include "plot/psdevice.h"
#include "plot/render.h"
#include "plot/svgdevice.h"
#include "core/atomicfile.h"
#include "core/meminfo.h"
#include "core/pyformat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::plot {

namespace {

struct SaveOptions {
    std::optional<double> dpi;      // null: the figure's
    QString format;
    bool transparent = false;
    Value facecolor;                // null/"auto": the figure's
    Value edgecolor;
    bool tight = false;
    std::optional<Bbox> bboxInches;
    double padInches = 0.1;
    int bitDepth = 8;
    int quality = 75;
    QString title;
    // The metadata entries in their order (none-valued ones left out), texts as given.
    std::vector<std::pair<QString, QString>> metadata;
    QString meta(const char *key) const
    {
        for (const auto &[k, v] : metadata)
            if (k == QLatin1String(key))
                return v;
        return QString();
    }
};

// The extension of a file name as Python's os.path.splitext takes it: after the last
// dot of the last part, leading dots not counted (".png" has none).
QString extensionOf(const QString &fname)
{
    const QString name = fname.mid(fname.lastIndexOf(u'/') + 1);
    qsizetype lead = 0;
    while (lead < name.size() && name[lead] == u'.')
        ++lead;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= lead ? name.mid(dot + 1) : QString();
}

QString formatOf(const QString &fname, const Value &fmt, const RcParams &rc)
{
    QString f = fmt.isNull() ? QString() : fmt.asString().toLower();
    if (f.isEmpty()) {
        f = extensionOf(fname).toLower();
        if (f.isEmpty())
            f = rc.text(QStringLiteral("savefig.format")).toLower();
    }
    if (f == QLatin1String("jpeg"))
        f = QStringLiteral("jpg");
    if (f == QLatin1String("tif"))
        f = QStringLiteral("tiff");
    if (f == QLatin1String("rgba"))
        f = QStringLiteral("raw");
    if (!Figure::supported_formats().contains(f))
        throw ValueError(QStringLiteral("Format '%1' is not supported (supported formats: %2)")
                             .arg(f, Figure::supported_formats().join(QStringLiteral(", "))));
    return f;
}

SaveOptions parseOptions(const QString &fname, const Record &kw, const Figure &fig)
{
    static const QStringList known = {"dpi", "format", "transparent", "facecolor", "edgecolor", "bbox_inches",
                                      "pad_inches", "metadata", "bit_depth", "quality", "pil_kwargs", "orientation",
                                      "papertype", "backend", "bbox_extra_artists"};
    for (const auto &e : kw)
        if (!known.contains(e.first))
            throw TypeError(QStringLiteral("savefig() got an unexpected keyword argument '%1'").arg(e.first));
    const RcParams &rc = fig.rc();
    SaveOptions o;
    o.format = formatOf(fname, kw.value(QStringLiteral("format")), rc);
    const Value dpi = kw.value(QStringLiteral("dpi"), rc.get(QStringLiteral("savefig.dpi")));
    if (dpi.isNumber()) {
        if (!(dpi.toDouble() > 0))
            throw ValueError(QStringLiteral("dpi must be positive"));
        o.dpi = dpi.toDouble();
    } else if (!dpi.isNull() && dpi.asString() != QLatin1String("figure"))
        throw ValueError(QStringLiteral("dpi must be a number or 'figure', not %1").arg(dpi.repr()));
    o.transparent = kw.value(QStringLiteral("transparent"), rc.get(QStringLiteral("savefig.transparent"))).truthy();
    o.facecolor = kw.value(QStringLiteral("facecolor"), rc.get(QStringLiteral("savefig.facecolor")));
    o.edgecolor = kw.value(QStringLiteral("edgecolor"), rc.get(QStringLiteral("savefig.edgecolor")));
    if (o.transparent && !kw.contains(QStringLiteral("facecolor")))
        o.facecolor = QStringLiteral("none");
    if (o.transparent && !kw.contains(QStringLiteral("edgecolor")))
        o.edgecolor = QStringLiteral("none");
    const Value bbox = kw.value(QStringLiteral("bbox_inches"), rc.get(QStringLiteral("savefig.bbox")));
    if (bbox.isText()) {
        if (bbox.toString() == QLatin1String("tight"))
            o.tight = true;
        else if (bbox.toString() != QLatin1String("standard") && bbox.toString() != QLatin1String("None"))
            throw ValueError(QStringLiteral("bbox_inches must be 'tight', a box or None, not '%1'").arg(bbox.toString()));
    } else if (bbox.isList() || bbox.isArray()) {
        const std::vector<double> b = value_to_array(bbox);
        if (b.size() != 4)
            throw ValueError(QStringLiteral("bbox_inches must be [x0, y0, x1, y1] in inches"));
        o.bboxInches = Bbox{b[0], b[1], b[2], b[3]};
    }
    const Value pad = kw.value(QStringLiteral("pad_inches"), rc.get(QStringLiteral("savefig.pad_inches")));
    o.padInches = pad.isNull() ? 0.1 : pad.asDouble(0.1);
    o.bitDepth = int(kw.value(QStringLiteral("bit_depth"), 8).asInt(8));
    if (o.bitDepth != 8 && o.bitDepth != 16)
        throw ValueError(QStringLiteral("bit_depth must be 8 or 16"));
    if (o.bitDepth == 16 && o.format != QLatin1String("tiff") && o.format != QLatin1String("png"))
        throw ValueError(QStringLiteral("16-bit output is available for TIFF and PNG only"));
    // JPEG quality as matplotlib writes it: PIL's 75 unless pil_kwargs name one (95 had
    // been written, where the same figure from matplotlib is a third smaller).
    Value quality = kw.value(QStringLiteral("quality"));
    const Value pil = kw.value(QStringLiteral("pil_kwargs"));
    if (pil.isRecord() && pil.toRecord().contains(QStringLiteral("quality")))
        quality = pil.toRecord().value(QStringLiteral("quality"));
    o.quality = quality.isNull() ? 75 : int(quality.asInt(75));
    if (o.quality < 0 || o.quality > 100)
        throw ValueError(QStringLiteral("JPEG quality must be between 0 and 100, not %1").arg(o.quality));
    const Value meta = kw.value(QStringLiteral("metadata"));
    if (meta.isRecord()) {
        // Every entry is written where the format has a place for it (matplotlib's way):
        // all of them in PNG's texts, Title and Creator in PDF, SVG and PostScript. Only
        // Title had been: a Creator passed was accepted and left out of every file.
        for (const auto &[k, v] : meta.toRecord())
            if (!v.isNull())
                o.metadata.emplace_back(k, v.asString());
        o.title = o.meta("Title");
    }
    return o;
}

// PNG, 8 bits per channel (RGB when every pixel is opaque, else RGBA), written
// here rather than through the image plug-in. Figures: the Up filter on every row
// (as good as choosing per row, for figures) and zlib's fastest level, which is
// plenty for their large flat areas. Pictures: see encode_png_picture.
class PngWriter {
public:
    using Texts = std::vector<std::pair<QString, QString>>;
    static QByteArray write(const QImage &src, const Texts &texts, bool figure = true)
    {
        // Straight (not premultiplied) pixels are written as they are.
        const bool straight = src.format() == QImage::Format_ARGB32 || src.format() == QImage::Format_RGB32;
        const QImage img = straight || src.format() == QImage::Format_ARGB32_Premultiplied
                               ? src
                               : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int w = img.width(), h = img.height();
        bool opaque = true;
        for (int y = 0; y < h && opaque; ++y) {
            const QRgb *px = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            QRgb all = 0xffffffffu;
            int x = 0;
#if defined(__SSE2__)
            __m128i all4 = _mm_set1_epi32(-1);
            for (; x + 4 <= w; x += 4)
                all4 = _mm_and_si128(all4, _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + x)));
            all4 = _mm_and_si128(all4, _mm_shuffle_epi32(all4, _MM_SHUFFLE(1, 0, 3, 2)));
            all4 = _mm_and_si128(all4, _mm_shuffle_epi32(all4, _MM_SHUFFLE(2, 3, 0, 1)));
            all &= QRgb(_mm_cvtsi128_si32(all4));
#endif
            for (; x < w; ++x)
                all &= px[x];
            opaque = (all >> 24) == 0xff;
        }
        const size_t bpp = opaque ? 3 : 4;
        const size_t rowBytes = size_t(w) * bpp;
        QByteArray raw;
        raw.resize(qsizetype((rowBytes + 1) * size_t(h)));
        // Rows padded to whole words for the bytewise subtraction.
        const size_t words = (rowBytes + 7) / 8;
        std::vector<uint8_t> prev(words * 8 + 4, 0), cur(words * 8 + 4, 0);
        uint8_t *out = reinterpret_cast<uint8_t *>(raw.data());
        for (int y = 0; y < h; ++y) {
            const QRgb *px = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            uint8_t *c = cur.data();
            if (opaque) {
                // Four pixels to twelve bytes in three words: a pixel's R, G, B in
                // memory order are its byte-swapped value shifted down a byte.
                int x = 0;
                for (; x + 4 <= w; x += 4, c += 12) {
                    const uint32_t p0 = __builtin_bswap32(px[x]) >> 8, p1 = __builtin_bswap32(px[x + 1]) >> 8;
                    const uint32_t p2 = __builtin_bswap32(px[x + 2]) >> 8, p3 = __builtin_bswap32(px[x + 3]) >> 8;
                    const uint32_t words3[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16), (p2 >> 16) | (p3 << 8)};
                    std::memcpy(c, words3, 12);
                }
                for (; x < w; ++x, c += 3) {
                    const QRgb p = px[x];
                    c[0] = uint8_t(p >> 16);
                    c[1] = uint8_t(p >> 8);
                    c[2] = uint8_t(p);
                }
            } else {
                for (int x = 0; x < w; ++x, c += 4) {
                    const QRgb a = px[x] >> 24;
                    // A clear pixel of a figure is white, as matplotlib's canvas starts.
                    const QRgb p = a == 0 && figure ? 0x00ffffffu : straight || a == 0xff ? px[x] : qUnpremultiply(px[x]);
                    const uint32_t v = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
                    std::memcpy(c, &v, 4);
                }
            }
            if (!figure) {
                *out++ = 0;   // None
                std::memcpy(out, cur.data(), rowBytes);
                out += rowBytes;
                continue;
            }
            *out++ = 2;   // Up
            size_t k = 0;
#if defined(__SSE2__)
            // Sixteen bytes at a time while whole blocks fit in the row.
            for (; (k + 2) * 8 <= rowBytes; k += 2) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cur.data() + k * 8));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(prev.data() + k * 8));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k * 8), _mm_sub_epi8(a, b));
            }
#endif
            for (; k < words; ++k) {
                uint64_t a, b;
                std::memcpy(&a, cur.data() + k * 8, 8);
                std::memcpy(&b, prev.data() + k * 8, 8);
                constexpr uint64_t H = 0x8080808080808080ull;
                const uint64_t d = ((a | H) - (b & ~H)) ^ ((a ^ ~b) & H);   // bytewise a - b
                const size_t n = std::min<size_t>(8, rowBytes - k * 8);
                std::memcpy(out + k * 8, &d, n);
            }
            out += rowBytes;
            std::swap(prev, cur);
        }
        QByteArray z = qCompress(raw, figure ? 1 : 6);
        z.remove(0, 4);   // qCompress' length prefix; the rest is a zlib stream

        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray ihdr;
        be32(ihdr, uint32_t(w));
        be32(ihdr, uint32_t(h));
        ihdr += char(8);   // bit depth
        ihdr += char(opaque ? 2 : 6);   // RGB or RGBA
        ihdr += char(0);
        ihdr += char(0);
        ihdr += char(0);
        chunk(png, "IHDR", ihdr);
        if (!figure) {
            chunk(png, "IDAT", z);
            chunk(png, "IEND", QByteArray());
            return png;
        }
        QByteArray phys;
        be32(phys, uint32_t(std::max(0, img.dotsPerMeterX())));
        be32(phys, uint32_t(std::max(0, img.dotsPerMeterY())));
        phys += char(1);   // per metre
        chunk(png, "pHYs", phys);
        // A text that Latin-1 holds as tEXt, any other as UTF-8 in iTXt (a Chinese title
        // had been written as question marks).
        for (const auto &[k, v] : withSoftware(texts))
            textChunk(png, k, v);
        chunk(png, "IDAT", z);
        chunk(png, "IEND", QByteArray());
        return png;
    }

    // Software first, then the metadata in its order, as matplotlib writes them; a key
    // or text PNG cannot hold is a ValueError.
    static Texts withSoftware(const Texts &texts)
    {
        Texts all{{QStringLiteral("Software"), QStringLiteral("Velmora figure engine")}};
        for (const auto &[k, v] : texts) {
            if (k.isEmpty() || k.size() > 79 || !latin1(k) || k.contains(QChar(0)))
                throw ValueError(QStringLiteral("PNG metadata keys are 1 to 79 Latin-1 characters, not %1").arg(pyQuote(k)));
            if (v.contains(QChar(0)))
                throw ValueError(QStringLiteral("PNG metadata %1 holds a NUL character").arg(pyQuote(k)));
            if (k == QLatin1String("Software"))
                all.front().second = v;
            else
                all.emplace_back(k, v);
        }
        return all;
    }

private:
    static bool latin1(const QString &s)
    {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
    }

    static void textChunk(QByteArray &png, const QString &key, const QString &text)
    {
        if (latin1(text)) {
            chunk(png, "tEXt", key.toLatin1() + '\0' + text.toLatin1());
            return;
        }
        // keyword, NUL, not compressed, method, empty language tag and translated keyword
        chunk(png, "iTXt", key.toLatin1() + QByteArray("\0\0\0\0\0", 5) + text.toUtf8());
    }

    static void be32(QByteArray &b, uint32_t v)
    {
        b += char(v >> 24);
        b += char((v >> 16) & 255);
        b += char((v >> 8) & 255);
        b += char(v & 255);
    }

    static uint32_t crc(const QByteArray &type, const QByteArray &data)
    {
        static const auto table = [] {
            std::array<uint32_t, 256> t{};
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        uint32_t c = 0xffffffffu;
        for (const QByteArray *b : {&type, &data})
            for (char ch : *b)
                c = table[(c ^ uint8_t(ch)) & 255] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    static void chunk(QByteArray &png, const char *type, const QByteArray &data)
    {
        const QByteArray t(type, 4);
        be32(png, uint32_t(data.size()));
        png += t;
        png += data;
        be32(png, crc(t, data));
    }
};

// Straight pixels whose clear ones are white (255, 255, 255, 0), as matplotlib's canvas
// starts: they had been black, which a reader that drops the alpha channel shows.
QImage straightWithWhiteClear(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((px[x] >> 24) == 0)
                px[x] = 0x00ffffffu;
    }
    return out;
}

bool isVector(const QString &f)
{
    return f == QLatin1String("svg") || f == QLatin1String("pdf") || f == QLatin1String("eps") || f == QLatin1String("ps");
}

// Restores what saving changes on the figure.
class SavingState {
public:
    SavingState(Figure &fig, const SaveOptions &o, bool &savingFlag, double dpi)
        : fig_(fig), flag_(savingFlag), oldDpi_(fig.get_dpi()), oldFace_(fig.patch()->get_original_facecolor()),
          oldEdge_(fig.patch()->get_original_edgecolor())
    {
        flag_ = true;
        fig.set_dpi(dpi);
        const Value fc = o.facecolor;
        if (!(fc.isText() && fc.toString() == QLatin1String("auto")) && !fc.isNull())
            fig.patch()->set_facecolor(fc);
        const Value ec = o.edgecolor;
        if (!(ec.isText() && ec.toString() == QLatin1String("auto")) && !ec.isNull())
            fig.patch()->set_edgecolor(ec);
        if (o.transparent) {
            for (Axes *a : fig.get_axes()) {
                axesFaces_.emplace_back(a, a->patch()->get_original_facecolor(), a->patch()->get_original_edgecolor());
                a->patch()->set_facecolor(QStringLiteral("none"));
                a->patch()->set_edgecolor(QStringLiteral("none"));
            }
        }
    }
    ~SavingState()
    {
        for (auto &[a, f, e] : axesFaces_) {
            a->patch()->set_facecolor(f);
            a->patch()->set_edgecolor(e);
        }
        fig_.patch()->set_facecolor(oldFace_);
        fig_.patch()->set_edgecolor(oldEdge_);
        fig_.set_dpi(oldDpi_);
        flag_ = false;
    }

private:
    Figure &fig_;
    bool &flag_;
    double oldDpi_;
    Value oldFace_, oldEdge_;
    std::vector<std::tuple<Axes *, Value, Value>> axesFaces_;
};

// The figure's face is laid once, under the whole output (which may reach beyond the
// figure, with bbox_inches="tight"); meanwhile the figure's patch draws its edge only.
// Laid by both, a translucent face colour came out denser than asked: "#ff000080"
// read alpha 192 where matplotlib writes 128.
class FaceLaidOnce {
public:
    explicit FaceLaidOnce(Figure &fig) : patch_(fig.patch()), old_(patch_->get_original_facecolor())
    {
        patch_->set_facecolor(QStringLiteral("none"));
    }
    ~FaceLaidOnce() { patch_->set_facecolor(old_); }
    FaceLaidOnce(const FaceLaidOnce &) = delete;
    FaceLaidOnce &operator=(const FaceLaidOnce &) = delete;

private:
    Rectangle *patch_;
    Value old_;
};

// The area written, in inches of the figure (origin bottom left).
Bbox outputBox(Figure &fig, const SaveOptions &o)
{
    const auto [w, h] = fig.get_size_inches();
    if (o.bboxInches)
        return *o.bboxInches;
    if (!o.tight)
        return {0, 0, w, h};
    const Bbox b = fig.get_tightbbox_inches(nullptr);
    return b.padded(o.padInches);
}

} // namespace

QStringList Figure::supported_formats()
{
    return {"png", "jpg", "tiff", "webp", "bmp", "raw", "svg", "pdf", "eps", "ps"};
}

QImage Figure::render_image(double dpi, bool transparent, const Record &kwargs)
{
    Record kw = kwargs;
    if (dpi > 0)
        kw.insert(QStringLiteral("dpi"), dpi);
    if (transparent)
        kw.insert(QStringLiteral("transparent"), true);
    SaveOptions o = parseOptions(QStringLiteral("x.png"), kw, *this);
    const double d = o.dpi ? *o.dpi : dpi_;
    SavingState st(*this, o, saving_, d);
    if (autoTight_)
        tight_layout();
    const Bbox box = outputBox(*this, o);
    // A size that is a whole number of pixels on paper is that number: 12 cm at 1270 dpi
    // is 6000 pixels, where matplotlib's truncation of 5999.999... gives 5999.
    const double wpx = box.width() * d + 1e-9, hpx = box.height() * d + 1e-9;
    // matplotlib's limit for a raster figure. Beyond it (or beyond the memory at hand)
    // the image could not be made, and an empty one had been written as if saved.
    if (!(wpx < 65536 && hpx < 65536))
        throw ValueError(QStringLiteral("Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.")
                             .arg(std::floor(std::min(wpx, 1e18)), 0, 'f', 0)
                             .arg(std::floor(std::min(hpx, 1e18)), 0, 'f', 0));
    const int W = std::max(1, int(wpx)), H = std::max(1, int(hpx));
    // WebP holds at most 16383 pixels a side (its 14-bit sizes); its writer failed on a
    // larger image with a message that told nothing ("Unknown error"), after every pixel
    // had been drawn. Said at once, with the format's limit.
    if (o.format == QLatin1String("webp") && (W > 16383 || H > 16383))
        throw ValueError(QStringLiteral("Image size of %1x%2 pixels is too large for WebP. It must be at most 16383 pixels in each direction.")
                             .arg(W)
                             .arg(H));
    // Held against the memory free now too: the system may grant an image larger than
    // that and end the program once its pixels are written (a figure near the largest
    // size copied at 600 dpi asks for over 50 GB).
    const double bytes = double(W) * double(H) * 4;
    if (bytes > double(std::uint64_t(1) << 30)) {
        const double available = availableMemory();
        if (available >= 0 && bytes > available)
            throw ValueError(QStringLiteral("Not enough memory for an image of %1x%2 pixels").arg(W).arg(H));
    }
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        throw ValueError(QStringLiteral("Not enough memory for an image of %1x%2 pixels").arg(W).arg(H));
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    const Rgba fc = get_facecolor();
    img.fill(o.transparent && fc.a == 0 ? QColor(Qt::transparent) : (fc.a > 0 ? fc.toQColor() : QColor(Qt::transparent)));
    {
        QPainter p(&img);
        const double fullH = height_ * d;
        p.translate(-box.x0 * d, -(fullH - box.y1 * d));
        Renderer r(p, width_ * d, fullH, d, OutputKind::Raster);
        const FaceLaidOnce face(*this);
        render_to(r);
    }
    const int dpm = int(std::lround(d / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

// Gives the page box of a one-page PDF the exact size w x h points in place of the
// whole points "laid" that the writer wrote. The numbers keep their length (blanks
// before a shorter one), so the byte offsets of the file's cross-reference stay true.
static void setPdfMediaBox(QByteArray &pdf, const QSizeF &laid, double w, double h)
{
    const QByteArray was = "/MediaBox [0 0 " + QByteArray::number(laid.width(), 'f') + " "
                           + QByteArray::number(laid.height(), 'f') + "]";
    const qsizetype at = pdf.indexOf(was);
    if (at < 0 || pdf.indexOf(was, at + 1) >= 0)
        return;   // not the one page the writer was asked for: left as written
    auto exact = [](double v, double whole) {
        QByteArray t = QByteArray::number(v, 'f', 6);
        const QByteArray old = QByteArray::number(whole, 'f');
        return t.size() <= old.size() ? QByteArray(old.size() - t.size(), ' ') + t : QByteArray();
    };
    const QByteArray ew = exact(w, laid.width()), eh = exact(h, laid.height());
    if (ew.isEmpty() || eh.isEmpty())
        return;
    const QByteArray now = "/MediaBox [0 0 " + ew + " " + eh + "]";
    pdf.replace(at, was.size(), now);
}

// Written aside and renamed over the old file in one step.
static void writeBytes(const QString &fname, const QByteArray &data) { writeFileAtomically(fname, data); }

QByteArray Figure::print_to_bytes(const QString &formatIn, const Record &kwargs)
{
    Record kw = kwargs;
    if (!formatIn.isEmpty())
        kw.insert(QStringLiteral("format"), formatIn);
    SaveOptions o = parseOptions(QString(), kw, *this);
    const QString f = o.format;
    QByteArray out;
    if (!isVector(f)) {
        QImage img = render_image(0, o.transparent, kw);
        if (f == QLatin1String("raw")) {
            const QImage rgba = straightWithWhiteClear(img).convertToFormat(QImage::Format_RGBA8888);
            out = QByteArray(reinterpret_cast<const char *>(rgba.constBits()), int(rgba.sizeInBytes()));
            return out;
        }
        if (f == QLatin1String("png") && o.bitDepth == 8)
            return PngWriter::write(img, o.metadata);
        if (f == QLatin1String("jpg") || f == QLatin1String("bmp")) {
            // No alpha in JPEG nor in the BMP written: composite onto white (a clear
            // BMP had come out black).
            QImage rgb(img.size(), QImage::Format_RGB32);
            rgb.fill(Qt::white);
            rgb.setDotsPerMeterX(img.dotsPerMeterX());
            rgb.setDotsPerMeterY(img.dotsPerMeterY());
            QPainter p(&rgb);
            p.drawImage(0, 0, img);
            p.end();
            img = rgb;
        } else if (o.bitDepth == 16) {
            const int dx = img.dotsPerMeterX(), dy = img.dotsPerMeterY();
            img = straightWithWhiteClear(img).convertToFormat(QImage::Format_RGBA64);
            img.setDotsPerMeterX(dx);
            img.setDotsPerMeterY(dy);
        } else {
            img = straightWithWhiteClear(img);
        }
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        const QByteArray qtFormat = f == QLatin1String("jpg") ? QByteArray("jpeg") : f.toLatin1();
        QImageWriter w(&buf, qtFormat);
        if (f == QLatin1String("jpg"))
            w.setQuality(o.quality);
        else if (f == QLatin1String("webp"))
            w.setQuality(100);
        else if (f == QLatin1String("png"))   // 16 bits: the same texts as the engine's PNG
            for (const auto &[k, v] : PngWriter::withSoftware(o.metadata))
                img.setText(k, v);   // (the writer's own setText folds line breaks)
        if (!w.write(img))
            throw IOError(QStringLiteral("Cannot write %1 image: %2").arg(f, w.errorString()));
        return out;
    }

    // Vector output: points, 72 per inch; pictures embedded at the dpi asked.
    const double d = 72.0;
    const double imageDpi = o.dpi ? *o.dpi : dpi_;
    SavingState st(*this, o, saving_, d);
    if (autoTight_)
        tight_layout();
    const Bbox box = outputBox(*this, o);
    const double W = box.width() * d, H = box.height() * d;
    const double fullH = height_ * d;
    const Rgba fc = get_facecolor();
    auto paint = [&](QPainter &p, OutputKind kind) {
        if (fc.a > 0)
            p.fillRect(QRectF(0, 0, W, H), fc.toQColor());
        p.translate(-box.x0 * d, -(fullH - box.y1 * d));
        Renderer r(p, width_ * d, fullH, d, kind);
        r.set_image_magnification(imageDpi / d);
        const FaceLaidOnce face(*this);
        render_to(r);
    };
    if (f == QLatin1String("svg")) {
        SvgDevice dev(QSizeF(W, H), o.title, QStringLiteral("Created with the Velmora figure engine"), o.meta("Creator"));
        QPainter p;
        if (!p.begin(&dev))
            throw IOError(QStringLiteral("Cannot start the SVG writer"));
        paint(p, OutputKind::Svg);
        p.end();
        return dev.data();
    }
    if (f == QLatin1String("pdf")) {
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buf);
        pdf.setResolution(72);
        const QString creator = o.meta("Creator");
        pdf.setCreator(creator.isEmpty() ? QStringLiteral("Velmora figure engine") : creator);
        if (!o.title.isEmpty())
            pdf.setTitle(o.title);
        // QPdfWriter knows pages of whole points only and turns the page upside down
        // about that whole height: a 15 by 10 cm figure got a 425 by 283 pt page with
        // its lower and right edges cut off. The page is laid out whole points large,
        // the figure drawn into its lower left corner and the page's box then given
        // the figure's own size, as matplotlib writes it.
        const double pageW = std::ceil(W - 1e-9), pageH = std::ceil(H - 1e-9);
        pdf.setPageSize(QPageSize(QSizeF(pageW, pageH), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter p;
        if (!p.begin(&pdf))
            throw IOError(QStringLiteral("Cannot start the PDF writer"));
        // Pictures kept whole (Flate), as matplotlib writes them: the writer's own
        // choice, JPEG, had blurred the cells of every image and colour mesh.
        p.setRenderHint(QPainter::LosslessImageRendering);
        const QSizeF laid = pdf.pageLayout().fullRectPoints().size();
        p.translate(0, laid.height() - H);
        paint(p, OutputKind::Pdf);
        p.end();
        buf.close();
        setPdfMediaBox(out, laid, W, H);
        return out;
    }
    // PostScript
    const bool eps = f == QLatin1String("eps");
    QSizeF paper;
    if (!eps) {
        // matplotlib's papers (inches) and its choice for "auto": the first, by name
        // in reverse order and letter and ledger aside, that the figure fits in. Only
        // letter, a4 and legal had been known: a3 or "auto" gave a page the figure's
        // size, a misspelt name too, where matplotlib refuses it.
        static const std::vector<std::pair<QString, QSizeF>> papers = {
            {"letter", {8.5, 11}},   {"legal", {8.5, 14}},    {"ledger", {11, 17}},    {"a0", {33.11, 46.81}},
            {"a1", {23.39, 33.11}},  {"a2", {16.54, 23.39}},  {"a3", {11.69, 16.54}},  {"a4", {8.27, 11.69}},
            {"a5", {5.83, 8.27}},    {"a6", {4.13, 5.83}},    {"a7", {2.91, 4.13}},    {"a8", {2.05, 2.91}},
            {"a9", {1.46, 2.05}},    {"a10", {1.02, 1.46}},   {"b0", {40.55, 57.32}},  {"b1", {28.66, 40.55}},
            {"b2", {20.27, 28.66}},  {"b3", {14.33, 20.27}},  {"b4", {10.11, 14.33}},  {"b5", {7.16, 10.11}},
            {"b6", {5.04, 7.16}},    {"b7", {3.58, 5.04}},    {"b8", {2.51, 3.58}},    {"b9", {1.76, 2.51}},
            {"b10", {1.26, 1.76}}};
        QString papertype = kwargs.value(QStringLiteral("papertype"), rc().get(QStringLiteral("ps.papersize"))).asString().toLower();
        if (papertype == QLatin1String("auto")) {
            std::vector<std::pair<QString, QSizeF>> byName(papers.begin(), papers.end());
            std::sort(byName.begin(), byName.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            papertype = QStringLiteral("a0");
            for (const auto &[name, size] : byName)
                if (!name.startsWith(u'l') && W / 72 < size.width() && H / 72 < size.height()) {
                    papertype = name;
                    break;
                }
        }
        const auto found = std::find_if(papers.begin(), papers.end(), [&](const auto &e) { return e.first == papertype; });
        if (found == papers.end()) {
            QStringList names{QStringLiteral("'auto'")};
            for (const auto &e : papers)
                names << pyQuote(e.first);
            throw ValueError(QStringLiteral("%1 is not a valid value for papertype; supported values are %2")
                                 .arg(pyQuote(papertype), names.join(QStringLiteral(", "))));
        }
        paper = found->second * 72;
        // A figure larger than the paper gets a page it fits on (matplotlib's page cut it off).
        if (paper.width() < W || paper.height() < H)
            paper = QSizeF(std::max(paper.width(), W), std::max(paper.height(), H));
    }
    PsDevice dev(QSizeF(W, H), eps, paper, o.title, o.meta("Creator"));
    {
        QPainter p;
        if (!p.begin(&dev))
            throw IOError(QStringLiteral("Cannot start the PostScript writer"));
        paint(p, OutputKind::Ps);
        p.end();
    }
    return dev.data();
}

void Figure::savefig(const QString &fname, const Record &kwargs)
{
    if (fname.isEmpty())
        throw ValueError(QStringLiteral("savefig needs a file name"));
    Record kw = kwargs;
    const SaveOptions o = parseOptions(fname, kw, *this);
    kw.insert(QStringLiteral("format"), o.format);
    // A name without an extension (and no format asked for) gets the one of the format
    // written, as matplotlib names it: "plot" and "plot." become "plot.png". Such a
    // file had been written under the bare name.
    QString target = fname;
    const Value asked = kwargs.value(QStringLiteral("format"));
    if ((asked.isNull() || asked.asString().isEmpty()) && extensionOf(fname).isEmpty()) {
        while (target.endsWith(u'.'))
            target.chop(1);
        target += u'.' + rc().text(QStringLiteral("savefig.format")).toLower();
    }
    const QByteArray data = print_to_bytes(o.format, kw);
    writeBytes(target, data);
}

QByteArray encode_png_picture(const QImage &img)
{
    return PngWriter::write(img, {}, false);
}

} // namespace velmora::plot
