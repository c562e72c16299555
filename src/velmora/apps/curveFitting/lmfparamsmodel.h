#pragma once
// LMFPModel (module lmfparamsmodel): the table of a fit's parameters, one row per
// parameter, with its name and the start value, lower and upper bound the user can
// type. Edits go straight into the parameter set it was given (held by reference;
// its membership must not change while the model is attached). Numbers show with four
// decimals and in full in the tool tip; typed text is read as Python reads a float,
// in the C locale whatever the interface language. GUI thread only.
#include "velmora/apps/curveFitting/funcmodel/fitparams.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

namespace velmora {

class LMFPModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LMFPModel(curvefit::Parameters &parmdata);

    curvefit::Parameters &viewparm;
    const QStringList parmkey;
    const QStringList header;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stores a typed number; false (the parameter unchanged, a line on standard output)
    // for text that is no number, false alone for another role than EditRole.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Python's float() of a text: digits with an optional point and exponent, single
    // underscores between digits, inf / infinity / nan in any case, blanks around.
    static std::optional<double> parseNumber(const QString &text);

};

} // namespace velmora
