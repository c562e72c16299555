/*
 * Builds tables of RGBA colours and looks numbers up in them. Listed and segmented maps start
 * differently, but both end in buildLut(), which fills N_ colours followed by three extra entries
 * for under, over and bad values; a lookup then only has to choose an index. Changes to those
 * three colours go through setExtremes(), so the table stays in step with the members. The
 * built-in maps and their reversed twins are made once, on first use of the registry, and
 * get_cmap() returns copies of them.
 */
#include "plot/cm.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::plot {

namespace {

constexpr int kMaxLut = 1 << 20;
constexpr double kPi = std::numbers::pi;

// numpy.linspace(0, 1, n), value for value.
std::vector<double> linspace01(int n)
{
    std::vector<double> y(size_t(std::max(n, 0)));
    if (n == 1) y[0] = 0.0;
    if (n > 1) {
        const double step = 1.0 / double(n - 1);
        for (int i = 0; i < n; ++i) y[size_t(i)] = double(i) * step + 0.0;
        // Set outright because (n - 1) * step can round to just off 1.0.
        y.back() = 1.0;
    }
    return y;
}

double clip01(double v)
{
    if (std::isnan(v)) return v;
    return std::min(std::max(v, 0.0), 1.0);
}

// Run before a table is allocated, so a zero, negative or huge size ends in a ValueError instead
// of an empty or enormous vector.
void checkLutSize(int n)
{
    if (n < 1 || n > kMaxLut)
        throw ValueError(QStringLiteral("a colour map needs between 1 and %1 entries, not %2").arg(kMaxLut).arg(n));
}

// The table of one channel: interpolated from the segment rows, or the function
// sampled at N points.
std::vector<double> createLookupTable(int N, const SegmentChannel &ch, double gamma)
{
    if (ch.callable()) {
        std::vector<double> x = linspace01(N);
        // Gamma bends the position, not the colour. The result is clipped, so a channel function
        // may run outside 0..1.
        for (double &v : x) v = clip01(ch.func(std::pow(v, gamma)));
        return x;
    }
    const auto &rows = ch.rows;
    if (rows.empty()) throw ValueError(QStringLiteral("segment data must have rows of (x, y0, y1)"));
    if (rows.front().x != 0.0 || rows.back().x != 1.0)
        throw ValueError(QStringLiteral("data mapping points must start with x=0 and end with x=1"));
    // Equal x values are allowed: two rows at one x make a jump. Writing the test as a negated >=
    // also rejects NaN, which a plain < would let through.
    for (size_t i = 1; i < rows.size(); ++i)
        if (!(rows[i].x >= rows[i - 1].x))
            throw ValueError(QStringLiteral("data mapping points must have x in increasing order"));
    std::vector<double> lut(static_cast<size_t>(N));
    // With one entry the scaled x values below would all be 0 and leave nothing to interpolate
    // between, so the last row's y0 is used.
    if (N == 1) {
        lut[0] = clip01(rows.back().y0);
        return lut;
    }
    std::vector<double> xs(rows.size());
    // Row positions are put in units of table index, 0 to N - 1, to be compared with xind.
    for (size_t i = 0; i < rows.size(); ++i) xs[i] = rows[i].x * double(N - 1);
    const std::vector<double> lin = linspace01(N);
    // The ends are copied, not interpolated. Each row's y0 is the value reached from the left and
    // y1 the value leaving to the right, so the first row's y0 and the last row's y1 have no
    // effect.
    lut.front() = rows.front().y1;
    lut.back() = rows.back().y0;
    for (int i = 1; i < N - 1; ++i) {
        const double xind = double(N - 1) * std::pow(lin[size_t(i)], gamma);
        // For an xind inside the table, lower_bound gives xs[k-1] < xind <= xs[k], so the divisor
        // below is not zero even where two rows share an x. With N = 5, gamma 1 and rows at 0, 0.5
        // and 1, xs is 0, 2, 4: entry 1 has k = 1 and distance 0.5, halfway between the rows, and
        // entry 2 has distance 1, which is exactly the middle row's y0.
        const size_t ind = size_t(std::lower_bound(xs.begin(), xs.end(), xind) - xs.begin());
        const size_t k = std::clamp<size_t>(ind, 1, xs.size() - 1);
        const double distance = (xind - xs[k - 1]) / (xs[k] - xs[k - 1]);
        lut[size_t(i)] = distance * (rows[k].y0 - rows[k - 1].y1) + rows[k - 1].y1;
    }
    for (double &v : lut) v = clip01(v);
    return lut;
}

// Mirrors a channel about x = 0.5. Left and right change places, so y0 and y1 must be swapped as
// well: a row (0.25, 0.1, 0.9) becomes (0.75, 0.9, 0.1). Walking the rows backwards keeps x
// increasing, as createLookupTable() demands.
SegmentChannel reverseChannel(const SegmentChannel &ch)
{
    SegmentChannel r;
    if (ch.callable()) {
        auto f = ch.func;
        r.func = [f](double x) { return f(1 - x); };
        return r;
    }
    r.rows.reserve(ch.rows.size());
    for (auto it = ch.rows.rbegin(); it != ch.rows.rend(); ++it) r.rows.push_back({1.0 - it->x, it->y1, it->y0});
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Colormap

void Colormap::initListed(const std::vector<Rgba> &colors, const QString &name, std::optional<int> N)
{
    if (colors.empty()) throw ValueError(QStringLiteral("a listed colour map needs at least one colour"));
    kind_ = Kind::Listed;
    name_ = name;
    // Without N the map gets one entry per colour. The cap of kMaxLut + 1 keeps the conversion to
    // int in range while still leaving an overlong list too big for checkLutSize().
    N_ = N.value_or(int(std::min<size_t>(colors.size(), size_t(kMaxLut) + 1)));
    checkLutSize(N_);
    colors_.clear();
    colors_.reserve(size_t(N_));
    // Colours repeat when N is larger than the list and are cut off when it is smaller: three
    // colours with N = 5 give 0, 1, 2, 0, 1.
    for (int i = 0; i < N_; ++i) colors_.push_back(colors[size_t(i) % colors.size()]);
    buildLut();
}

void Colormap::initSegmented(const QString &name, SegmentData data, int N, double gamma)
{
    checkLutSize(N);
    kind_ = Kind::LinearSegmented;
    name_ = name;
    N_ = N;
    segments_ = std::move(data);
    gamma_ = gamma;
    buildLut();
}

void Colormap::buildLut()
{
    // Entries 0 to N_ - 1 are the colours, N_ is under, N_ + 1 over and N_ + 2 bad. Starting at
    // alpha 1 makes a segmented map without an alpha channel opaque.
    lut_.assign(size_t(N_) + 3, Rgba{1.0, 1.0, 1.0, 1.0});
    if (kind_ == Kind::Listed) {
        std::copy(colors_.begin(), colors_.end(), lut_.begin());
    } else {
        const auto r = createLookupTable(N_, segments_.red, gamma_);
        const auto g = createLookupTable(N_, segments_.green, gamma_);
        const auto b = createLookupTable(N_, segments_.blue, gamma_);
        for (int i = 0; i < N_; ++i) {
            lut_[size_t(i)].r = r[size_t(i)];
            lut_[size_t(i)].g = g[size_t(i)];
            lut_[size_t(i)].b = b[size_t(i)];
        }
        if (segments_.alpha) {
            // Alpha is built with gamma 1, so the map's gamma shifts the colours but not the
            // transparency.
            const auto a = createLookupTable(N_, *segments_.alpha, 1.0);
            for (int i = 0; i < N_; ++i) lut_[size_t(i)].a = a[size_t(i)];
        }
    }
    setExtremes();
}

// Needs the N_ colours in place first: an unset under or over colour is taken from the first or
// last of them. It has to run again after a change to the table or to any of the three members.
void Colormap::setExtremes()
{
    lut_[size_t(N_)] = under_.value_or(lut_[0]);
    lut_[size_t(N_) + 1] = over_.value_or(lut_[size_t(N_) - 1]);
    lut_[size_t(N_) + 2] = bad_;
}

Rgba Colormap::operator()(double x, std::optional<double> alpha) const
{
    size_t idx;
    const bool bad = std::isnan(x);
    if (bad) {
        idx = size_t(N_) + 2;
    } else {
        double xa = x * N_;
        // The cast below cuts toward zero, so without this a slightly negative value such as
        // -0.256 would land on entry 0 instead of under.
        if (xa < 0) xa = -1;
        // x = 1 belongs to the last colour. With N_ = 256, 1.0 gives 256 and is moved to 255,
        // while 1.001 gives 256.256, is clamped to 256 and so selects over.
        if (xa == N_) xa = N_ - 1;
        // Brings infinities and huge values into range before the cast to qint64, which would
        // otherwise be undefined.
        xa = std::clamp(xa, -1.0, double(N_));
        const qint64 i = qint64(xa);
        idx = i > N_ - 1 ? size_t(N_) + 1 : (i < 0 ? size_t(N_) : size_t(i));
    }
    Rgba c = lut_[idx];
    if (alpha) {
        c.a = std::clamp(*alpha, 0.0, 1.0);
        const Rgba &b = lut_.back();
        // A bad colour of fully transparent black stays invisible whatever alpha is asked for;
        // otherwise NaN values would show up as black at that alpha.
        if (bad && b.r == 0 && b.g == 0 && b.b == 0 && b.a == 0) c = Rgba{0.0, 0.0, 0.0, 0.0};
    }
    return c;
}

std::vector<Rgba> Colormap::operator()(const std::vector<double> &x, std::optional<double> alpha) const
{
    std::vector<Rgba> out;
    out.reserve(x.size());
    for (double v : x) out.push_back((*this)(v, alpha));
    return out;
}

// Takes a table index rather than a fraction: any negative i gives under and any i above N_ - 1
// gives over. There is no integer for bad, which from_indices() handles through NaN.
Rgba Colormap::from_index(qint64 i, std::optional<double> alpha) const
{
    const size_t idx = i > N_ - 1 ? size_t(N_) + 1 : (i < 0 ? size_t(N_) : size_t(i));
    Rgba c = lut_[idx];
    if (alpha) c.a = std::clamp(*alpha, 0.0, 1.0);
    return c;
}

std::vector<Rgba> Colormap::from_indices(const std::vector<double> &indices, std::optional<double> alpha) const
{
    std::vector<Rgba> out;
    out.reserve(indices.size());
    for (double v : indices) {
        if (std::isnan(v)) {
            Rgba c = lut_.back();
            if (alpha) {
                c.a = std::clamp(*alpha, 0.0, 1.0);
                const Rgba &b = lut_.back();
                if (b.r == 0 && b.g == 0 && b.b == 0 && b.a == 0) c = Rgba{0.0, 0.0, 0.0, 0.0};
            }
            out.push_back(c);
        } else {
            // The clamp keeps the cast defined and still leaves -1 for under and N_ for over.
            // Fractions are dropped, so 2.9 selects entry 2.
            out.push_back(from_index(qint64(std::clamp(v, -1.0, double(N_))), alpha));
        }
    }
    return out;
}

Rgba Colormap::get_under() const
{
    return lut_[size_t(N_)];
}

Rgba Colormap::get_over() const
{
    return lut_[size_t(N_) + 1];
}

void Colormap::set_bad(const Value &color, std::optional<double> alpha)
{
    bad_ = to_rgba(color, alpha);
    setExtremes();
}

void Colormap::set_under(const Value &color, std::optional<double> alpha)
{
    under_ = to_rgba(color, alpha);
    setExtremes();
}

void Colormap::set_over(const Value &color, std::optional<double> alpha)
{
    over_ = to_rgba(color, alpha);
    setExtremes();
}

// An argument left out keeps the present colour; it does not reset it to the default.
void Colormap::set_extremes(const std::optional<Value> &bad, const std::optional<Value> &under,
                            const std::optional<Value> &over)
{
    if (bad) set_bad(*bad);
    if (under) set_under(*under);
    if (over) set_over(*over);
}

Colormap Colormap::with_extremes(const std::optional<Value> &bad, const std::optional<Value> &under,
                                 const std::optional<Value> &over) const
{
    Colormap c = *this;
    c.set_extremes(bad, under, over);
    return c;
}

Colormap Colormap::resampled(int lutsize) const
{
    checkLutSize(lutsize);
    Colormap c;
    // A listed map is sampled at evenly spaced points of its current table: ten colours resampled
    // to three use entries 0, 5 and 9. A segmented map is computed afresh from its segment data,
    // so going to a larger size brings back detail that a small table had lost.
    if (kind_ == Kind::Listed) c.initListed((*this)(linspace01(lutsize)), name_, std::nullopt);
    else c.initSegmented(name_, segments_, lutsize, gamma_);
    // The optionals are copied, not the table entries, so an under or over colour that was never
    // set follows the ends of the new table. setExtremes() must come after, since the init call
    // has already filled those entries from defaults.
    c.under_ = under_;
    c.over_ = over_;
    c.bad_ = bad_;
    c.setExtremes();
    return c;
}

Colormap Colormap::reversed(const QString &name) const
{
    const QString newName = name.isEmpty() ? name_ + QStringLiteral("_r") : name;
    Colormap c;
    if (kind_ == Kind::Listed) {
        // colors_ already holds N_ entries, repeated or cut, so what is reversed is the sequence
        // as displayed and not the list first given.
        std::vector<Rgba> rev(colors_.rbegin(), colors_.rend());
        c.initListed(rev, newName, N_);
    } else {
        SegmentData d;
        d.red = reverseChannel(segments_.red);
        d.green = reverseChannel(segments_.green);
        d.blue = reverseChannel(segments_.blue);
        if (segments_.alpha) d.alpha = reverseChannel(*segments_.alpha);
        c.initSegmented(newName, std::move(d), N_, gamma_);
    }
    // Low and high values trade ends, so their colours do too. If neither was set, both stay unset
    // and take the reversed table's own ends.
    c.under_ = over_;
    c.over_ = under_;
    c.bad_ = bad_;
    c.setExtremes();
    return c;
}

bool Colormap::is_gray() const
{
    // The under, over and bad entries are tested too, so a coloured extreme makes an otherwise
    // gray map count as not gray. The comparison is exact.
    return std::all_of(lut_.begin(), lut_.end(), [](const Rgba &c) { return c.r == c.g && c.r == c.b; });
}

ListedColormap::ListedColormap(const std::vector<Rgba> &colors, const QString &name, std::optional<int> N)
{
    initListed(colors, name, N);
}

ListedColormap::ListedColormap(const Value &colors, const QString &name, std::optional<int> N)
{
    // A single colour given as text makes a map of one entry, or of N equal entries.
    if (colors.isText()) {
        const Rgba c = to_rgba(colors);
        initListed(std::vector<Rgba>(size_t(1), c), name, N.value_or(1));
        return;
    }
    initListed(to_rgba_array(colors), name, N);
}

LinearSegmentedColormap::LinearSegmentedColormap(const QString &name, SegmentData data, int N, double gamma)
{
    initSegmented(name, std::move(data), N, gamma);
}

LinearSegmentedColormap LinearSegmentedColormap::from_list(const QString &name, const std::vector<Rgba> &colors,
                                                           const std::vector<double> &positions, int N,
                                                           double gamma)
{
    if (colors.empty()) throw ValueError(QStringLiteral("colors must be iterable"));
    if (!positions.empty() && positions.size() != colors.size())
        throw ValueError(QStringLiteral("one position is needed for each colour"));
    // The positions are not checked here; createLookupTable() insists that they start at 0, end at
    // 1 and do not decrease. A lone colour without positions is therefore refused, as its only row
    // sits at x = 0.
    const std::vector<double> vals = positions.empty() ? linspace01(int(colors.size())) : positions;
    SegmentData d;
    d.alpha = SegmentChannel{};
    for (size_t i = 0; i < colors.size(); ++i) {
        const Rgba &c = colors[i];
        // y0 and y1 are equal, so the colour is continuous through each row. A jump needs two
        // colours at the same position.
        d.red.rows.push_back({vals[i], c.r, c.r});
        d.green.rows.push_back({vals[i], c.g, c.g});
        d.blue.rows.push_back({vals[i], c.b, c.b});
        d.alpha->rows.push_back({vals[i], c.a, c.a});
    }
    return LinearSegmentedColormap(name, std::move(d), N, gamma);
}

LinearSegmentedColormap LinearSegmentedColormap::from_list(const QString &name, const Value &colors, int N,
                                                           double gamma)
{
    if (!colors.isList() || colors.toList().empty()) throw ValueError(QStringLiteral("colors must be iterable"));
    const List &items = colors.toList();
    const Value &first = items.front();
    // The first item alone decides how the list is read. If it has two elements, each item must be
    // a list of a number and a colour, such as (0.0, "red"); otherwise the items are plain
    // colours, spaced evenly.
    const bool pairs = (first.isList() && first.toList().size() == 2) || (first.isArray() && first.toArray().size() == 2);
    if (!pairs) return from_list(name, to_rgba_array(colors), {}, N, gamma);
    std::vector<double> positions;
    List cols;
    for (const Value &item : items) {
        if (!item.isList() || item.toList().size() != 2 || !item.toList()[0].isNumber())
            throw ValueError(QStringLiteral("colour list items must all be (value, colour) pairs"));
        positions.push_back(item.toList()[0].toDouble());
        cols.push_back(item.toList()[1]);
    }
    return from_list(name, to_rgba_array(Value(cols)), positions, N, gamma);
}

// ---------------------------------------------------------------------------
// Built-in maps

namespace {

using Fn = std::function<double(double)>;

// Alpha is left unset, so these maps are opaque.
SegmentData formula(Fn r, Fn g, Fn b)
{
    SegmentData d;
    d.red.func = std::move(r);
    d.green.func = std::move(g);
    d.blue.func = std::move(b);
    return d;
}

Fn cubehelixChannel(double p0, double p1)
{
    const double gamma = 1.0, s = 0.5, r = -1.5, h = 1.0;
    return [=](double x) {
        const double xg = std::pow(x, gamma);
        // The swing around the gray value is 0 at x = 0 and x = 1 and largest, 0.125, at x = 0.5,
        // so each channel runs from exactly 0 to exactly 1.
        const double a = h * xg * (1 - xg) / 2;
        const double phi = 2 * kPi * (s / 3 + r * x);
        return xg + a * (p0 * std::cos(phi) + p1 * std::sin(phi));
    };
}

// Maps whose channels are formulas of x (gnuplot's palette functions and friends).
SegmentData formulaData(const QString &name)
{
    // Many of these formulas leave 0..1 on purpose and rely on the clipping in
    // createLookupTable(). Here red is full from x = 0.5 on, and blue stays 0 until then.
    if (name == QLatin1String("afmhot"))
        return formula([](double x) { return 2 * x; }, [](double x) { return 2 * x - 0.5; },
                       [](double x) { return 2 * x - 1; });
    if (name == QLatin1String("cubehelix"))
        return formula(cubehelixChannel(-0.14861, 1.78277), cubehelixChannel(-0.29227, -0.90649),
                       cubehelixChannel(1.97294, 0.0));
    if (name == QLatin1String("flag"))
        return formula([](double x) { return 0.75 * std::sin((x * 31.5 + 0.25) * kPi) + 0.5; },
                       [](double x) { return std::sin(x * 31.5 * kPi); },
                       [](double x) { return 0.75 * std::sin((x * 31.5 - 0.25) * kPi) + 0.5; });
    if (name == QLatin1String("gist_gray"))
        return formula([](double x) { return x; }, [](double x) { return x; }, [](double x) { return x; });
    if (name == QLatin1String("gist_heat"))
        return formula([](double x) { return 1.5 * x; }, [](double x) { return 2 * x - 1; },
                       [](double x) { return 4 * x - 3; });
    if (name == QLatin1String("gist_yarg"))
        return formula([](double x) { return 1 - x; }, [](double x) { return 1 - x; },
                       [](double x) { return 1 - x; });
    if (name == QLatin1String("gnuplot"))
        return formula([](double x) { return std::sqrt(x); }, [](double x) { return std::pow(x, 3.0); },
                       [](double x) { return std::sin(x * 2 * kPi); });
    if (name == QLatin1String("gnuplot2"))
        return formula([](double x) { return x / 0.32 - 0.78125; }, [](double x) { return 2 * x - 0.84; },
                       [](double x) {
                           // The first two pieces join only after clipping: at x = 0.25 the second
                           // gives 1.34, cut to 1, where the first would reach 1. At 0.92 the
                           // second and third are both 0, and the third climbs back to 1 at x = 1.
                           if (x < 0.25) return 4 * x;
                           if (x < 0.92) return -2 * x + 1.84;
                           return x / 0.08 - 11.5;
                       });
    if (name == QLatin1String("ocean"))
        return formula([](double x) { return 3 * x - 2; }, [](double x) { return std::abs((3 * x - 1) / 2); },
                       [](double x) { return x; });
    if (name == QLatin1String("prism"))
        return formula([](double x) { return 0.75 * std::sin((x * 20.9 + 0.25) * kPi) + 0.67; },
                       [](double x) { return 0.75 * std::sin((x * 20.9 - 0.25) * kPi) + 0.33; },
                       [](double x) { return -1.1 * std::sin((x * 20.9) * kPi); });
    if (name == QLatin1String("rainbow"))
        return formula([](double x) { return std::abs(2 * x - 0.5); }, [](double x) { return std::sin(x * kPi); },
                       [](double x) { return std::cos(x * kPi / 2); });
    throw ValueError(QStringLiteral("no formula for the colour map %1").arg(pyQuote(name)));
}

// v must hold 3 * n numbers, red, green and blue in turn.
std::vector<Rgba> rgbTriples(const double *v, int n)
{
    std::vector<Rgba> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2], 1.0});
    return out;
}

