/*
 * Builds the example tables for figures and data sets, from formulas, fixed numbers, random draws
 * and CSV files. Small helpers reproduce NumPy's and scikit-learn's arithmetic, and the table
 * functions above them turn the results into frames column by column. Most random tables share the
 * generator behind legacyRandom(); some seed it and others carry on from wherever it stands, so
 * the order of calls is part of the result. ModuleTables fixes that order, builds everything once
 * on first use, and serves both accessors at the end.
 */
#include "velmora/fileio/datasets/figuresamples.h"

#include "core/errors.h"
#include "core/logging.h"
#include "tabular/table.h"
#include "velmora/fileio/datasets/randomstate.h"
#include "velmora/utils/func.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

// The example tables compiled into the program (called outside any namespace, as Qt
// asks): a folder found relative to the working folder would leave the built-in data
// sets empty whenever the program is started from anywhere else.
static void initDatasetResources() { Q_INIT_RESOURCE(vlmdatas); }

namespace velmora {

using frame::DataFrame;

namespace {

constexpr double pi = std::numbers::pi;
// histogram, hist2d and eventfiguresamples seed the shared generator with this, so their values do
// not depend on what was drawn before.
constexpr std::uint32_t kSeed = 19680801u;

// NumPy's linspace: i * step + start, the last value exactly stop (with endpoint).
std::vector<double> linspace(double start, double stop, std::int64_t num, bool endpoint = true)
{
    // A negative count gives an empty vector.
    std::vector<double> y(size_t(std::max<std::int64_t>(num, 0)));
    // With the endpoint, n points span n - 1 steps; without it, n steps: 0 to 4 in 5 points with
    // it, or in 4 points without it, both step by 1.
    const std::int64_t div = endpoint ? num - 1 : num;
    // A single point has no step to divide by and is just start.
    const double step = div > 0 ? (stop - start) / double(div) : 0.0;
    for (std::int64_t i = 0; i < num; ++i)
        y[size_t(i)] = double(i) * step + start;
    // Overwrites the computed last value, which rounding can leave slightly off stop.
    if (endpoint && num > 1)
        y.back() = stop;
    return y;
}

// NumPy's arange of doubles: start + i * ((start + step) - start) while below stop.
std::vector<double> arange(double start, double stop, double step)
{
    // The count is fixed up front instead of comparing a running value with stop: 0 to 2 by 0.5
    // gives 4 values, the last 1.5. The step must not be zero.
    const auto n = std::int64_t(std::ceil((stop - start) / step));
    // Not always equal to step after rounding; using this difference keeps the values the same as
    // NumPy's.
    const double delta = (start + step) - start;
    std::vector<double> y(size_t(std::max<std::int64_t>(n, 0)));
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = start + double(i) * delta;
    return y;
}

// A row-major matrix as a frame with lettered columns.
DataFrame gridFrame(const std::vector<double> &m, size_t rows, size_t cols)
{
    const QStringList letters = iter_all_strings(qint64(cols)).toList();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.reserve(cols);
    for (size_t c = 0; c < cols; ++c) {
        std::vector<double> col(rows);
        for (size_t r = 0; r < rows; ++r)
            col[r] = m[r * cols + c];
        columns.emplace_back(frame::Scalar(letters[qsizetype(c)]), frame::ColumnInput(std::move(col)));
    }
    return DataFrame::fromColumns(columns);
}

DataFrame pointsFrame(std::vector<double> x, std::vector<double> y)
{
    return DataFrame::fromColumns({{frame::Scalar("x"), frame::ColumnInput(std::move(x))},
                                   {frame::Scalar("y"), frame::ColumnInput(std::move(y))}});
}

// Steps 1 to 6 of the noisy series: 1000 random walks of 100 points, the last 100
// replaced by noisy sines growing with the square root of the position.
struct Series {
    std::vector<double> x;   // 100 positions, 0 to 4 pi
    std::vector<double> Y;   // 1000 x 100, row-major
    static constexpr size_t num_series = 1000, num_points = 100;
};

// Does not seed the generator, so each call gives new series that continue the current stream. The
// walks, the phases and the noise are drawn in that order, and swapping any two changes the
// numbers.
Series noisySeries()
{
    LegacyRandom &rng = legacyRandom();
    Series s;
    const double SNR = 0.10;
    s.x = linspace(0, 4 * pi, Series::num_points);
    // Independent normal steps, which the loop below sums along each row: steps 1, -2, 0.5 become
    // 1, -1, -0.5.
    s.Y = rng.standard_normal(Series::num_series * Series::num_points);
    for (size_t r = 0; r < Series::num_series; ++r)
        for (size_t p = 1; p < Series::num_points; ++p)
            s.Y[r * Series::num_points + p] += s.Y[r * Series::num_points + p - 1];
    // Rounds 0.10 * 1000 to 100 rather than truncating, so a product slightly below 100 would not
    // lose a series.
    const auto num_signal = size_t(std::lround(SNR * double(Series::num_series)));
    std::vector<double> phi = rng.standard_normal(num_signal);
    for (double &v : phi)
        v = (pi / 8) * v;
    const std::vector<double> e = rng.standard_normal(num_signal * Series::num_points);
    // Rows 900 to 999 are overwritten. Their walks are drawn all the same, which keeps the
    // position in the stream for the draws that follow.
    const size_t first = Series::num_series - num_signal;
    for (size_t k = 0; k < num_signal; ++k)
        for (size_t p = 0; p < Series::num_points; ++p)
            s.Y[(first + k) * Series::num_points + p] =
                std::sqrt(double(p)) * (std::sin(s.x[p] - phi[k]) + 0.05 * e[k * Series::num_points + p]);
    return s;
}

// NumPy's interp of increasing positions xp at x.
double interp(double x, const std::vector<double> &xp, const double *fp)
{
    const size_t n = xp.size();
    // Positions outside the range take the nearest end value. The two end checks also ensure that
    // j + 1 below is a valid index.
    if (x <= xp.front())
        return fp[0];
    if (x >= xp.back())
        return fp[n - 1];
    // Finds the last position not above x. With xp = 0, 1, 2 and x = 1.5, j is 1; if fp is 4 there
    // and 8 at the next, the slope is 4 and the result 6.
    const size_t j = size_t(std::upper_bound(xp.begin(), xp.end(), x) - xp.begin()) - 1;
    if (x == xp[j])
        return fp[j];
    const double slope = (fp[j + 1] - fp[j]) / (xp[j + 1] - xp[j]);
    return slope * (x - xp[j]) + fp[j];
}

// scikit-learn's generators, on the given generator.
std::vector<double> shuffleRows(const std::vector<double> &X, size_t cols, LegacyRandom &rng)
{
    const size_t n = X.size() / cols;
    // Entry i names the source row that goes to row i, so the two coordinates of a point move
    // together.
    const std::vector<std::int64_t> perm = rng.permutation(std::int64_t(n));
    std::vector<double> out(X.size());
    for (size_t i = 0; i < n; ++i)
        std::copy_n(X.begin() + std::ptrdiff_t(size_t(perm[i]) * cols), cols, out.begin() + std::ptrdiff_t(i * cols));
    return out;
}

void addNoise(std::vector<double> &X, double noise, LegacyRandom &rng)
{
    // Takes one normal number per coordinate in storage order, x before y for each point.
    for (double &v : X)
        v += 0.0 + noise * rng.gauss();
}

std::vector<double> make_circles(std::int64_t n, double factor, double noise, LegacyRandom &rng)
{
    // With an odd n the inner circle gets the extra point: 5 splits into 2 and 3.
    const std::int64_t out = n / 2, in = n - out;
    // The endpoint is left out because 2 pi would repeat the point at angle 0.
    const std::vector<double> lo = linspace(0, 2 * pi, out, false), li = linspace(0, 2 * pi, in, false);
    std::vector<double> X;
    X.reserve(size_t(2 * n));
    for (double t : lo)
        X.insert(X.end(), {std::cos(t), std::sin(t)});
    for (double t : li)
        X.insert(X.end(), {std::cos(t) * factor, std::sin(t) * factor});
    // The shuffle must draw before the noise does, since both use the same generator and the other
    // order would give different points.
    X = shuffleRows(X, 2, rng);
    addNoise(X, noise, rng);
    return X;
}

std::vector<double> make_moons(std::int64_t n, double noise, LegacyRandom &rng)
{
    const std::int64_t out = n / 2, in = n - out;
    // Half circles have two distinct ends, so here the endpoint is included.
    const std::vector<double> lo = linspace(0, pi, out), li = linspace(0, pi, in);
    std::vector<double> X;
    X.reserve(size_t(2 * n));
    for (double t : lo)
        X.insert(X.end(), {std::cos(t), std::sin(t)});
    for (double t : li)
        X.insert(X.end(), {1 - std::cos(t), 1 - std::sin(t) - 0.5});
    X = shuffleRows(X, 2, rng);
    addNoise(X, noise, rng);
    return X;
}

// Three centres uniform in [-10, 10)^2, the points split as evenly as possible.
std::vector<double> make_blobs(std::int64_t n, const std::vector<double> &cluster_std, LegacyRandom &rng)
{
    // Stored as x, y pairs and drawn before any point, so two generators with the same seed give
    // the same centres whatever the spreads are.
    std::vector<double> centers(6);
    for (double &c : centers)
        c = rng.uniform(-10.0, 10.0);
    // The remainder goes to the first groups: 8 points split into 3, 3 and 2.
    std::vector<std::int64_t> per(3, n / 3);
    for (std::int64_t i = 0; i < n % 3; ++i)
        ++per[size_t(i)];
    std::vector<double> X;
    X.reserve(size_t(2 * n));
    for (size_t i = 0; i < 3; ++i)
        for (std::int64_t k = 0; k < per[i]; ++k)
            for (size_t j = 0; j < 2; ++j)
                X.push_back(centers[i * 2 + j] + cluster_std[i] * rng.gauss());
    return shuffleRows(X, 2, rng);
}

} // namespace

DataFrame barfiguresamples()
{
    // One row per question and one entry per answer; the loop below turns this on its side, so the
    // first answer's column is 10, 26, 35, 32, 21, 8.
    const std::vector<std::vector<std::int64_t>> counts = {{10, 15, 17, 32, 26}, {26, 22, 29, 10, 13}, {35, 37, 7, 2, 19},
                                                           {32, 11, 9, 15, 33},  {21, 29, 5, 5, 40},   {8, 19, 5, 30, 38}};
    const QStringList names = {"Strongly disagree", "Disagree", "Neither agree nor disagree", "Agree", "Strongly agree"};
    QStringList labels;
    for (int q = 1; q <= 6; ++q)
        labels << QStringLiteral("Question %1").arg(q);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns{{frame::Scalar("label"), frame::ColumnInput(labels)}};
    for (qsizetype j = 0; j < names.size(); ++j) {
        std::vector<std::int64_t> col;
        for (const auto &row : counts)
            col.push_back(row[size_t(j)]);
        columns.emplace_back(frame::Scalar(names[j]), frame::ColumnInput(std::move(col)));
    }
    return DataFrame::fromColumns(columns);
}

DataFrame errorbardata()
{
    std::vector<std::int64_t> x(10);
    std::vector<double> y(10);
    for (std::int64_t i = 0; i < 10; ++i) {
        x[size_t(i)] = i;
        // A rising part of a sine, up to 0.45 pi: x = 5 gives 2.5 sin(pi/4), about 1.77.
        y[size_t(i)] = 2.5 * std::sin((double(i) / 20) * pi);
    }
    return DataFrame::fromColumns({{frame::Scalar("x"), frame::ColumnInput(std::move(x))},
                                   {frame::Scalar("y"), frame::ColumnInput(std::move(y))},
                                   {frame::Scalar("yerr"), frame::ColumnInput(linspace(0.05, 0.2, 10))}});
}

DataFrame fillbetween()
{
    // The sizes of y1 and y2 may be taken from x here because each declarator is complete before
    // the next one starts.
    std::vector<double> x = arange(0.0, 2, 0.01), y1(x.size()), y2(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        y1[i] = std::sin((2 * pi) * x[i]);
        y2[i] = 0.8 * std::sin((4 * pi) * x[i]);
    }
    return DataFrame::fromColumns({{frame::Scalar("x"), frame::ColumnInput(std::move(x))},
                                   {frame::Scalar("y1"), frame::ColumnInput(std::move(y1))},
                                   {frame::Scalar("y2"), frame::ColumnInput(std::move(y2))}});
}

DataFrame histogram()
{
    LegacyRandom &rng = legacyRandom();
    rng.seed(kSeed);
    const double mu[] = {50, 100, 150, 200, 250, 300}, sigma[] = {15, 15, 25, 25, 30, 30};
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (int k = 0; k < 6; ++k) {
        std::vector<double> z = rng.standard_normal(2000);
        // Shifts and scales standard normals to the column's mean and spread: a draw of 1 becomes
        // 65 in y0.
        for (double &v : z)
            v = mu[k] + sigma[k] * v;
        columns.emplace_back(frame::Scalar(QStringLiteral("y%1").arg(k)), frame::ColumnInput(std::move(z)));
    }
    return DataFrame::fromColumns(columns);
}

DataFrame stackchart()
{
    // Entries belong together by position: the last one in each list is for 2018.
    const std::vector<std::pair<const char *, std::vector<std::int64_t>>> table = {
        {"year", {1950, 1960, 1970, 1980, 1990, 2000, 2010, 2018}},
        {"africa", {228, 284, 365, 477, 631, 814, 1044, 1275}},
        {"americas", {340, 425, 519, 619, 727, 840, 943, 1006}},
        {"asia", {1394, 1686, 2120, 2625, 3202, 3714, 4169, 4560}},
        {"europe", {220, 253, 276, 295, 310, 303, 294, 293}},
        {"oceania", {12, 15, 19, 22, 26, 31, 36, 39}},
    };
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (const auto &[name, values] : table)
        columns.emplace_back(frame::Scalar(name), frame::ColumnInput(values));
    return DataFrame::fromColumns(columns);
}

DataFrame stemchart()
{
    // Starts at 0.1 and ends exactly at 2 pi, with 41 points in all.
    std::vector<double> x = linspace(0.1, 2 * pi, 41), y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = std::exp(std::sin(x[i]));
    return DataFrame::fromColumns({{frame::Scalar("x"), frame::ColumnInput(std::move(x))},
                                   {frame::Scalar("y"), frame::ColumnInput(std::move(y))}});
}

DataFrame cmapdata1()
{
    const size_t n = 1024;
    const std::vector<double> t = linspace(0, 2 * pi, std::int64_t(n));
    std::vector<double> m(n * n);
    for (size_t i = 0; i < n; ++i) {
        // The sine depends only on the row, so it is computed once per row rather than for each of
        // its 1024 columns.
        const double s = std::sin(t[i]);
        for (size_t j = 0; j < n; ++j)
            m[i * n + j] = s * std::cos(t[j]);
    }
    return gridFrame(m, n, n);
}

DataFrame cmapdata2()
{
    const double delta = 0.025;
    // Gives 240 columns along x and 160 rows along y.
    const std::vector<double> x = arange(-3.0, 3.0, delta), y = arange(-2.0, 2.0, delta);
    std::vector<double> Z(x.size() * y.size());
    for (size_t r = 0; r < y.size(); ++r)
        for (size_t c = 0; c < x.size(); ++c) {
            const double X = x[c], Y = y[r];
            const double Z1 = std::exp(-(X * X) - Y * Y);
            const double Z2 = std::exp(-((X - 1) * (X - 1)) - (Y - 1) * (Y - 1));
            // Twice the difference of two Gaussian bumps, one centred at (0, 0) and the other at
            // (1, 1).
            Z[r * x.size() + c] = (Z1 - Z2) * 2;
        }
    return gridFrame(Z, y.size(), x.size());
}

DataFrame cmapdata3()
{
    // Both axes have 120 positions, so the frame is square, again with y along the rows.
    const std::vector<double> xs = arange(-3.0, 3.0, 0.05), ys = arange(-3.0, 3.0, 0.05);
    std::vector<double> Z(xs.size() * ys.size());
    for (size_t r = 0; r < ys.size(); ++r)
        for (size_t c = 0; c < xs.size(); ++c) {
            const double x = xs[c], y = ys[r];
            Z[r * xs.size() + c] = (1 - x / 2 + std::pow(x, 5) + std::pow(y, 3)) * std::exp(-(x * x + y * y));
        }
    return gridFrame(Z, ys.size(), xs.size());
}

DataFrame hist2d()
{
    LegacyRandom &rng = legacyRandom();
    rng.seed(kSeed);
    const size_t n = 100000;
    std::vector<double> x = rng.standard_normal(n);
    std::vector<double> y = rng.standard_normal(n);
    // Makes y depend linearly on x with added noise. It needs the x of the same index, so x is
    // handed over only after the loop.
    for (size_t i = 0; i < n; ++i)
        y[i] = 2.0 + 3.0 * x[i] + 4.0 * y[i];
    return pointsFrame(std::move(x), std::move(y));
}

DataFrame hist2d2()
{
    const Series s = noisySeries();
    const size_t num_fine = 800;
    const std::vector<double> x_fine = linspace(s.x.front(), s.x.back(), std::int64_t(num_fine));
    // Every series is resampled at 800 positions, giving 800000 points in one long pair of
    // columns.
    std::vector<double> x(Series::num_series * num_fine), y(x.size());
    for (size_t r = 0; r < Series::num_series; ++r)
        for (size_t f = 0; f < num_fine; ++f) {
            x[r * num_fine + f] = x_fine[f];
            y[r * num_fine + f] = interp(x_fine[f], s.x, s.Y.data() + r * Series::num_points);
        }
    return pointsFrame(std::move(x), std::move(y));
}

DataFrame framehstg()
{
    // A second call, so these series are not the ones hist2d2 resamples.
    const Series s = noisySeries();
    return gridFrame(s.Y, Series::num_series, Series::num_points);
}

DataFrame eventfiguresamples()
{
    LegacyRandom &rng = legacyRandom();
    rng.seed(kSeed);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (int k = 0; k < 6; ++k)
        columns.emplace_back(frame::Scalar(QStringLiteral("C%1").arg(k)), frame::ColumnInput(rng.random_sample(50)));
    return DataFrame::fromColumns(columns);
}

DataFrame clusterdata(std::int64_t n_samples)
{
    // Refused before the conversion to size_t, where a negative count would become a huge one.
    if (n_samples < 0)
        throw ValueError(QStringLiteral("n_samples must be 0 or more, not %1").arg(n_samples));
    LegacyRandom &rng = legacyRandom();
    // Resets the shared generator, so whatever is drawn from it after this function differs from
    // what would have come without the call.
    rng.seed(0);
    const size_t n = size_t(n_samples);
    std::vector<std::vector<double>> sets;
    sets.push_back(make_circles(n_samples, 0.5, 0.05, rng));
    sets.push_back(make_moons(n_samples, 0.05, rng));
    {
        // A generator of its own leaves the shared stream where the moons stopped.
        LegacyRandom local(8);
        sets.push_back(make_blobs(n_samples, {1.0, 1.0, 1.0}, local));
    }
    // The third and last draw from the shared generator, kept aside until the other sets are in
    // place so that the list matches the names below.
    const std::vector<double> no_structure = rng.random_sample(2 * n);
    {
        // The same seed as for the varied set below, so both start from the same three centres.
        LegacyRandom local(170);
        std::vector<double> X = make_blobs(n_samples, {1.0, 1.0, 1.0}, local);
        for (size_t i = 0; i < n; ++i) {
            // Both old coordinates are saved first, because the first assignment overwrites one
            // that the second still needs: (1, 2) becomes (-0.2, 1.0).
            const double a = X[2 * i], b = X[2 * i + 1];
            X[2 * i] = a * 0.6 + b * -0.4;
            X[2 * i + 1] = a * -0.6 + b * 0.8;
        }
        sets.push_back(std::move(X));
    }
    {
        LegacyRandom local(170);
        sets.push_back(make_blobs(n_samples, {1.0, 2.5, 0.5}, local));
    }
    sets.push_back(no_structure);
    // Must stay in the order in which the sets were added, since names and sets are matched by
    // index.
    const char *names[] = {"circles", "moons", "blobs", "aniso", "varied", "random"};
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t j = 0; j < 2; ++j) {
            std::vector<double> col(n);
            // Points are stored as x, y, x, y, so j = 1 picks entries 1, 3, 5 and so on.
            for (size_t i = 0; i < n; ++i)
                col[i] = sets[s][2 * i + j];
            columns.emplace_back(frame::Scalar(QStringLiteral("%1_%2").arg(QLatin1String(names[s]), j ? u"y" : u"x")),
                                 frame::ColumnInput(std::move(col)));
        }
    return DataFrame::fromColumns(columns);
}

