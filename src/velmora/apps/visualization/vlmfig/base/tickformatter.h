#pragma once
// The "Scale Factor" tick formatter (velmora.apps.visualization.vlmfig.base.tickformatter):
// each tick label is prefix + str(value * scalfactor) + suffix, the product written as
// Python's str writes it (2.0, 0.30000000000000004, 1e-05), nothing rounded.
//
// The settings live in a FuncFormater object that the formatter reads at every label,
// so changing a factor changes the labels at the next draw without attaching the
// formatter again. Each axis that shows the formatter has its own settings object:
// editing one axis' factor never changes the labels of another axis or figure.
// funcparm() is the settings object of formatters made without one of their own
// (the table entry); the axis writer always gives an axis its own.
//
// GUI thread only; nothing is locked.
#include "core/record.h"
#include "plot/ticker.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora::vlmfig {

class FuncFormater {
public:
    Value scalfactor = 1;   // int 1 until a factor is stored; any number a record carries
    Value prefix = QString();
    Value suffix = QString();
};

// The settings of formatters made from the table without settings of their own.
FuncFormater &funcparm();

// The label text of tick value x (the position is not used). TypeError when the
// factor is no number (a bool counts as 0 or 1, as Python multiplies it).
QString scalling(const FuncFormater &settings, double x, std::optional<int> pos = std::nullopt);
// The same for a tick value of any kind: an integer value times an integer factor is
// an integer ("2"), as Python multiplies them; every other product is a float.
QString scalling(const FuncFormater &settings, const Value &x, std::optional<int> pos = std::nullopt);

// The formatter object of the "Scale Factor" entry: a FuncFormatter (its class name)
// that keeps its settings object; copies (clone) share it.
class ScaleFactorFormatter : public plot::FuncFormatter {
public:
    explicit ScaleFactorFormatter(std::shared_ptr<FuncFormater> settings);
    std::unique_ptr<plot::Formatter> clone() const override;
    const std::shared_ptr<FuncFormater> &settings() const { return settings_; }

private:
    std::shared_ptr<FuncFormater> settings_;
};

// The names of the function formatters, in table order: exactly "Scale Factor".
QStringList vlmfuncformater();
// A new formatter of the named entry with the given settings (the shared funcparm()
// settings when none are given). KeyError for a name the table lacks.
std::unique_ptr<plot::Formatter> makeFuncFormatter(const QString &name,
                                                   std::shared_ptr<FuncFormater> settings = nullptr);

} // namespace velmora::vlmfig
