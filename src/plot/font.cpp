#include "plot/font.h"

#include "core/errors.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace velmora::plot {

int weight_from_name(const QString &name)
{
    static const std::pair<const char *, int> table[] = {
        {"ultralight", 100}, {"light", 200}, {"normal", 400}, {"regular", 400}, {"book", 400},
        {"medium", 500}, {"roman", 500}, {"semibold", 600}, {"demibold", 600}, {"demi", 600},
        {"bold", 700}, {"heavy", 800}, {"extra bold", 800}, {"black", 900}};
    const QString l = name.toLower();
    for (const auto &e : table)
        if (l == QLatin1String(e.first))
            return e.second;
    return -1;
}

namespace {

QMutex &familyMutex()
{
    static QMutex m;
    return m;
}

bool hasFamily(const QString &f)
{
    static QHash<QString, bool> cache;
    QMutexLocker lock(&familyMutex());
    auto it = cache.find(f);
    if (it != cache.end())
        return *it;
    const bool has = QFontDatabase::hasFamily(f);
    cache.insert(f, has);
    return has;
}

const QStringList kGeneric = {QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace"),
                              QStringLiteral("cursive"), QStringLiteral("fantasy"), QStringLiteral("sans")};

} // namespace

QString family_without_foundry(const QString &family)
{
    const qsizetype foundry = family.endsWith(u']') ? family.lastIndexOf(QStringLiteral(" [")) : -1;
    return foundry > 0 ? family.left(foundry) : family;
}