SampleTables makervlmdatasets(const QString &folder)
{
    // The generated table comes first; a file named clusterdata.csv in the folder would replace
    // it.
    SampleTables tables{{QStringLiteral("clusterdata"), clusterdata()}};
    const QDir dir(folder);
    // Case-sensitive "*.csv", no hidden files, by name.
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".csv")))
            names << name;
    tabular::TextOptions csv;
    csv.comment.clear();
    for (const QString &name : names) {
        DataFrame df;
        try {
            df = tabular::readTextFile(dir.filePath(name), csv);
            if (df.cols() == 0)
                throw ValueError(QStringLiteral("No columns to parse from file %1").arg(name));
        } catch (const std::exception &e) {
            logging::printLine(QString::fromUtf8(e.what()));
            // The first file that fails ends the loading: tables read before it are kept, and
            // files later in name order are not tried.
            break;
        }
        // Drops the four characters of ".csv", so "points.csv" gets the key "points".
        const QString key = name.left(name.size() - 4);
        auto it = std::find_if(tables.begin(), tables.end(), [&](const auto &t) { return t.first == key; });
        // A key already present keeps its place in the list and only its table is exchanged.
        if (it != tables.end())
            it->second = df;
        else
            tables.emplace_back(key, df);
    }
    return tables;
}

