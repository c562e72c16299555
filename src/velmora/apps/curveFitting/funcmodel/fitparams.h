#pragma once
// The parameters of a curve fit, as lmfit's Parameter and Parameters behave:
//
// - A Parameter has a name, a value kept inside its bounds (setting a value outside
//   them stores the nearer bound; a NaN stays NaN), whether the fit varies it, and,
//   for a derived parameter, a constraint: the text shown in reports and the function
//   that computes it from the other parameters (a derived parameter is never varied).
// - After a fit a parameter carries its start value (init_value), its standard error
//   and its correlations with the other varied parameters, where the fit could
//   estimate them.
// - Parameters keeps its parameters in the order they were added; names are unique.
//   `+` joins two sets and update() merges another set into this one: the other's
//   parameters replace those of the same name where they stand and new ones are
//   appended. A copy is a plain value copy.
//
// Errors: KeyError for a name that is not there, ValueError for a name added twice or
// bounds that meet or cross (min >= max; lmfit swaps crossed bounds, this set refuses
// them). checkBounds() is the same test for bounds set on a parameter's fields.
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace velmora::curvefit {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest magnitude the model functions divide by (lmfit's `tiny`).
inline constexpr double tiny = 1.0e-15;

class Parameters;

// ValueError naming the parameter unless lo is below hi (and not within 1e-13 of it).
void checkBounds(const QString &name, double lo, double hi);

struct Parameter {
    QString name;
    double value = -kInf;   // lmfit's value of a parameter made without one
    bool vary = true;
    double min = -kInf;
    double max = kInf;
    // A derived parameter: the constraint's text and its evaluation.
    QString expr;
    std::function<double(const Parameters &)> exprFn;

    std::optional<double> init_value;
    std::optional<double> stderror;
    std::optional<std::map<QString, double>> correl;

    bool isDerived() const { return bool(exprFn); }
    // Stores v clipped into [min, max] (NaN stays).
    void setValue(double v);
    // Bounds; the value is clipped into them. ValueError unless min is below max.
    void setBounds(double lo, double hi);
};

class Parameters {
public:
    // Appends a parameter (its value clipped into its bounds). ValueError when the
    // name is taken or the bounds meet.
    Parameter &add(Parameter p);
    Parameter &add(const QString &name, double value, bool vary = true, double min = -kInf, double max = kInf);
    // A derived parameter: value = fn(other parameters), not varied.
    Parameter &addDerived(const QString &name, const QString &expr, std::function<double(const Parameters &)> fn);

    bool contains(const QString &name) const;
    int indexOf(const QString &name) const;   // -1 when absent
    Parameter &operator[](const QString &name);
    const Parameter &operator[](const QString &name) const;
    double value(const QString &name) const { return (*this)[name].value; }
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    QStringList names() const;
    std::vector<Parameter> &items() { return items_; }
    const std::vector<Parameter> &items() const { return items_; }

    // Recomputes every derived parameter from the others, in order.
    void update_constraints();
    // Both sets, this one first (see update for a name in both).
    Parameters operator+(const Parameters &other) const;
    // Merges other into this set: same names replaced in place, new ones appended.
    void update(const Parameters &other);

private:
    std::vector<Parameter> items_;
};

} // namespace velmora::curvefit
