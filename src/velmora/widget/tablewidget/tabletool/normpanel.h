#pragma once
// The normalisation dialog of the table window (velmora.widget.tablewidget.tabletool.Normpanel):
// DataNorm asks for the method ("Z-Score", "Min-Max", "Sigmoid") and, for the first
// two, the scope: statistics over all selected values together ("all") or per column
// ("col"). standnorm computes the rescaled values.
#include "frame/dataframe.h"
#include "frame/ndarray.h"

#include "ui_normalizationconfig.h"

#include <QDialog>
#include <QIcon>

#include <optional>
#include <utility>

namespace velmora {

class DataNorm : public QDialog, public Ui_Dialog {
    Q_OBJECT
public:
    explicit DataNorm(QWidget *parent = nullptr, const QIcon &ico = QIcon());
    // The scope buttons only for the methods that take statistics.
    void updatestate();
    // Runs the dialog; [method, scope], or nothing when it was cancelled.
    std::optional<std::pair<QString, QString>> getValue();
};

// The columns of `values` rescaled (rows x columns, float64). "Z-Score" over "all" uses
// the mean and the standard deviation (divided by n) of all values, a missing value
// anywhere making every result missing; over "col" each column's own, missing values
// skipped, divided by n - 1. "Min-Max" likewise with the extremes. "Sigmoid":
// 1 / (1 + e^-x). Missing values stay missing; a zero spread gives NaN. TypeError for a
// column that holds no numbers, ValueError for another method or scope.
frame::NDArray standnorm(const frame::DataFrame &values, const QString &method, const QString &scope);

} // namespace velmora