QString builtinDatasetFolder()
{
    // Registers the compiled-in files before the caller uses the path, which starts with ":/" and
    // so leads into Qt's resources instead of the disk.
    initDatasetResources();
    return QStringLiteral(":/velmora/fileio/datasets/vlmdatas");
}

namespace {

struct ModuleTables {
    SampleTables figures, datasets;
    ModuleTables()
    {
        // The order fixes the generator's stream: hist2d seeds it, hist2d2 and framehstg
        // continue from there.
        figures = {{"barfiguresamples", barfiguresamples()}, {"errorbardata", errorbardata()}};
        figures.emplace_back("fillbetween", fillbetween());
        figures.emplace_back("stackchart", stackchart());
        figures.emplace_back("stemchart", stemchart());
        figures.emplace_back("cmapdata1", cmapdata1());
        figures.emplace_back("hist2d", hist2d());
        figures.emplace_back("hist2d2", hist2d2());
        figures.emplace_back("framehstg", framehstg());
        // Seeds the generator itself, so its own values do not depend on its place, but moving it
        // in front of hist2d2 would rewind the stream that hist2d2 and framehstg continue.
        figures.emplace_back("histogram", histogram());
        // Comes after the figures because it calls clusterdata(), which seeds the shared generator
        // with 0.
        datasets = makervlmdatasets(builtinDatasetFolder());
    }
};

const ModuleTables &moduleTables()
{
    // Built on the first call of either accessor, which therefore pays for the figures and the
    // data sets together. If building throws, nothing is kept and the next call starts again.
    static const ModuleTables t;
    return t;
}

} // namespace

const SampleTables &vlmfiguresamples() { return moduleTables().figures; }
const SampleTables &vlmdatasets() { return moduleTables().datasets; }

} // namespace velmora
