#pragma once
// Tick locators (where the ticks go) and tick formatters (their labels).
//
// Both ask the axis they serve for its view and data intervals, the number of ticks
// that fit, its scale and the figure's rc parameters through AxisInfo. Without an
// attached axis they use their own stand-in (dummy_axis(): view interval 0..1, room
// for 9 ticks, matplotlib's default rc parameters), which stand-alone callers may set.
//
// Tick positions and labels follow matplotlib's algorithms number for number:
// AutoLocator's "nice" steps, ScalarFormatter's choice of offset ("+1e6") and
// scientific factor ("1e-5"), the log formatters' decade labels, and the minus sign
// U+2212 while "axes.unicode_minus" is on. Labels in math mode come out as
// matplotlib writes them ("$\mathdefault{10^{3}}$") for the text layout to render.
//
// Every class has a registry name (its class name) and gives back the parameters it
// was made with (params()); make_locator / make_formatter build one from such a
// record, which is how figure settings save and load them.
#include "plot/axisinfo.h"

#include "core/record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

namespace velmora::plot {

class TickHelper {
public:
    virtual ~TickHelper() = default;

    // The axis to ask (not owned; it must outlive its use here). nullptr detaches.
    void set_axis(const AxisInfo *axis) { axis_ = axis; }
    const AxisInfo *get_axis() const { return axis_; }
    // The stand-in used while no axis is attached.
    SimpleAxisInfo &dummy_axis() { return dummy_; }

protected:
    const AxisInfo &axis() const { return axis_ ? *axis_ : dummy_; }
    // An rc parameter of the axis's figure, or the fallback when it has none.
    Value rc(const QString &key, const Value &fallback) const;
    bool rcFlag(const QString &key, bool fallback) const;
    double rcNumber(const QString &key, double fallback) const;
    QString rcText(const QString &key, const QString &fallback) const;

private:
    const AxisInfo *axis_ = nullptr;
    SimpleAxisInfo dummy_;
};

// ---------------------------------------------------------------------------
// Locators

class Locator : public TickHelper {
public:
    // A locator making this many ticks or more logs a warning.
    static constexpr int MAXTICKS = 1000;

    virtual QString class_name() const = 0;
    virtual std::unique_ptr<Locator> clone() const = 0;
    // The constructor parameters this locator was made with (see make_locator).
    virtual Record params() const { return {}; }
    // Changes parameters by keyword, as matplotlib's set_params; TypeError for a
    // keyword the class does not take. Locators without parameters ignore the call
    // with a warning.
    virtual void set_params(const Record &kwargs);

