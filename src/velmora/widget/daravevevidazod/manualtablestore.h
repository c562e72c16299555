#pragma once
// The two Qt item models of the nanopore toolbox (velmora.widget.daravevevidazod.
// manualtablestore): the current signal's result table and the signal list. Both read
// what they show anew at every call and own nothing; they change only through a whole
// reset, which the caller makes after every change of the signals or tables.
//
// GUI thread only. A model that a worker rewrites is not shown meanwhile: the caller
// resets the view models once the worker has handed its result back.
#include "frame/dataframe.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <optional>

namespace velmora::nanoporestore {

class SignalModel;

// The tint of marked result rows and of analysed signals: "#ffe4b5ff" as Qt reads it
// (alpha first: opaque, red E4, green B5, blue FF).
QColor highlightColor();
// The text on that tint, black whatever the theme: the dark themes' light text on the
// light tint could not be read.
QColor highlightTextColor();

class ManualTableStore : public QAbstractTableModel {
    Q_OBJECT
public:
    ManualTableStore();

    const frame::DataFrame &viewdata() const { return viewdata_; }
    // Shows data (the frame itself, shared), or an empty frame for nothing; always a reset.
    void updatedata(const std::optional<frame::DataFrame> &data);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    frame::DataFrame viewdata_;
};

class ManualListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ManualListModel(const SignalModel *signalmodel);

    const SignalModel *signalmodel;

    void resetmodel();
    void update(const QStringList &datalist);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

} // namespace velmora::nanoporestore
