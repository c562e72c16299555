/*
 * Backs an editable table with a parameter set it does not own. A row number becomes a name
 * through parmkey, and the name becomes a parameter through viewparm, so both must keep the same
 * members. Reads pass through data() and field(); edits pass through setData(), which uses
 * parseNumber() for text and writes straight into the set, with no comparison of value, min and
 * max.
 */
#include "velmora/apps/curveFitting/lmfparamsmodel.h"

#include "core/logging.h"
#include "core/pyformat.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace velmora {

namespace {

QStringList keysOf(const curvefit::Parameters &p) { return p.names(); }

// Any column other than 1 and 2 yields max, so the caller has to deal with the name column 0
// first.
double field(const curvefit::Parameter &p, int column)
{
    switch (column) {
    case 1: return p.value;
    case 2: return p.min;
    default: return p.max;
    }
}

// Python's "{:.4f}".
QString fixed4(double v) { return formatPyFixed(v, 4); }

} // namespace

LMFPModel::LMFPModel(curvefit::Parameters &parmdata)
    : viewparm(parmdata), parmkey(keysOf(parmdata)),
      header{QStringLiteral("parm name"), QStringLiteral("start Point"), QStringLiteral("Lower"), QStringLiteral("Upper")}
{
}

int LMFPModel::rowCount(const QModelIndex &) const { return viewparm.size(); }
int LMFPModel::columnCount(const QModelIndex &) const { return 4; }

QVariant LMFPModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal) return header.value(section);
        if (orientation == Qt::Vertical) return section;
        return {};
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

QVariant LMFPModel::data(const QModelIndex &index, int role) const
{
    // EditRole also answers text, so Qt's default delegate opens a line edit, not a spin box, and
    // the typed string comes back through setData().
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
        const curvefit::Parameter &p = viewparm[parmkey[index.row()]];
        if (index.column() == 0) return p.name;
        const double v = field(p, index.column());
        return role == Qt::ToolTipRole ? formatPyFloat(v) : fixed4(v);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignVCenter | Qt::AlignHCenter);
    return {};
}

Qt::ItemFlags LMFPModel::flags(const QModelIndex &index) const
{
    if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<double> LMFPModel::parseNumber(const QString &text)
{
    // Group 1 is the sign, group 2 the number, group 3 a word. Every part of group 2 is optional,
    // so "", "." and "e5" match too and are refused by the mantissa test below.
    static const QRegularExpression number(QStringLiteral(
        "^\\s*([+-]?)(?:((?:\\d(?:_?\\d)*)?(?:\\.(?:\\d(?:_?\\d)*)?)?(?:[eE][+-]?\\d(?:_?\\d)*)?)|(inf|infinity|nan))\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const bool negative = m.captured(1) == u"-";
    const QString word = m.captured(3).toLower();
    if (!word.isEmpty()) {
        const double v = word == u"nan" ? std::nan("") : INFINITY;
        return negative ? -v : v;
    }
    QString digits = m.captured(2);
    // at least one digit before or after the point
    const QString mantissa = digits.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    if (!mantissa.contains(QRegularExpression(QStringLiteral("\\d")))) return std::nullopt;
    // The pattern has already checked where underscores stand; QLocale would refuse them.
    // "1_000.5e3" becomes "1000.5e3", hence 1000500.
    digits.remove(QLatin1Char('_'));
    bool ok = false;
    const double v = QLocale::c().toDouble(digits, &ok);
    // A number of the form above beyond the range of a double is Python's float of it:
    // an infinity, or zero below the smallest one (Qt answers those, and says they
    // failed: "1e999" and "1e-400" were refused).
    if (!ok && !std::isinf(v) && v != 0) return std::nullopt;
    return negative ? -v : v;
}

bool LMFPModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole) return false;
    // The reset opens before parsing, so each later exit must close it. After refused text it
    // makes the view read the old value again.
    beginResetModel();
    std::optional<double> v;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        v = value.toDouble();
    else
        v = parseNumber(value.toString());
    if (!v) {
        logging::printLine(QStringLiteral("could not convert string to float: %1").arg(pyQuote(value.toString())));
        endResetModel();
        return false;
    }
    curvefit::Parameter &p = viewparm[parmkey[index.row()]];
    switch (index.column()) {
    case 1: p.value = *v; break;
    case 2: p.min = *v; break;
    case 3: p.max = *v; break;
    default: break;
    }
    endResetModel();
    return true;
}

} // namespace velmora
