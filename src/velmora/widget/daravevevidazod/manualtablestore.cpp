/*
 * Feeds two Qt views: a result table held as a data frame, and a list of signals read live from a
 * SignalModel. Views ask for counts first and then for each cell by role, and both models answer
 * an unsupported role or a bad index with an empty QVariant. Marked table rows and list entries
 * whose signal is set share the same tint and text colour. Changes reach the views only as whole
 * resets, so selections and persistent indexes do not survive them.
 */
#include "velmora/widget/daravevevidazod/manualtablestore.h"

#include "core/pyformat.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include <QGuiApplication>

#include <cmath>

namespace velmora::nanoporestore {

QColor highlightColor() { return QColor(QStringLiteral("#ffe4b5ff")); }
QColor highlightTextColor() { return QColor(Qt::black); }

namespace {

// Built once, on the first call, from the application font of that moment; a later font change
// does not reach it.
const QFont &sigFont()
{
    static const QFont font = [] {
        QFont f = QGuiApplication::font();
        f.setBold(true);
        return f;
    }();
    return font;
}

} // namespace

// ---- ManualTableStore -------------------------------------------------------------------

ManualTableStore::ManualTableStore() : QAbstractTableModel(nullptr) {}

// The frame is swapped between the begin and end of the reset, so that views drop their old
// indexes before they read the new size.
void ManualTableStore::updatedata(const std::optional<frame::DataFrame> &data)
{
    beginResetModel();
    viewdata_ = data ? *data : frame::DataFrame();
    endResetModel();
}

int ManualTableStore::rowCount(const QModelIndex &) const { return int(viewdata_.rows()); }

int ManualTableStore::columnCount(const QModelIndex &) const { return int(viewdata_.cols()); }

QVariant ManualTableStore::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section < 0)
        return {};
    // Column labels head the columns and the frame's index heads the rows.
    const frame::Index &labels = orientation == Qt::Horizontal ? viewdata_.columns() : viewdata_.index();
    if (section >= labels.size())
        return {};
    return labels.at(section).str();
}

QVariant ManualTableStore::data(const QModelIndex &index, int role) const
{
    // A view may still hold an index from a larger frame, so the bounds are checked before the
    // frame is read.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const frame::Scalar v = viewdata_.iat(index.row(), index.column());
        if (v.isBool())
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // Tested before the float case, so a missing value shows as an empty cell and not as a
        // formatted number.
        if (v.isMissing())
            return QString();
        // The cell is rounded to 4 decimals and the tooltip is not held to them: 0.123456 shows as
        // 0.1235 in the cell.
        if (v.isFloat())
            return role == Qt::DisplayRole ? formatPyFixed(v.toDouble(), 4) : formatPyFloat(v.toDouble());
        return v.str();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The mark is read from the "marker" column by its name (the last column of every
        // table that has one, a mark adding it at the end): a table without it carries no
        // marks, as the statistics, the exports and the query take it. Read from the last
        // column, a multistepKmeans row whose "timediff" was exactly 1 ms stood tinted as
        // marked.
        const std::int64_t j = viewdata_.columnPosition(frame::Scalar("marker"));
        if (j < 0)
            return {};
        const frame::Scalar mark = viewdata_.iat(index.row(), j);
        if ((mark.isNumber() || mark.isBool()) && mark.toDouble() == 1)
            return role == Qt::BackgroundRole ? highlightColor() : highlightTextColor();
        return {};
    }
    default: return {};
    }
}

Qt::ItemFlags ManualTableStore::flags(const QModelIndex &) const { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

// ---- ManualListModel --------------------------------------------------------------------

ManualListModel::ManualListModel(const SignalModel *model) : QAbstractListModel(nullptr), signalmodel(model) {}

// No data is swapped here, because rows are read from the signal model at each call; the reset
// only makes the views ask again.
void ManualListModel::resetmodel()
{
    beginResetModel();
    endResetModel();
}

// The list passed in is ignored; the names come from the signal model.
void ManualListModel::update(const QStringList &) { resetmodel(); }

int ManualListModel::rowCount(const QModelIndex &) const { return signalmodel ? int(signalmodel->size()) : 0; }

QVariant ManualListModel::data(const QModelIndex &index, int role) const
{
    if (!signalmodel || !index.isValid())
        return {};
    // The signal model can shrink before the next reset, so a row that was valid earlier is
    // checked again.
    if (index.row() < 0 || index.row() >= signalmodel->size())
        return {};
    const QString &name = signalmodel->keyAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return name;
    case Qt::BackgroundRole:
        // An invalid QVariant leaves the view's default look, so only entries whose signal is set
        // are tinted.
        return signalmodel->at(name).signal() ? QVariant(highlightColor()) : QVariant();
    case Qt::ForegroundRole:
        return signalmodel->at(name).signal() ? QVariant(highlightTextColor()) : QVariant();
    case Qt::FontRole: return signalmodel->at(name).signal() ? QVariant(sigFont()) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags ManualListModel::flags(const QModelIndex &) const { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

} // namespace velmora::nanoporestore