SegmentChannel segmentRows(const double *v, int n)
{
    SegmentChannel ch;
    for (int i = 0; i < n; ++i) ch.rows.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
    return ch;
}

// Listed maps keep their own number of colours; the other kinds are tabulated at 256. The result
// is a plain Colormap, and kind_, not the C++ type, tells later calls such as resampled() how to
// rebuild it.
Colormap makeBuiltin(const detail::BuiltinColormap &e)
{
    const QString name = QString::fromLatin1(e.name);
    constexpr int lutSize = 256;
    switch (e.kind) {
    case detail::BuiltinKind::Listed:
        return ListedColormap(rgbTriples(e.colors, e.ncolors), name);
    case detail::BuiltinKind::ColorList: {
        std::vector<double> at;
        // A null e.at leaves the positions empty, which from_list() takes as even spacing.
        if (e.at) at.assign(e.at, e.at + e.ncolors);
        return LinearSegmentedColormap::from_list(name, rgbTriples(e.colors, e.ncolors), at, lutSize);
    }
    case detail::BuiltinKind::Segmented: {
        SegmentData d;
        d.red = segmentRows(e.red, e.nred);
        d.green = segmentRows(e.green, e.ngreen);
        d.blue = segmentRows(e.blue, e.nblue);
        return LinearSegmentedColormap(name, std::move(d), lutSize);
    }
    case detail::BuiltinKind::Formula:
        return LinearSegmentedColormap(name, formulaData(name), lutSize);
    }
    throw ValueError(QStringLiteral("unknown colour-map kind"));
}

