/*
 * Turns a tick value into label text: the value times a factor, between a prefix and a suffix.
 * makeFuncFormatter checks the name and ties a formatter to a settings object, either the caller's
 * or the one shared by the process, and the formatter's callback reads that object at each call.
 * The overload for a general value keeps integer products whole and hands the rest to the float
 * overload.
 */
#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"

#include "core/errors.h"
#include "core/pyformat.h"

namespace velmora::vlmfig {

namespace {

const QString kScaleFactor = QStringLiteral("Scale Factor");

// str() of a value as Python prints it: texts unchanged, numbers in their repr.
QString strOf(const Value &v)
{
    return v.isText() ? v.toString() : v.repr();
}

// The shared settings object behind funcparm(), never freed.
std::shared_ptr<FuncFormater> &sharedSettings()
{
    static std::shared_ptr<FuncFormater> settings = std::make_shared<FuncFormater>();
    return settings;
}

} // namespace

FuncFormater &funcparm()
{
    return *sharedSettings();
}

QString scalling(const FuncFormater &settings, double x, std::optional<int>)
{
    const Value &f = settings.scalfactor;
    double factor;
    if (f.isBool())
        factor = f.toBool() ? 1.0 : 0.0;
    else if (f.isNumber())
        factor = f.toDouble();
    else
        throw TypeError(QStringLiteral("can't multiply sequence by non-int of type 'float'"));
    // The tick value is a float, so the product is one whatever the factor's kind.
    return strOf(settings.prefix) + formatPyFloat(x * factor) + strOf(settings.suffix);
}

QString scalling(const FuncFormater &settings, const Value &x, std::optional<int> pos)
{
    const Value &f = settings.scalfactor;
    const bool intFactor = f.isBool() || f.isInt();
    if ((x.isInt() || x.isBool()) && intFactor) {
        const qint64 a = x.isBool() ? qint64(x.toBool()) : x.toInt();
        const qint64 b = f.isBool() ? qint64(f.toBool()) : f.toInt();
        qint64 product;
        // 3 times 4 gives "12". A product beyond 64 bits is not wrapped: it falls through to the
        // float overload below, which prints it as a float.
        if (!__builtin_mul_overflow(a, b, &product))
            return strOf(settings.prefix) + QString::number(product) + strOf(settings.suffix);
    }
    if (x.isBool()) return scalling(settings, x.toBool() ? 1.0 : 0.0, pos);
    if (!x.isNumber()) throw TypeError(QStringLiteral("the tick value %1 is no number").arg(x.repr()));
    return scalling(settings, x.toDouble(), pos);
}

// The base class is initialised before settings_, so the lambda must copy the pointer; moving it
// there would leave settings_ null, and clone() and settings() would hand out that null.
ScaleFactorFormatter::ScaleFactorFormatter(std::shared_ptr<FuncFormater> settings)
    : plot::FuncFormatter([s = settings](double x, std::optional<int> pos) { return scalling(*s, x, pos); }),
      settings_(std::move(settings))
{
}

std::unique_ptr<plot::Formatter> ScaleFactorFormatter::clone() const
{
    return std::make_unique<ScaleFactorFormatter>(settings_);
}

QStringList vlmfuncformater()
{
    return {kScaleFactor};
}

std::unique_ptr<plot::Formatter> makeFuncFormatter(const QString &name, std::shared_ptr<FuncFormater> settings)
{
    if (name != kScaleFactor) throw KeyError(pyQuote(name));
    return std::make_unique<ScaleFactorFormatter>(settings ? std::move(settings) : sharedSettings());
}

} // namespace velmora::vlmfig
