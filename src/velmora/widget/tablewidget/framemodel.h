#pragma once
// The item models of the table window (velmora.widget.tablewidget.framemodel):
//
// - FrameModel: the current sheet of a workbook, one page of ROW_BATCH_COUNT rows at a
//   time. It keeps no copy of the sheet: every query reads the workbook's current
//   sheet afresh, cell by cell, so a sheet of any size costs the view one page.
// - ListModel: the workbook's sheet names for the sheet tab strip; an accepted rename
//   leaves as editsignal (the window makes it an undoable command), a refused one as
//   refused(message) besides the log line.
// - HeadeTBModel: the four-row header table (Name, Unit, Type, Func) above the data,
//   a snapshot of the current sheet's header table taken at every reset.
//
// None of them writes the workbook. Everything runs on the GUI thread.
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The text form of a sheet's value in a column of the type name type (the header's),
// where the column shows no number format of its own: a float of a "float32" column
// as that float32 number's shortest text ("0.1234567"; it showed the text of the
// double it widens to, "0.12345670163631439"), in exponent form where it is very
// large or very small as any float ("1e+20", "1e-05"); texts unchanged; other values
// as Python writes them.
QString valueText(const frame::Scalar &value, const QString &type);

// A value of an "int64" column as Python's int() gives it: a float cut toward zero, and a
// float beyond the 64-bit range as the text of all its digits (cast, it was undefined and
// 1e19 showed as -9223372036854775808); ints and truth values as they are. ValueError for
// an infinite or missing float, TypeError for any other value.
frame::Scalar pyInt(const frame::Scalar &value);

class FrameModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ROW_BATCH_COUNT = 500;

    // The workbook is shared with the window and not owned. An empty log gets the
    // analysis report's heading.
    explicit FrameModel(VlmTbModel *model);

    VlmTbModel *model;
    // The page shown, from 0; its writers keep it within 0 .. max(groups - 1, 0), and
    // every read clamps it into that range as well.
    int currentgroup = 0;

    const VlmArray &viewdf() const { return model->viewdf(); }
    std::optional<QString> currentdataindex() const { return model->currentdataindex; }
    QStringList datalist() const { return model->datalist(); }
    // Rows of the current sheet (0 while no sheet is current).
    qint64 sheetRows() const;
    // ceil(rows / 500); 0 for a sheet without rows.
    int groups() const;
    // The page actually shown: currentgroup clamped into range.
    int page() const;
    // [first row, end) of the current page; nothing for a sheet without rows.
    std::optional<std::pair<qint64, qint64>> fetchindex() const;
    // (page * 500 + row, col): the sheet position of a cell of the page.
    std::pair<qint64, int> realindex(int row, int col) const;
    // The sheet's value at a cell of the page.
    frame::Scalar cellValue(int row, int col) const;
    static QStringList htindex() { return {QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("dtype"), QStringLiteral("Func")}; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;

    // Whole resets: after a change of the sheet list (reset) or of the page or cells
    // (resetview); viewdatachanged is sent while the reset is open.
    void reset();
    void resetview();

signals:
    void viewdatachanged(const QString &sheetname, bool fromReset);

private:
    bool hasSheet() const;
    QString currentName() const;
};

class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(VlmTbModel *model);
    VlmTbModel *model;
    QStringList datalist() const { return model->datalist(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Emits editsignal(old, new) for a legal, free sheet name; otherwise logs the
    // reason, emits refused(reason) and returns false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reset();

signals:
    void editsignal(const QString &oldname, const QString &newname);
    void refused(const QString &message);
};

class HeadeTBModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HeadeTBModel(VlmTbModel *model);
    VlmTbModel *model;
    // The row keys; the vertical header shows them translated.
    const QStringList rowindex{QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("Type"), QStringLiteral("Func")};
    // The header table at the last reset: htdf[row][col], rows 0 name, 1 label (plot
    // role), 2 unit, 3 type name.
    std::vector<QStringList> htdf;
    QStringList columns;
    QStringList xylabel;

    // The text a view row shows for a column (row 3, Func, is always empty).
    QString cellText(int row, int col) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Refuses "," and "+" and another column's name (logged and sent as refused);
    // accepts the unchanged text; reports an edit-role change as datachanged([row,
    // col, text]) and resets.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;
    void reset();
    // Tells the views that the row labels are to be shown in another language.
    void retranslate();

signals:
    void datachanged(const QVariantList &edit);
    void refused(const QString &message);
};

// Any values frame shown as text under its own column and row labels; no paging, no
// edits (used by no window).
class Testmodel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Testmodel(const frame::DataFrame &data);
    frame::DataFrame df;   // shared with the caller
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace velmora