QString resolve_family(const QString &family)
{
    if (family.isEmpty())
        return {};
    if (hasFamily(family))
        return family;
    static const std::pair<const char *, const char *> aliases[] = {
        {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
        {"arial", "Liberation Sans"}, {"helvetica", "Liberation Sans"},
        {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
        {"bitstream vera sans", "DejaVu Sans"}, {"bitstream vera serif", "DejaVu Serif"},
        {"bitstream vera sans mono", "DejaVu Sans Mono"}};
    const QString l = family.toLower();
    for (const auto &a : aliases)
        if (l == QLatin1String(a.first) && hasFamily(QLatin1String(a.second)))
            return QLatin1String(a.second);
    return {};
}

FontProperties FontProperties::from_rc(const RcParams &rc)
{
    FontProperties p;
    p.family = rc.texts(QStringLiteral("font.family"));
    p.style = rc.text(QStringLiteral("font.style"));
    p.variant = rc.text(QStringLiteral("font.variant"));
    p.weight = rc.get(QStringLiteral("font.weight"));
    p.stretch = rc.text(QStringLiteral("font.stretch"));
    p.size = rc.number(QStringLiteral("font.size"));
    return p;
}

void FontProperties::set_size(const Value &v, const RcParams &rc)
{
    // A size below one point is taken as one point, as matplotlib takes it: a record's
    // 0 or a negative size drew no text at all.
    const auto take = [this](double d) { size = d < 1.0 ? 1.0 : d; };
    if (v.isNull())
        return;
    if (v.isNumber()) {
        take(v.toDouble());
        return;
    }
    bool ok = false;
    const double scale = RcParams::font_scale(v.asString(), &ok);
    if (ok) {
        take(rc.number(QStringLiteral("font.size")) * scale);
        return;
    }
    const double d = v.asString().toDouble(&ok);
    if (!ok)
        throw ValueError(QStringLiteral("'%1' is not a valid font size. Valid font sizes are xx-small, x-small, small, "
                                        "medium, large, x-large, xx-large, larger, smaller, None")
                             .arg(v.asString()));
    take(d);
}

void FontProperties::set_weight(const Value &v)
{
    if (v.isNull())
        return;
    if (v.isNumber()) {
        const double w = v.toDouble();
        if (w < 0 || w > 1000)
            throw ValueError(QStringLiteral("weight %1 is invalid").arg(w));
        weight = v;
        return;
    }
    if (weight_from_name(v.asString()) < 0)
        throw ValueError(QStringLiteral("weight '%1' is invalid").arg(v.asString()));
    weight = v;
}

void FontProperties::set_style(const QString &s)
{
    if (s != QLatin1String("normal") && s != QLatin1String("italic") && s != QLatin1String("oblique"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for style; supported values are 'normal', 'italic', 'oblique'").arg(s));
    style = s;
}

void FontProperties::set_family(const Value &v)
{
    if (v.isNull())
        return;
    if (v.isText())
        family = QStringList{v.toString()};
    else
        family = v.asStringList();
}

void FontProperties::update(const Record &fd, const RcParams &rc)
{
    for (const auto &e : fd) {
        const QString &k = e.first;
        const Value &v = e.second;
        if (k == QLatin1String("family") || k == QLatin1String("fontfamily") || k == QLatin1String("name")
            || k == QLatin1String("fontname"))
            set_family(v);
        else if (k == QLatin1String("style") || k == QLatin1String("fontstyle"))
            set_style(v.asString());
        else if (k == QLatin1String("weight") || k == QLatin1String("fontweight"))
            set_weight(v);
        else if (k == QLatin1String("size") || k == QLatin1String("fontsize"))
            set_size(v, rc);
        else if (k == QLatin1String("variant") || k == QLatin1String("fontvariant"))
            variant = v.asString();
        else if (k == QLatin1String("stretch") || k == QLatin1String("fontstretch"))
            stretch = v.asString();
    }
}

int FontProperties::weight_number() const
{
    if (weight.isNumber())
        return int(weight.toDouble());
    const int w = weight_from_name(weight.asString());
    return w < 0 ? 400 : w;
}

QString FontProperties::get_name(const RcParams &rc) const
{
    for (const QString &f : family) {
        QString key = f;
        if (key == QLatin1String("sans"))
            key = QStringLiteral("sans-serif");
        if (kGeneric.contains(key)) {
            for (const QString &g : rc.texts(QStringLiteral("font.") + key)) {
                if (kGeneric.contains(g))
                    continue;
                if (!resolve_family(g).isEmpty())
                    return g;
            }
            continue;
        }
        if (!resolve_family(f).isEmpty())
            return f;
    }
    return QStringLiteral("DejaVu Sans");
}

QFont FontProperties::qfont(const RcParams &rc, double pixel_size) const
{
    QString fam = resolve_family(get_name(rc));
    if (fam.isEmpty())
        fam = QStringLiteral("DejaVu Sans");
    QFont f(fam);
    f.setPointSizeF(std::max(pixel_size, 0.01));
    // QFont weights are the CSS/OpenType numbers in Qt 6.
    f.setWeight(QFont::Weight(std::clamp(weight_number(), 1, 1000)));
    if (style == QLatin1String("italic"))
        f.setStyle(QFont::StyleItalic);
    else if (style == QLatin1String("oblique"))
        f.setStyle(QFont::StyleOblique);
    if (variant == QLatin1String("small-caps"))
        f.setCapitalization(QFont::SmallCaps);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

bool FontProperties::operator==(const FontProperties &o) const
{
    return family == o.family && style == o.style && variant == o.variant && weight == o.weight
           && stretch == o.stretch && size == o.size;
}

namespace {
// Texts measured and outlined kept per font: room for the labels of a long category
// axis, each laid out again at every drawing and layout (with room for 8192 a figure
// of ten thousand labels outlined each of them anew every time).
constexpr qsizetype kTextCacheSize = 1 << 17;

// Texts are outlined in a large copy of their font and scaled down: exact, unhinted
// shapes.
constexpr double kBigSize = 512.0;

// The factor that scales outlines in `big` (the font at kBigSize) to the font's size on
// the engine's 72 dpi devices (addText lays glyphs out at the screen resolution, hence
// the second factor).
double bigScale(const QFont &font, const QFont &big)
{
    const double screen = QFontMetricsF(big).height();
    const double target = QFontMetricsF(big, measuring_device()).height();
    return (screen > 0 ? target / screen : 1.0) * font.pointSizeF() / kBigSize;
}
} // namespace

QPainterPath text_path(const QString &s, const QFont &font, QPointF origin)
{
    QFont big = font;
    big.setPointSizeF(kBigSize);
    QPainterPath p;
    p.addText(QPointF(0, 0), big, s);
    const double k = bigScale(font, big);
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.scale(k, k);
    return t.map(p);
}

namespace {

// Text that addText lays out exactly as one left-to-right line of glyphs: no
// right-to-left or bidi-control characters, no tabs, controls or line separators.
bool plainLeftToRight(const QString &s)
{
    for (const char32_t c : s.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE:
        case QChar::DirRLO: case QChar::DirPDF: case QChar::DirLRE: case QChar::DirLRO:
        case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI: case QChar::DirPDI:
        case QChar::DirB: case QChar::DirS:
            return false;
        default:
            break;
        }
        const QChar::Category cat = QChar::category(c);
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

// Ink boxes of single glyphs at the outlining size, one per font and glyph. Texts share
// their glyphs, so a figure of 10^5 distinct labels outlines the few glyphs they are made
// of once where each text went through FreeType's outliner (and its hinting program)
// glyph by glyph. The glyphs' outlines are those addText draws (the same font engine
// loads them); the font is named by text, not by its engine, as engines belong to the
// thread that made them.
struct GlyphInkCache {
    QMutex mutex;
    QHash<QString, quint32> fonts;
    QHash<quint64, QRectF> boxes;
};

GlyphInkCache &glyphInkCache()
{
    static GlyphInkCache c;
    return c;
}

// The ink box of s in `big` (origin on the baseline, y down), from the boxes of its
// glyphs moved to where the layout places them; empty when nothing is inked. nullopt
// where the text needs addText's own route.
std::optional<QRectF> glyphInkRect(const QString &s, const QFont &big)
{
    if (big.underline() || big.overline() || big.strikeOut() || big.capitalization() != QFont::MixedCase
        || !plainLeftToRight(s))
        return std::nullopt;
    QTextLayout layout(s, big);
    layout.setCacheEnabled(true);
    QTextOption opt = layout.textOption();
    opt.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || layout.lineCount() != 1)
        return std::nullopt;
    const double baseline = line.ascent();
    const QList<QGlyphRun> runs = line.glyphRuns();
    struct Pending {
        quint64 key;
        QRawFont raw;
        quint32 glyph;
        QPointF at;
    };
    std::vector<Pending> glyphs;
    GlyphInkCache &cache = glyphInkCache();
    {
        QMutexLocker lock(&cache.mutex);
        for (const QGlyphRun &run : runs) {
            const QRawFont raw = run.rawFont();
            if (!raw.isValid())
                return std::nullopt;
            const QString fontKey = big.key() + QString::number(int(big.hintingPreference())) + QLatin1Char('\x1f') + raw.familyName() + QLatin1Char('\x1f')
                                    + raw.styleName() + QLatin1Char('\x1f')
                                    + QString::number(raw.pixelSize(), 'g', 17) + QLatin1Char('/')
                                    + QString::number(raw.weight()) + QLatin1Char('/')
                                    + QString::number(int(raw.style()));
            auto f = cache.fonts.constFind(fontKey);
            if (f == cache.fonts.constEnd())
                f = cache.fonts.insert(fontKey, quint32(cache.fonts.size()));
            const QList<quint32> idx = run.glyphIndexes();
            const QList<QPointF> pos = run.positions();
            if (idx.size() != pos.size())
                return std::nullopt;
            for (qsizetype i = 0; i < idx.size(); ++i)
                glyphs.push_back({(quint64(*f) << 32) | idx[i], raw, idx[i], QPointF(pos[i].x(), pos[i].y() - baseline)});
        }
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool inked = false;
    for (const Pending &g : glyphs) {
        std::optional<QRectF> box;
        {
            QMutexLocker lock(&cache.mutex);
            auto it = cache.boxes.constFind(g.key);
            if (it != cache.boxes.constEnd())
                box = *it;
        }
        if (!box) {
            const QPainterPath p = g.raw.pathForGlyph(g.glyph);
            // A glyph without outline (a blank) is marked by a box of negative width.
            box = p.elementCount() > 0 ? p.boundingRect() : QRectF(0, 0, -1, -1);
            QMutexLocker lock(&cache.mutex);
            if (cache.boxes.size() > kTextCacheSize)
                cache.boxes.clear();
            cache.boxes.insert(g.key, *box);
        }
        if (box->width() < 0)
            continue;
        const double l = box->left() + g.at.x(), r = box->right() + g.at.x();
        const double t = box->top() + g.at.y(), b = box->bottom() + g.at.y();
        if (!inked) {
            x0 = l, x1 = r, y0 = t, y1 = b;
            inked = true;
        } else {
            x0 = std::min(x0, l), x1 = std::max(x1, r), y0 = std::min(y0, t), y1 = std::max(y1, b);
        }
    }
    return inked ? QRectF(x0, y0, x1 - x0, y1 - y0) : QRectF();
}

// The texts measured and outlined, per font.
struct TextCaches {
    QMutex mutex;
    QHash<QString, QRectF> ink;
    QHash<QString, TextExtent> extents;
    std::atomic<bool> glyphBoxes{true};
};

TextCaches &textCaches()
{
    static TextCaches c;
    return c;
}

} // namespace

void reset_text_measures(bool glyph_boxes)
{
    TextCaches &t = textCaches();
    GlyphInkCache &g = glyphInkCache();
    QMutexLocker lock(&t.mutex);
    QMutexLocker glock(&g.mutex);
    t.ink.clear();
    t.extents.clear();
    g.boxes.clear();
    g.fonts.clear();
    t.glyphBoxes = glyph_boxes;
}

QRectF ink_rect(const QString &s, const QFont &font)
{
    QMutex &mutex = textCaches().mutex;
    QHash<QString, QRectF> &cache = textCaches().ink;
    const QString key = font.key() + QLatin1Char('\x1f') + s;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QRectF r;
    QFont big = font;
    big.setPointSizeF(kBigSize);
    std::optional<QRectF> g;
    if (textCaches().glyphBoxes)
        g = glyphInkRect(s, big);
    if (g) {
        const double k = bigScale(font, big);
        const double l = g->left() * k, t = g->top() * k;
        r = QRectF(l, t, g->right() * k - l, g->bottom() * k - t);
    } else {
        r = text_path(s, font).boundingRect();
    }
    QMutexLocker lock(&mutex);
    if (cache.size() > kTextCacheSize)
        cache.clear();
    cache.insert(key, r);
    return r;
}

namespace {

// What tells two fonts' measures apart: the font's own key, its size to the last digit
// (the key rounds it) and its kerning and hinting, which the key leaves out.
QString fontMeasureKey(const QFont &font)
{
    return font.key() + QLatin1Char('/') + QString::number(font.pointSizeF(), 'g', 17) +
           QLatin1Char(font.kerning() ? 'k' : '-') + QString::number(int(font.hintingPreference())) +
           QLatin1Char('\x1f');
}

} // namespace

MeasureFont::MeasureFont(const QFont &f) : font(f), key(fontMeasureKey(f)) {}

TextExtent measure_text(const QString &s, const QFont &font)
{
    if (s.isEmpty())
        return TextExtent();
    return measure_text(s, MeasureFont(font));
}

TextExtent measure_text(const QString &s, const MeasureFont &measure)
{
    if (s.isEmpty())
        return TextExtent();
    const QFont &font = measure.font;
    // A text is measured once for each font (the same labels are measured again at
    // every drawing and layout).
    QMutex &mutex = textCaches().mutex;
    QHash<QString, TextExtent> &cache = textCaches().extents;
    const QString key = measure.key + s;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    TextExtent e;
    const QFontMetricsF fm(font, measuring_device());
    const QRectF r = ink_rect(s, font);
    e.width = r.width();
    e.height = r.height();
    e.descent = std::max(0.0, r.bottom());
    e.advance = fm.horizontalAdvance(s);
    e.left_bearing = r.left();
    if (r.isEmpty()) {
        // Blanks only: as wide as their advance, no ink height.
        e.width = e.advance;
        e.left_bearing = 0;
        e.height = 0;
        e.descent = 0;
    }
    QMutexLocker lock(&mutex);
    if (cache.size() > kTextCacheSize)
        cache.clear();
    cache.insert(key, e);
    return e;
}

} // namespace velmora::plot
