#pragma once
// Colours and colour normalisations of the figure engine.
//
// A colour is given in any of matplotlib's forms: a single letter ("r"), a CSS4 or
// xkcd name ("tomato", "xkcd:sky blue"), a Tableau name ("tab:blue"), hex text
// (#rgb, #rgba, #rrggbb, #rrggbbaa), a grey level as text ("0.5"), an entry of the
// colour cycle ("C0", "C1", ...), "none", or a list/array of three or four numbers
// in [0, 1]. Names are case-insensitive except the single letters. Every function
// that may meet "CN" takes the colour cycle to use; the default is the Tableau 10
// cycle, which a figure replaces with its own property cycle.
//
// The normalisations map data values onto [0, 1] for a colour map. NaN stands for a
// missing (masked) value: it passes through as NaN (the colour map's "bad" colour)
// and is left out when vmin/vmax are taken from data.
#include "core/record.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::plot {

// Red, green, blue and alpha, each in [0, 1].
struct Rgba {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;

    QColor toQColor() const;
    static Rgba fromQColor(const QColor &c);
    bool operator==(const Rgba &o) const = default;
};

// The default colour cycle: the ten Tableau colours as "#rrggbb".
const QStringList &default_color_cycle();

// "C" followed by digits: an entry of the colour cycle, the one kind of colour that
// needs the cycle.
bool is_nth_color(const Value &c);

// The colour as RGBA. A given alpha (in [0, 1]) replaces the colour's own alpha;
// "none" is (0, 0, 0, 0) whatever the alpha. ValueError for anything that is not a
// colour.
Rgba to_rgba(const Value &c, std::optional<double> alpha = std::nullopt,
             const QStringList &cycle = default_color_cycle());

// One colour or a sequence of colours as rows. A single colour gives one row; the
// text "none" gives no row; a list of colours gives one row each. alpha, when given,
// replaces the alpha of every row.
std::vector<Rgba> to_rgba_array(const Value &c, std::optional<double> alpha = std::nullopt,
                                const QStringList &cycle = default_color_cycle());
// The same with one alpha per row: a single colour is repeated for each alpha, a list
// of colours needs as many alphas as colours (or one alpha).
std::vector<Rgba> to_rgba_array(const Value &c, const std::vector<double> &alphas,
                                const QStringList &cycle = default_color_cycle());

// "#rrggbb" (or "#rrggbbaa" with keep_alpha), each channel rounded half to even.
QString to_hex(const Value &c, bool keep_alpha = false,
               const QStringList &cycle = default_color_cycle());
QString to_hex(const Rgba &c, bool keep_alpha = false);

// Whether c is a colour in one of the forms above ("CN" always is).
bool is_color_like(const Value &c);
// Whether two colours (or two colour sequences of equal length) are the same;
// ValueError when the sequences differ in length. "none" equals only "none".
bool same_color(const Value &c1, const Value &c2,
                const QStringList &cycle = default_color_cycle());

// The named-colour tables in their published order.
const std::vector<std::pair<QString, Rgba>> &base_colors();       // "b", "g", "r", ...
const std::vector<std::pair<QString, QString>> &tableau_colors();  // "tab:blue" -> "#1f77b4"
const std::vector<std::pair<QString, QString>> &css4_colors();     // "aliceblue" -> "#F0F8FF"
const std::vector<std::pair<QString, QString>> &xkcd_colors();     // "xkcd:cloudy blue" -> "#acc2d9"

// ---------------------------------------------------------------------------
// Normalisations

// Where v lies between lo and hi as a fraction, (v - lo) / (hi - lo), and its inverse,
// lo + f * (hi - lo). Limits whose span overflows (-1.7e308 .. 1.7e308) are halved
// first, which keeps every ratio, so such a span is spread as a finite one is.
double span_fraction(double v, double lo, double hi);
double span_value(double f, double lo, double hi);

class Normalize {
public:
    explicit Normalize(std::optional<double> vmin = std::nullopt,
                       std::optional<double> vmax = std::nullopt, bool clip = false);
    virtual ~Normalize() = default;

    // The class name, as the figure records name it ("Normalize", "LogNorm", ...).
    virtual QString class_name() const { return QStringLiteral("Normalize"); }
    virtual std::unique_ptr<Normalize> clone() const;

    std::optional<double> vmin() const { return vmin_; }
    std::optional<double> vmax() const { return vmax_; }
    virtual void set_vmin(std::optional<double> v) { vmin_ = v; }
    virtual void set_vmax(std::optional<double> v) { vmax_ = v; }
    bool clip() const { return clip_; }
    void set_clip(bool c) { clip_ = c; }

    // Maps values onto [0, 1] (values outside [vmin, vmax] map outside [0, 1] unless
    // clipped). Missing vmin/vmax are taken from the values first. clip overrides the
    // norm's own setting.
    double operator()(double value, std::optional<bool> clip = std::nullopt);
    std::vector<double> operator()(const std::vector<double> &values,
                                   std::optional<bool> clip = std::nullopt);
    // Maps normalised values back to data values; ValueError while vmin or vmax is unset.
    double inverse(double value) const;
    std::vector<double> inverse(const std::vector<double> &values) const;

    // vmin and vmax from the smallest and largest finite value.
    virtual void autoscale(const std::vector<double> &A);
    // Only the limits that are not set yet.
    virtual void autoscale_None(const std::vector<double> &A);
    bool scaled() const { return vmin_.has_value() && vmax_.has_value(); }

    // True when the results are colour-map indices rather than fractions
    // (BoundaryNorm); Colormap::from_indices then maps them.
    virtual bool returns_indices() const { return false; }

protected:
    virtual std::vector<double> normalize(const std::vector<double> &values, bool clip);
    virtual std::vector<double> denormalize(const std::vector<double> &values) const;