    // The tick locations for the axis's current view.
    virtual std::vector<double> operator()() const;
    virtual std::vector<double> tick_values(double vmin, double vmax) const = 0;
    // Widens a degenerate or infinite interval (autoscaling).
    virtual std::pair<double, double> nonsingular(double v0, double v1) const;
    // The view limits chosen for data limits (rounded when "axes.autolimit_mode" is
    // "round_numbers").
    virtual std::pair<double, double> view_limits(double vmin, double vmax) const;

protected:
    std::vector<double> raise_if_exceeds(std::vector<double> locs) const;
};

class NullLocator : public Locator {
public:
    QString class_name() const override { return QStringLiteral("NullLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<NullLocator>(*this); }
    std::vector<double> operator()() const override { return {}; }
    std::vector<double> tick_values(double, double) const override { return {}; }
};

// The given locations; with nbins, every k-th of them so that at most nbins + 1
// remain, keeping the one nearest zero.
class FixedLocator : public Locator {
public:
    explicit FixedLocator(std::vector<double> locs, std::optional<int> nbins = std::nullopt);
    QString class_name() const override { return QStringLiteral("FixedLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<FixedLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> operator()() const override { return tick_values(0, 0); }
    std::vector<double> tick_values(double vmin, double vmax) const override;
    const std::vector<double> &locs() const { return locs_; }
    std::optional<int> nbins() const { return nbins_; }

private:
    std::vector<double> locs_;
    std::optional<int> nbins_;
};

// numticks evenly spaced ticks over the view (11 when not given).
class LinearLocator : public Locator {
public:
    using Presets = std::map<std::pair<double, double>, std::vector<double>>;
    explicit LinearLocator(std::optional<int> numticks = std::nullopt, Presets presets = {});
    QString class_name() const override { return QStringLiteral("LinearLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<LinearLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> tick_values(double vmin, double vmax) const override;
    std::pair<double, double> view_limits(double vmin, double vmax) const override;
    int numticks() const { return numticks_.value_or(11); }

private:
    std::optional<int> numticks_;
    Presets presets_;
};

// A tick on every integer multiple of base.
class MultipleLocator : public Locator {
public:
    explicit MultipleLocator(double base = 1.0);
    QString class_name() const override { return QStringLiteral("MultipleLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<MultipleLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> tick_values(double vmin, double vmax) const override;
    std::pair<double, double> view_limits(double dmin, double dmax) const override;
    double base() const { return step_; }

private:
    double step_;
};

// At most nbins intervals at "nice" steps. Keyword parameters as matplotlib's:
// "nbins" (int or "auto"), "steps" (increasing numbers from 1 to 10), "integer",
// "symmetric", "prune" (null, "lower", "upper", "both"), "min_n_ticks".
class MaxNLocator : public Locator {
public:
    explicit MaxNLocator(const Record &kwargs = {});
    QString class_name() const override { return QStringLiteral("MaxNLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<MaxNLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> tick_values(double vmin, double vmax) const override;
    std::pair<double, double> view_limits(double dmin, double dmax) const override;

    // nbins: 0 stands for "auto".
    int nbins() const { return nbins_; }
    bool integer() const { return integer_; }

protected:
    std::vector<double> raw_ticks(double vmin, double vmax) const;

    int nbins_ = 10;   // 0: "auto"
    std::vector<double> steps_;
    std::vector<double> extendedSteps_;
    bool integer_ = false;
    bool symmetric_ = false;
    QString prune_;    // empty: none
    int minNTicks_ = 2;
};

// The default locator of linear axes: MaxNLocator with nbins "auto" and steps
// 1, 2, 2.5, 5, 10.
class AutoLocator : public MaxNLocator {
public:
    AutoLocator();
    QString class_name() const override { return QStringLiteral("AutoLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<AutoLocator>(*this); }
    Record params() const override { return {}; }
};

// Ticks at subs[j] * base**i. subs is a list of numbers, "auto" (between the
// decades only) or "all"; null means "auto". numticks: an int, or null/"auto" for
// what fits on the axis (at most 9).
class LogLocator : public Locator {
public:
    explicit LogLocator(double base = 10.0, const Value &subs = List{Value(1.0)}, int numdecs = 4,
                        const Value &numticks = Value());
    QString class_name() const override { return QStringLiteral("LogLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<LogLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> tick_values(double vmin, double vmax) const override;
    std::pair<double, double> view_limits(double vmin, double vmax) const override;
    std::pair<double, double> nonsingular(double vmin, double vmax) const override;
    double base() const { return base_; }

private:
    void setSubs(const Value &subs);
    void setNumticks(const Value &numticks);
    double base_;
    QString subsMode_;          // "auto", "all", or empty for the numbers in subs_
    std::vector<double> subs_;
    int numdecs_;
    Value numticks_;            // null (rc default), "auto" or an int
};

// Ticks at powers of base outside (-linthresh, linthresh) and at 0 inside.
class SymmetricalLogLocator : public Locator {
public:
    SymmetricalLogLocator(double base, double linthresh, std::vector<double> subs = {1.0});
    explicit SymmetricalLogLocator(const ScaleInfo &transform, std::vector<double> subs = {1.0});
    QString class_name() const override { return QStringLiteral("SymmetricalLogLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<SymmetricalLogLocator>(*this); }
    Record params() const override;
    void set_params(const Record &kwargs) override;
    std::vector<double> tick_values(double vmin, double vmax) const override;
    std::pair<double, double> view_limits(double vmin, double vmax) const override;
    double base() const { return base_; }
    double linthresh() const { return linthresh_; }
    int numticks() const { return numticks_; }

private:
    double base_;
    double linthresh_;
    std::vector<double> subs_;
    int numticks_ = 15;
};

// Minor ticks between evenly spaced major ticks: n intervals per major step (5 or
// 4 when not given).
class AutoMinorLocator : public Locator {
public:
    explicit AutoMinorLocator(std::optional<int> n = std::nullopt) : ndivs_(n) {}
    QString class_name() const override { return QStringLiteral("AutoMinorLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<AutoMinorLocator>(*this); }
    Record params() const override;
    std::vector<double> operator()() const override;
    // NotImplementedError: the minor ticks depend on the major ones of the axis.
    std::vector<double> tick_values(double vmin, double vmax) const override;

private:
    std::optional<int> ndivs_;
};

// ---------------------------------------------------------------------------
// Formatters

class Formatter : public TickHelper {
public:
    virtual QString class_name() const = 0;
    virtual std::unique_ptr<Formatter> clone() const = 0;
    virtual Record params() const { return {}; }

    // The label of tick value x at position pos (nullopt: position unknown).
    virtual QString operator()(double x, std::optional<int> pos = std::nullopt) const = 0;
    // set_locs(values), then the label of each.
    QStringList format_ticks(const std::vector<double> &values);
    // The value in full, and a short form (for a cursor read-out).
    virtual QString format_data(double value) const { return (*this)(value); }
    virtual QString format_data_short(double value) const { return format_data(value); }
    // The text shown at the end of the axis (offset, scale factor).
    virtual QString get_offset() const { return {}; }
    // Tells the formatter all tick locations before labels are asked for.
    virtual void set_locs(const std::vector<double> &locs) { locs_ = locs; }
    const std::vector<double> &locs() const { return locs_; }

    // "-" -> U+2212 while "axes.unicode_minus" is on.
    QString fix_minus(const QString &s) const;

protected:
    std::vector<double> locs_;
};

class NullFormatter : public Formatter {
public:
    QString class_name() const override { return QStringLiteral("NullFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<NullFormatter>(*this); }
    QString operator()(double, std::optional<int> = std::nullopt) const override { return {}; }
};

// The label at each position, whatever the value. Made with the locations of fixed
// ticks (Axis::set_ticklabels under a FixedLocator), a value at one of them takes its
// label, as matplotlib's set_ticklabels labels them by location: a FixedLocator
// thinned by nbins then shows each label at its own tick, where the labels by position
// went to the wrong ticks ("b" at the fourth of five). Other values keep the label at
// their position.
class FixedFormatter : public Formatter {
public:
    explicit FixedFormatter(QStringList seq) : seq_(std::move(seq)) {}
    FixedFormatter(QStringList seq, std::vector<double> locs);
    QString class_name() const override { return QStringLiteral("FixedFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<FixedFormatter>(*this); }
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    QString get_offset() const override { return offset_; }
    void set_offset_string(const QString &ofs) { offset_ = ofs; }
    const QStringList &seq() const { return seq_; }

private:
    QStringList seq_;
    std::vector<double> at_;   // the label of each fixed tick, by location; empty: by position
    // Where each location first stands in at_, for long lists (a category axis of
    // thousands of labels looked each tick up along the whole list).
    std::unordered_map<double, size_t> firstAt_;
    QString offset_;
};

class FuncFormatter : public Formatter {
public:
    using Func = std::function<QString(double x, std::optional<int> pos)>;
    explicit FuncFormatter(Func func) : func_(std::move(func)) {}
    QString class_name() const override { return QStringLiteral("FuncFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<FuncFormatter>(*this); }
    // {"func": null}: the function itself cannot be written down.
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    QString get_offset() const override { return offset_; }
    void set_offset_string(const QString &ofs) { offset_ = ofs; }

private:
    Func func_;
    QString offset_;
};

// printf-style format of the value: "%1.2f", "%d", "%.3e", "%g %%"... (Python's
// % operator with one number).
// A printf-style format that converts nothing ("", "n/a", "100%%") as Python's % writes
// it for a NumPy number, which % takes for a mapping: the text as it stands, "%%" as
// "%". Null for a format with a conversion (or a lone "%").
std::optional<QString> printf_literal(const QString &fmt);

class FormatStrFormatter : public Formatter {
public:
    explicit FormatStrFormatter(QString fmt) : fmt_(std::move(fmt)) {}
    QString class_name() const override { return QStringLiteral("FormatStrFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<FormatStrFormatter>(*this); }
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    const QString &fmt() const { return fmt_; }

private:
    QString fmt_;
};

// str.format-style text with the fields {x} (the value) and {pos} (the position):
// "{x:.2f}", "{x:,.0f} nA", "{x:+.1e}", "{pos}".
class StrMethodFormatter : public Formatter {
public:
    explicit StrMethodFormatter(QString fmt) : fmt_(std::move(fmt)) {}
    QString class_name() const override { return QStringLiteral("StrMethodFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<StrMethodFormatter>(*this); }
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    const QString &fmt() const { return fmt_; }

private:
    QString fmt_;
};

// The default formatter of linear axes: fixed-point labels with as few decimals as
// the ticks need, an offset ("+1e6") when it shortens them and a power of ten
// ("1e-5") outside the power limits. useOffset: null (rc "axes.formatter.useoffset"),
// a bool, or a number for a fixed offset. Unset flags follow the rc parameters.
class ScalarFormatter : public Formatter {
public:
    explicit ScalarFormatter(const Value &useOffset = Value(), std::optional<bool> useMathText = std::nullopt,
                             std::optional<bool> useLocale = std::nullopt);
    QString class_name() const override { return QStringLiteral("ScalarFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<ScalarFormatter>(*this); }
    Record params() const override;

    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    void set_locs(const std::vector<double> &locs) override;
    QString get_offset() const override;
    QString format_data(double value) const override;
    QString format_data_short(double value) const override;

    bool get_useOffset() const;
    void set_useOffset(const Value &val);
    bool get_useMathText() const;
    void set_useMathText(std::optional<bool> val) { useMathText_ = val; }
    bool get_useLocale() const;
    void set_useLocale(std::optional<bool> val) { useLocale_ = val; }
    void set_scientific(bool b) { scientific_ = b; }
    void set_powerlimits(std::pair<int, int> lims) { powerlimits_ = lims; }

    double offset() const { return offset_; }
    int orderOfMagnitude() const { return orderOfMagnitude_; }
    // The printf format chosen for the labels ("%1.2f", or with $\mathdefault{}$).
    const QString &format() const { return format_; }

private:
    QString formatNumber(const QString &fmt, double v) const;
    void computeOffset();
    void setOrderOfMagnitude();
    void setFormat();
    std::pair<int, int> powerlimits() const;
    bool usetex() const;

    Value useOffsetArg_;                 // as given, for params()
    std::optional<bool> useOffset_;      // nullopt: rc
    double offset_ = 0.0;
    std::optional<bool> useMathText_;
    std::optional<bool> useLocale_;
    bool scientific_ = true;
    std::optional<std::pair<int, int>> powerlimits_;
    int orderOfMagnitude_ = 0;
    QString format_;
};

// Labels for log and symlog axes: decades, and (zoomed in) a subset of the values
// between them.
class LogFormatter : public Formatter {
public:
    explicit LogFormatter(double base = 10.0, bool labelOnlyBase = false,
                          std::optional<std::pair<double, double>> minor_thresholds = std::nullopt,
                          std::optional<double> linthresh = std::nullopt);
    QString class_name() const override { return QStringLiteral("LogFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<LogFormatter>(*this); }
    Record params() const override;

    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    void set_locs(const std::vector<double> &locs) override;
    QString format_data(double value) const override;
    QString format_data_short(double value) const override;

    double base() const { return base_; }
    void set_base(double base) { base_ = base; }
    bool labelOnlyBase() const { return labelOnlyBase_; }
    void set_label_minor(bool labelOnlyBase) { labelOnlyBase_ = labelOnlyBase; }

protected:
    QString label(double x, bool labelOnlyBase) const;
    virtual QString numToString(double x, double vmin, double vmax) const;
    bool skipLabel(double x, bool labelOnlyBase) const;
    static QString pprintVal(double x, double d);

    double base_;
    bool labelOnlyBase_;
    std::optional<std::pair<double, double>> minorThresholds_;
    std::optional<double> linthresh_;
    std::optional<std::vector<double>> sublabels_;
};

// The exponent as the label ("3" for 1000).
class LogFormatterExponent : public LogFormatter {
public:
    using LogFormatter::LogFormatter;
    QString class_name() const override { return QStringLiteral("LogFormatterExponent"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<LogFormatterExponent>(*this); }

protected:
    QString numToString(double x, double vmin, double vmax) const override;
};

// base^exponent in math text ("$\mathdefault{10^{3}}$").
class LogFormatterMathtext : public LogFormatter {
public:
    using LogFormatter::LogFormatter;
    QString class_name() const override { return QStringLiteral("LogFormatterMathtext"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<LogFormatterMathtext>(*this); }
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    QString format_data(double value) const override;

protected:
    QString mathLabel(double x, bool labelOnlyBase) const;
    virtual QString nonDecadeFormat(const QString &sign, const QString &base, double fx) const;
};

// Like LogFormatterMathtext, values between decades as "2\times10^{3}".
class LogFormatterSciNotation : public LogFormatterMathtext {
public:
    using LogFormatterMathtext::LogFormatterMathtext;
    QString class_name() const override { return QStringLiteral("LogFormatterSciNotation"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<LogFormatterSciNotation>(*this); }

protected:
    QString nonDecadeFormat(const QString &sign, const QString &base, double fx) const override;
};

// Engineering notation with SI prefixes: "10 kHz", "4.7 µF".
class EngFormatter : public Formatter {
public:
    explicit EngFormatter(QString unit = QString(), std::optional<int> places = std::nullopt,
                          QString sep = QStringLiteral(" "), std::optional<bool> usetex = std::nullopt,
                          std::optional<bool> useMathText = std::nullopt);
    QString class_name() const override { return QStringLiteral("EngFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<EngFormatter>(*this); }
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    QString format_eng(double num) const;
    const QString &unit() const { return unit_; }
    const QString &sep() const { return sep_; }

private:
    QString unit_;
    std::optional<int> places_;
    QString sep_;
    std::optional<bool> usetex_;
    std::optional<bool> useMathText_;
};

// x / xmax as a percentage, decimals chosen from the view span when not given.
class PercentFormatter : public Formatter {
public:
    explicit PercentFormatter(double xmax = 100.0, std::optional<int> decimals = std::nullopt,
                              std::optional<QString> symbol = QStringLiteral("%"), bool is_latex = false);
    QString class_name() const override { return QStringLiteral("PercentFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<PercentFormatter>(*this); }
    Record params() const override;
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;
    QString format_pct(double x, double display_range) const;
    double xmax() const { return xmax_; }
    std::optional<int> decimals() const { return decimals_; }
    QString symbol() const;

private:
    double xmax_;
    std::optional<int> decimals_;
    std::optional<QString> symbol_;
    bool isLatex_;
};

// ---------------------------------------------------------------------------
// Registry by class name

using LocatorFactory = std::function<std::unique_ptr<Locator>(const Record &params)>;
using FormatterFactory = std::function<std::unique_ptr<Formatter>(const Record &params)>;

// The class names make_locator / make_formatter know, built-in ones first.
QStringList locator_names();
QStringList formatter_names();
// A locator or formatter of the named class from its parameters (what params()
// gives back, or the constructor keywords). KeyError for an unknown name; TypeError
// for an unknown keyword or a value of the wrong kind; ValueError for a value the
// class refuses. "FuncFormatter" cannot be made from a record (TypeError).
std::unique_ptr<Locator> make_locator(const QString &name, const Record &params = {});
std::unique_ptr<Formatter> make_formatter(const QString &name, const Record &params = {});
// Adds (or replaces) a class the figure engine defines elsewhere.
void register_locator(const QString &name, LocatorFactory factory);
void register_formatter(const QString &name, FormatterFactory factory);

// A number written by a printf pattern ("%#.3g", "%.2f") as Python's % operator writes
// it, which the readouts of the pointer follow: the C library's %#g writes 99.95 to
// two digits as "1.e+02", Python "1.0e+02". Minus signs stay ASCII.
QString python_percent(const QString &pattern, double value);
// The significant digits ("%#.Ng") that tell value from its neighbours delta away, as
// matplotlib counts them for a readout (0 for a value that is not finite); a delta of
// 0 or no number stands for the spacing of doubles at value.
int g_sig_digits(double value, double delta);

} // namespace velmora::plot
