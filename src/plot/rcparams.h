#pragma once
// rc parameters: the default settings of a figure and everything drawn in it.
//
// Every Figure holds its own RcParams (a copy), so styles and rc files change one
// figure without touching any other. A figure made without parameters of its own
// starts from a copy of the process-wide parameters (global(), matplotlib's
// rcParams), which are the defaults until a style is applied to them with
// use_global_style. Keys and values follow matplotlib's rcParams ("lines.linewidth",
// "axes.prop_cycle", ...); a named style sheet is applied over the current values with
// use_style.
#include "core/record.h"

#include <QStringList>

namespace velmora::plot {

class RcParams {
public:
    // matplotlib's defaults for every key this engine knows.
    RcParams();
    static const RcParams &defaults();
    // A copy of the process-wide parameters (taken under a lock: any thread may read
    // them while the GUI thread changes them).
    static RcParams global();
    // Applies a named style sheet to the process-wide parameters as use_style does
    // ("default" restores the defaults); an unknown name changes nothing (ValueError).
    // Figures made afterwards start from the result; figures made before keep theirs.
    static void use_global_style(const QString &name);

    bool contains(const QString &key) const { return values_.contains(key); }
    // KeyError for an unknown key.
    const Value &get(const QString &key) const;
    Value operator[](const QString &key) const { return get(key); }
    double number(const QString &key) const;
    QString text(const QString &key) const;
    bool flag(const QString &key) const;
    QStringList texts(const QString &key) const;
    // A font size entry in points: numbers as they are, "small", "large"... relative
    // to "font.size".
    double font_size(const QString &key) const;
    // The colour cycle of "axes.prop_cycle".
    QStringList color_cycle() const;

    // KeyError for an unknown key (as matplotlib refuses unknown rc keys).
    void set(const QString &key, const Value &v);
    void update(const Record &r);
    // Applies a named style sheet over the current values; "default" restores the
    // defaults first. ValueError for an unknown name.
    void use_style(const QString &name);   // also the older names (mpl20, mpl15, seaborn-*)
    // A style as a setting holds it, as style.use takes it: one name, or a list of
    // names applied in turn. ValueError for an unknown name or a value of another kind.
    void use_style_value(const Value &style);
    // Reads a matplotlibrc-format file ("key : value" lines, # comments) over the
    // current values. IOError when the file cannot be read; unknown keys and bad
    // lines are skipped. Returns the number of keys set.
    int read_rc_file(const QString &path);
    // The names use_style accepts besides "default", in matplotlib's order.
    static QStringList available_styles();

    const Record &record() const { return values_; }

    // Size names and their scale factors ("medium" = 1).
    static double font_scale(const QString &name, bool *ok = nullptr);

private:
    Record values_;
};

} // namespace velmora::plot
