#include "velmora/apps/curveFitting/funcmodel/fitparams.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::curvefit {

void Parameter::setValue(double v)
{
    if (v > max)
        v = max;
    else if (v < min)
        v = min;
    value = v;
}

void checkBounds(const QString &name, double lo, double hi)
{
    // Crossed bounds are refused rather than swapped: they are a slip (a lower bound
    // typed into the upper one's place), and a fit between swapped bounds is not what
    // was asked for. Bounds that meet (to lmfit's 1e-13) leave nothing to vary.
    if (!(lo < hi) || (std::isfinite(lo) && std::isfinite(hi) && std::abs(hi - lo) <= 1e-13 + 1e-13 * std::abs(hi)))
        throw ValueError(QCoreApplication::translate("CurveFitModel", "The lower bound of %1 must be below its upper bound.")
                             .arg(name));
}

void Parameter::setBounds(double lo, double hi)
{
    checkBounds(name, lo, hi);
    min = lo;
    max = hi;
    setValue(value);
}

Parameter &Parameters::add(Parameter p)
{
    if (contains(p.name)) throw ValueError(QStringLiteral("parameter '%1' is already in the set").arg(p.name));
    p.setBounds(p.min, p.max);
    if (!p.init_value) p.init_value = p.value;
    items_.push_back(std::move(p));
    return items_.back();
}

Parameter &Parameters::add(const QString &name, double value, bool vary, double min, double max)
{
    Parameter p;
    p.name = name;
    p.value = value;
    p.vary = vary;
    p.min = min;
    p.max = max;
    return add(std::move(p));
}

Parameter &Parameters::addDerived(const QString &name, const QString &expr,
                                  std::function<double(const Parameters &)> fn)
{
    Parameter p;
    p.name = name;
    p.vary = false;
    p.expr = expr;
    p.exprFn = std::move(fn);
    Parameter &added = add(std::move(p));
    added.value = added.exprFn(*this);
    added.init_value = added.value;
    return added;
}

bool Parameters::contains(const QString &name) const { return indexOf(name) >= 0; }

int Parameters::indexOf(const QString &name) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name) return int(i);
    return -1;
}

Parameter &Parameters::operator[](const QString &name)
{
    const int i = indexOf(name);
    if (i < 0) throw KeyError(QStringLiteral("'%1'").arg(name));
    return items_[size_t(i)];
}

const Parameter &Parameters::operator[](const QString &name) const
{
    return const_cast<Parameters &>(*this)[name];
}

QStringList Parameters::names() const
{
    QStringList out;
    out.reserve(qsizetype(items_.size()));
    for (const Parameter &p : items_) out << p.name;
    return out;
}

void Parameters::update_constraints()
{
    // A derived value is held within its own bounds, as any value is: bounds set on a
    // tied parameter (Voigt's gamma) bound the model, those on a quantity (fwhm) what is
    // reported. Its standard error stays that of the expression itself.
    for (Parameter &p : items_)
        if (p.exprFn) p.setValue(p.exprFn(*this));
}

Parameters Parameters::operator+(const Parameters &other) const
{
    Parameters sum = *this;
    sum.update(other);
    return sum;
}

void Parameters::update(const Parameters &other)
{
    for (const Parameter &p : other.items_) {
        const int i = indexOf(p.name);
        if (i >= 0)
            items_[size_t(i)] = p;
        else
            items_.push_back(p);
    }
}

} // namespace velmora::curvefit
