#pragma once
// Colour maps: a look-up table of N colours plus the colours for values below the
// range ("under"), above it ("over") and missing ("bad").
//
// A value in [0, 1] picks entry floor(x * N) (1.0 picks the last entry); values
// below 0 take the under colour, above 1 the over colour, NaN the bad colour. The
// table of a LinearSegmentedColormap is interpolated from segment data (x, y0, y1)
// per channel or from a function of x; a ListedColormap holds its colours as they
// are. get_cmap() gives every built-in map by name, "_r" names reversed, optionally
// resampled to another table size.
#include "plot/colors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::plot {

// One channel of segment data: rows (x, y0, y1) with x rising from 0 to 1, where
// y0 is the value reached from the left of x and y1 the value leaving to the right;
// or a function of x in [0, 1].
struct SegmentRow {
    double x;
    double y0;
    double y1;
};

struct SegmentChannel {
    std::vector<SegmentRow> rows;
    std::function<double(double)> func;
    bool callable() const { return bool(func); }
};

struct SegmentData {
    SegmentChannel red;
    SegmentChannel green;
    SegmentChannel blue;
    std::optional<SegmentChannel> alpha;
};

class Colormap {
public:
    enum class Kind { Listed, LinearSegmented };

    Kind kind() const { return kind_; }
    const QString &name() const { return name_; }
    void set_name(const QString &name) { name_ = name; }
    int N() const { return N_; }

    // The colour of a normalised value; alpha (clipped to [0, 1]) replaces the
    // table's alpha, except that a bad value with a fully transparent bad colour
    // stays (0, 0, 0, 0).
    Rgba operator()(double x, std::optional<double> alpha = std::nullopt) const;
    std::vector<Rgba> operator()(const std::vector<double> &x,
                                 std::optional<double> alpha = std::nullopt) const;
    // Integers index the table directly (as BoundaryNorm's results do): call
    // from_index() for them, so that cmap(1) cannot be mistaken for cmap(1.0).
    Rgba operator()(int) const = delete;
    // Entry i of the table: i < 0 is the under colour, i >= N the over colour.
    Rgba from_index(qint64 i, std::optional<double> alpha = std::nullopt) const;
    // Table indices given as numbers; NaN is the bad colour.
    std::vector<Rgba> from_indices(const std::vector<double> &indices,
                                   std::optional<double> alpha = std::nullopt) const;

    Rgba get_bad() const { return bad_; }
    Rgba get_under() const;
    Rgba get_over() const;
    void set_bad(const Value &color = QStringLiteral("k"), std::optional<double> alpha = std::nullopt);
    void set_under(const Value &color = QStringLiteral("k"), std::optional<double> alpha = std::nullopt);
    void set_over(const Value &color = QStringLiteral("k"), std::optional<double> alpha = std::nullopt);
    void set_extremes(const std::optional<Value> &bad, const std::optional<Value> &under = std::nullopt,
                      const std::optional<Value> &over = std::nullopt);
    Colormap with_extremes(const std::optional<Value> &bad, const std::optional<Value> &under = std::nullopt,
                           const std::optional<Value> &over = std::nullopt) const;

    // The same map with a table of lutsize entries (the extreme colours kept).
    Colormap resampled(int lutsize) const;
    // The map running the other way, named name (default: this name + "_r"); under
    // and over swap.
    Colormap reversed(const QString &name = QString()) const;
    Colormap copy() const { return *this; }

    // The N table colours followed by the under, over and bad colours.
    const std::vector<Rgba> &lut() const { return lut_; }
    // Whether every table colour is a grey.
    bool is_gray() const;

    // A listed map's colours; a segmented map's data and gamma.
    const std::vector<Rgba> &colors() const { return colors_; }
    const SegmentData &segmentdata() const { return segments_; }
    double gamma() const { return gamma_; }

    // Same table and extreme colours.
    bool operator==(const Colormap &o) const { return lut_ == o.lut_; }
    bool operator!=(const Colormap &o) const { return !(*this == o); }

protected:
    Colormap() = default;
    void initListed(const std::vector<Rgba> &colors, const QString &name, std::optional<int> N);
    void initSegmented(const QString &name, SegmentData data, int N, double gamma);

private:
    void buildLut();
    void setExtremes();

    Kind kind_ = Kind::Listed;
    QString name_;
    int N_ = 0;
    std::vector<Rgba> colors_;
    SegmentData segments_;
    double gamma_ = 1.0;
    std::optional<Rgba> under_;
    std::optional<Rgba> over_;
    Rgba bad_{0.0, 0.0, 0.0, 0.0};
    std::vector<Rgba> lut_;
};

// A map whose table is the given colours; with N, the colours are repeated or cut
// to N entries.
class ListedColormap : public Colormap {
public:
    explicit ListedColormap(const std::vector<Rgba> &colors, const QString &name = QStringLiteral("from_list"),
                            std::optional<int> N = std::nullopt);
    // Colours in any form to_rgba_array takes.
    explicit ListedColormap(const Value &colors, const QString &name = QStringLiteral("from_list"),
                            std::optional<int> N = std::nullopt);
};

// A map interpolated from segment data into a table of N entries; gamma bends the
// sample positions (x ** gamma).
class LinearSegmentedColormap : public Colormap {
public:
    LinearSegmentedColormap(const QString &name, SegmentData data, int N = 256, double gamma = 1.0);

    // Evenly spaced colours, or (value, colour) pairs given as two-item lists.
    static LinearSegmentedColormap from_list(const QString &name, const Value &colors, int N = 256,
                                             double gamma = 1.0);
    // Colours at the given positions (evenly spaced when positions is empty).
    static LinearSegmentedColormap from_list(const QString &name, const std::vector<Rgba> &colors,
                                             const std::vector<double> &positions = {}, int N = 256,
                                             double gamma = 1.0);
};

// Every built-in colour-map name in the registry order: the perceptually uniform
// maps, the other built-in maps, the qualitative maps, then all "_r" forms.
const QStringList &colormap_names();
bool is_colormap_name(const QString &name);
// The built-in map of that name (a copy the caller owns), resampled to lut entries
// when lut is given. An empty name gives "viridis". ValueError for an unknown name
// or a lut outside 1..2^20.
Colormap get_cmap(const QString &name = QString(), std::optional<int> lut = std::nullopt);

namespace detail {
enum class BuiltinKind { Listed, Segmented, ColorList, Formula };
struct BuiltinColormap {
    const char *name;
    BuiltinKind kind;
    const double *colors;   // rgb triples (Listed, ColorList)
    int ncolors;
    const double *at;       // ColorList positions, or null for even spacing
    const double *red;      // x, y0, y1 triples (Segmented)
    int nred;
    const double *green;
    int ngreen;
    const double *blue;
    int nblue;
};
extern const BuiltinColormap kBuiltinColormaps[];
extern const int kBuiltinColormapCount;
} // namespace detail

} // namespace velmora::plot
