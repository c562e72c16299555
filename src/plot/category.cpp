/*
 * Turns text values into positions 0, 1, 2, ... and positions back into text. update() appends
 * unseen names to the CategoryMap; a locator and a formatter holding the same map see them at
 * their next call, because they keep only the shared pointer and copy nothing out of it.
 */
#include "plot/category.h"

#include <cmath>
#include <mutex>

namespace velmora::plot {

std::vector<double> CategoryMap::update(const QStringList &values)
{
    std::vector<double> out;
    out.reserve(size_t(values.size()));
    for (const QString &v : values) {
        // A value seen before keeps its first position, so "b", "a", "b" on an empty map gives 0,
        // 1, 0.
        int i = int(names.indexOf(v));
        if (i < 0) {
            names << v;
            i = int(names.size()) - 1;
        }
        out.push_back(double(i));
    }
    return out;
}

std::vector<double> StrCategoryLocator::operator()() const
{
    std::vector<double> out;
    for (int i = 0; i < (units_ ? units_->names.size() : 0); ++i)
        out.push_back(double(i));
    return out;
}

std::vector<double> StrCategoryLocator::tick_values(double, double) const
{
    return (*this)();
}

QString StrCategoryFormatter::operator()(double x, std::optional<int>) const
{
    if (!units_)
        return {};
    const double r = std::round(x);
    // Only whole positions have text: 2.0 gives names[2], 0.5 an empty label.
    if (std::fabs(r - x) > 1e-9 || r < 0 || r >= units_->names.size())
        return {};
    return units_->names[int(r)];
}

void register_category_tickers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        register_locator(QStringLiteral("StrCategoryLocator"), [](const Record &) {
            return std::make_unique<StrCategoryLocator>(std::make_shared<CategoryMap>());
        });
        register_formatter(QStringLiteral("StrCategoryFormatter"), [](const Record &) {
            return std::make_unique<StrCategoryFormatter>(std::make_shared<CategoryMap>());
        });
    });
}

} // namespace velmora::plot
