#include "frame/dtype.h"

#include "core/errors.h"

namespace velmora::frame {

const char *dtypeCName(DType t)
{
    switch (t) {
    case DType::Float64: return "float64";
    case DType::Float32: return "float32";
    case DType::Int64: return "int64";
    case DType::Bool: return "bool";
    case DType::Object: return "object";
    case DType::Datetime: return "datetime64[ns]";
    case DType::Category: return "category";
    }
    return "object";
}

QString dtypeName(DType t) { return QLatin1String(dtypeCName(t)); }

DType dtypeFromName(const QString &name)
{
    static const struct { const char *name; DType type; } table[] = {
        {"float64", DType::Float64}, {"float", DType::Float64}, {"f8", DType::Float64},
        {"double", DType::Float64}, {"float_", DType::Float64}, {"<f8", DType::Float64},
        {"float32", DType::Float32}, {"f4", DType::Float32}, {"single", DType::Float32}, {"<f4", DType::Float32},
        {"int64", DType::Int64}, {"int", DType::Int64}, {"i8", DType::Int64}, {"<i8", DType::Int64},
        {"int_", DType::Int64}, {"long", DType::Int64},
        {"bool", DType::Bool}, {"bool_", DType::Bool}, {"?", DType::Bool},
        {"object", DType::Object}, {"O", DType::Object}, {"object_", DType::Object},
        {"datetime64[ns]", DType::Datetime}, {"datetime64", DType::Datetime}, {"M8[ns]", DType::Datetime},
        {"<M8[ns]", DType::Datetime}, {"M8", DType::Datetime},
        {"category", DType::Category},
    };
    for (const auto &e : table)
        if (name == QLatin1String(e.name))
            return e.type;
    throw TypeError(QStringLiteral("data type '%1' not understood").arg(name));
}

bool isNumeric(DType t) { return t == DType::Float64 || t == DType::Float32 || t == DType::Int64; }
bool isFloating(DType t) { return t == DType::Float64 || t == DType::Float32; }

DType commonDtype(const std::vector<DType> &types)
{
    if (types.empty()) return DType::Object;
    bool allSame = true;
    for (DType t : types) allSame = allSame && t == types.front();
    if (allSame) return types.front() == DType::Category ? DType::Object : types.front();
    for (DType t : types)
        if (!isNumeric(t)) return DType::Object;
    return DType::Float64;
}

} // namespace velmora::frame