    std::optional<double> vmin_;
    std::optional<double> vmax_;
    bool clip_ = false;
};

// Logarithmic: log(v) mapped linearly; values <= 0 give NaN.
class LogNorm : public Normalize {
public:
    explicit LogNorm(std::optional<double> vmin = std::nullopt,
                     std::optional<double> vmax = std::nullopt, bool clip = false);
    QString class_name() const override { return QStringLiteral("LogNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    void autoscale(const std::vector<double> &A) override;
    void autoscale_None(const std::vector<double> &A) override;

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;
    std::vector<double> denormalize(const std::vector<double> &values) const override;
};

// Symmetric logarithm: linear within (-linthresh, linthresh), logarithmic outside.
class SymLogNorm : public Normalize {
public:
    explicit SymLogNorm(double linthresh, double linscale = 1.0,
                        std::optional<double> vmin = std::nullopt,
                        std::optional<double> vmax = std::nullopt, bool clip = false,
                        double base = 10.0);
    QString class_name() const override { return QStringLiteral("SymLogNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    double linthresh() const { return linthresh_; }
    void set_linthresh(double v);
    double linscale() const { return linscale_; }
    double base() const { return base_; }

    // The transform and its inverse, as the symlog axis scale uses them.
    double transform(double a) const;
    double inverse_transform(double a) const;

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;
    std::vector<double> denormalize(const std::vector<double> &values) const override;

private:
    double linthresh_;
    double linscale_;
    double base_;
};

// Power law: ((v - vmin) / (vmax - vmin)) ** gamma, values below vmin give 0.
class PowerNorm : public Normalize {
public:
    explicit PowerNorm(double gamma, std::optional<double> vmin = std::nullopt,
                       std::optional<double> vmax = std::nullopt, bool clip = false);
    QString class_name() const override { return QStringLiteral("PowerNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    double gamma() const { return gamma_; }
    void set_gamma(double g) { gamma_ = g; }

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;
    std::vector<double> denormalize(const std::vector<double> &values) const override;

private:
    double gamma_;
};

// Linear and symmetric about vcenter: vcenter -> 0.5, vcenter +- halfrange -> 1 / 0.
class CenteredNorm : public Normalize {
public:
    explicit CenteredNorm(double vcenter = 0.0, std::optional<double> halfrange = std::nullopt,
                          bool clip = false);
    QString class_name() const override { return QStringLiteral("CenteredNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    double vcenter() const { return vcenter_; }
    void set_vcenter(double v);
    std::optional<double> halfrange() const { return halfrange_; }
    void set_halfrange(std::optional<double> h);
    void autoscale(const std::vector<double> &A) override;
    void autoscale_None(const std::vector<double> &A) override;

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;

private:
    void setLimitsFromHalfrange();
    double vcenter_;
    std::optional<double> halfrange_;
};

// Two linear pieces: vmin -> 0, vcenter -> 0.5, vmax -> 1 (extrapolated beyond).
class TwoSlopeNorm : public Normalize {
public:
    explicit TwoSlopeNorm(double vcenter, std::optional<double> vmin = std::nullopt,
                          std::optional<double> vmax = std::nullopt);
    QString class_name() const override { return QStringLiteral("TwoSlopeNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    double vcenter() const { return vcenter_; }
    void set_vcenter(double v) { vcenter_ = v; }
    void autoscale_None(const std::vector<double> &A) override;

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;
    std::vector<double> denormalize(const std::vector<double> &values) const override;

private:
    double vcenter_;
};

// Discrete bins: a value in [boundaries[i], boundaries[i+1]) gets a colour index,
// spread over ncolors. The results are colour-map indices (returns_indices()); -1
// is below the first boundary, ncolors above the last. Not invertible.
class BoundaryNorm : public Normalize {
public:
    BoundaryNorm(std::vector<double> boundaries, int ncolors, bool clip = false,
                 const QString &extend = QStringLiteral("neither"));
    QString class_name() const override { return QStringLiteral("BoundaryNorm"); }
    std::unique_ptr<Normalize> clone() const override;
    const std::vector<double> &boundaries() const { return boundaries_; }
    int N() const { return int(boundaries_.size()); }
    int Ncmap() const { return ncolors_; }
    const QString &extend() const { return extend_; }
    bool returns_indices() const override { return true; }

protected:
    std::vector<double> normalize(const std::vector<double> &values, bool clip) override;
    std::vector<double> denormalize(const std::vector<double> &values) const override;

private:
    std::vector<double> boundaries_;
    int ncolors_;
    QString extend_;
    int nRegions_ = 0;
    int offset_ = 0;
};

// The seven normalisation class names, in the order the figure settings list them.
QStringList norm_names();
// A normalisation of the named class built from keyword arguments, as Python's
// constructor takes them ("vmin", "vmax", "clip", "linthresh", "linscale", "base",
// "gamma", "vcenter", "halfrange", "boundaries", "ncolors", "extend"). KeyError for an
// unknown class, TypeError for an unknown or missing argument or a wrong type,
// ValueError for a value the class refuses.
std::unique_ptr<Normalize> make_norm(const QString &className, const Record &kwargs = {});

namespace detail {
struct BaseColorEntry { const char *name; double r, g, b; };
struct NamedColorEntry { const char *name; const char *hex; };
extern const BaseColorEntry kBaseColors[];
extern const int kBaseColorCount;
extern const NamedColorEntry kTableauColors[];
extern const int kTableauColorCount;
extern const NamedColorEntry kCss4Colors[];
extern const int kCss4ColorCount;
extern const NamedColorEntry kXkcdColors[];
extern const int kXkcdColorCount;
} // namespace detail

} // namespace velmora::plot
