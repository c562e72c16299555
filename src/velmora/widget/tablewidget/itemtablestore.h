#pragma once
// A small checkable table model (velmora.widget.tablewidget.itemtablestore): ItemModel,
// one row per item with a check box in column 0; the select-all header CheckBoxHeader
// (widget/itemtable) checks or clears every row through headerClick. Each cell shows
// its own position ("Row 1, Column 2"). Used by no window; kept with the table models.
#include "core/record.h"

#include <QAbstractTableModel>

#include <vector>

namespace velmora {

class ItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ItemModel(std::vector<std::vector<Value>> iteminfo, QObject *parent = nullptr);
    std::vector<std::vector<Value>> iteminfo;
    std::vector<bool> checkList;

    // New items, every row checked again.
    void update(std::vector<std::vector<Value>> items);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Check states of column 0; always true, emits nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every row checked (true) or cleared.
    void headerClick(bool isOn);
};

} // namespace velmora
