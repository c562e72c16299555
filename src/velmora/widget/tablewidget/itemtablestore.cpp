/*
 * Answers a view's queries from two parallel vectors, the items and one check flag per item. The
 * items only give the table its size, since cell text is built from the index. Replacing the items
 * or setting all flags runs inside a model reset, so attached views read everything again.
 */
#include "velmora/widget/tablewidget/itemtablestore.h"

namespace velmora {

// The flags are sized from the member, because the parameter is already moved from; this relies on
// iteminfo being declared before checkList.
ItemModel::ItemModel(std::vector<std::vector<Value>> items, QObject *parent)
    : QAbstractTableModel(parent), iteminfo(std::move(items)), checkList(iteminfo.size(), true)
{
}

void ItemModel::update(std::vector<std::vector<Value>> items)
{
    beginResetModel();
    iteminfo = std::move(items);
    checkList.assign(iteminfo.size(), true);
    endResetModel();
}

int ItemModel::rowCount(const QModelIndex &) const { return int(checkList.size()); }

// The first item sets the width for all rows; the empty test keeps front() off an empty vector.
int ItemModel::columnCount(const QModelIndex &) const { return iteminfo.empty() ? 0 : int(iteminfo.front().size()); }

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    // An invalid index has row -1 and stops here, before the flags are indexed.
    if (row < 0 || size_t(row) >= checkList.size()) return {};
    switch (role) {
    case Qt::DisplayRole: return QStringLiteral("Row %1, Column %2").arg(row + 1).arg(column + 1);
    case Qt::CheckStateRole:
        if (column != 0) return {};
        return checkList[size_t(row)] ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        if (column != 0) return {};
        return bool(checkList[size_t(row)]);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

bool ItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row();
    // Qt::Checked arrives as 2 and Qt::Unchecked as 0; a partial state, 1, also checks the row.
    if (role == Qt::CheckStateRole && index.column() == 0 && row >= 0 && size_t(row) < checkList.size())
        checkList[size_t(row)] = value.toInt() != 0 || (value.typeId() == QMetaType::Bool && value.toBool());
    return true;
}

Qt::ItemFlags ItemModel::flags(const QModelIndex &index) const
{
    return index.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

QVariant ItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == 0) return QStringLiteral("Title 1");
    if (section == 1) return QStringLiteral("Title 2");
    return {};
}

void ItemModel::headerClick(bool isOn)
{
    beginResetModel();
    checkList.assign(checkList.size(), isOn);
    endResetModel();
}

} // namespace velmora