// names[i] is the name of maps[i], and index leads from that name back to i, so the three must be
// filled together.
struct Registry {
    std::vector<Colormap> maps;
    QStringList names;
    QHash<QString, int> index;
};

const Registry &registry()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // is constant afterwards, so it can be read without a lock.
    static const Registry reg = [] {
        Registry r;
        for (int i = 0; i < detail::kBuiltinColormapCount; ++i) r.maps.push_back(makeBuiltin(detail::kBuiltinColormaps[i]));
        // The count is fixed before the loop because maps grows inside it; testing against the
        // live size would go on reversing the reversed maps. The twin of map i ends up at i + n,
        // with "_r" added to its name.
        const size_t n = r.maps.size();
        for (size_t i = 0; i < n; ++i) r.maps.push_back(r.maps[i].reversed());
        for (size_t i = 0; i < r.maps.size(); ++i) {
            r.names << r.maps[i].name();
            r.index.insert(r.maps[i].name(), int(i));
        }
        return r;
    }();
    return reg;
}

} // namespace

const QStringList &colormap_names()
{
    return registry().names;
}

bool is_colormap_name(const QString &name)
{
    return registry().index.contains(name);
}

Colormap get_cmap(const QString &name, std::optional<int> lut)
{
    const Registry &reg = registry();
    // An empty name selects viridis.
    const QString key = name.isEmpty() ? QStringLiteral("viridis") : name;
    const auto it = reg.index.constFind(key);
    if (it == reg.index.constEnd())
        throw ValueError(QStringLiteral("%1 is not a valid value for name; supported values are the names "
                                        "of colormap_names()").arg(pyQuote(key)));
    const Colormap &base = reg.maps[size_t(*it)];
    // Returned by value, so a caller may change the extremes of its map without touching the
    // registry's.
    if (!lut) return base;
    return base.resampled(*lut);
}

} // namespace velmora::plot
