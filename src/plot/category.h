#pragma once
// Category axes: text values placed at 0, 1, 2, ... in the order they first
// appear, with a locator at every category and a formatter that shows its text.
#include "plot/ticker.h"

#include <QStringList>

#include <memory>

namespace velmora::plot {

// The categories of one axis, shared by its locator and formatter.
struct CategoryMap {
    QStringList names;
    // Positions of values, adding new categories at the end.
    std::vector<double> update(const QStringList &values);
};

class StrCategoryLocator : public Locator {
public:
    explicit StrCategoryLocator(std::shared_ptr<CategoryMap> units) : units_(std::move(units)) {}
    QString class_name() const override { return QStringLiteral("StrCategoryLocator"); }
    std::unique_ptr<Locator> clone() const override { return std::make_unique<StrCategoryLocator>(*this); }
    std::vector<double> operator()() const override;
    std::vector<double> tick_values(double vmin, double vmax) const override;

private:
    std::shared_ptr<CategoryMap> units_;
};

class StrCategoryFormatter : public Formatter {
public:
    explicit StrCategoryFormatter(std::shared_ptr<CategoryMap> units) : units_(std::move(units)) {}
    QString class_name() const override { return QStringLiteral("StrCategoryFormatter"); }
    std::unique_ptr<Formatter> clone() const override { return std::make_unique<StrCategoryFormatter>(*this); }
    QString operator()(double x, std::optional<int> pos = std::nullopt) const override;

private:
    std::shared_ptr<CategoryMap> units_;
};

// Adds the two classes to the locator and formatter registries (idempotent).
void register_category_tickers();

} // namespace velmora::plot
