#pragma once
// The statistics dialog (velmora.widget.tablewidget.tabletool.formulacompute):
// SimpleEval reduces a block of sheet values to one statistic along an axis.
//
// - The catalogue (formuladict) lists the statistics in the order the dialog offers
//   them, each with the parameters whose rows the dialog builds: "axis" (0, 1 or
//   None) everywhere, "q" (a percentile from 0 to 100) before it for the percentile.
// - The statistics give what NumPy gives on the sheet's values frame: mean, std and
//   var (divisor n) leave missing cells out and label their values by column (axis 0)
//   or row (axis 1), as the frame's own reductions do; ptp, median and percentile
//   (linear interpolation) work on the bare numbers, where a missing cell makes the
//   column's or row's result NaN, and carry no labels.
// - Only numeric and boolean columns can be reduced; another column is a TypeError
//   naming it, before anything is computed.
#include "frame/dataframe.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QValidator;
class QVBoxLayout;

namespace velmora {

// Whether an object column holds only numbers (truth values count as 1 and 0) and
// missing cells, as a float column with a gap does once whole numbers were pasted into
// it: NumPy's and pandas' arithmetic takes such a column as numbers.
bool holdsNumbers(const frame::Column &c);

// The axis of a reduction: 0 down the columns, 1 along the rows, none over all cells.
using StatAxis = std::optional<int>;

// What a statistic gives: its values (one per column, one per row, or a single one),
// their labels (column or row labels; empty when the values carry none) and its name.
struct StatValues {
    std::vector<double> values;
    std::vector<frame::Scalar> labels;
    QString name;
};

// One parameter of a statistic: its row kind ("combox" or "lineedit") and the kind's
// data (the choices of a combo box; the validator of a line edit).
struct StatParm {
    QString name;
    QString parmcalss;
    std::vector<QVariant> choices;
    const QValidator *validator = nullptr;
};

struct StatEntry {
    // The key of the statistic; the list shows it translated in the context "SimpleEval".
    QString displayname;
    QString callback;
    std::vector<StatParm> parm;
};

// The parameter values the rows hold, by name, in row order.
using StatParms = std::vector<std::pair<QString, QVariant>>;

class SimpleEval : public QDialog {
    Q_OBJECT
public:
    // The catalogue, in the dialog's order.
    static const std::vector<StatEntry> &formuladict();

    // ---- the statistics (each of the whole block along the axis) ----
    static StatValues ptp(const frame::DataFrame &data, StatAxis axis);
    // q: the percentile as typed (0 to 100, not rescaled); ValueError for a text that
    // is no number or a q outside 0..100. The name keeps the typed text.
    static StatValues percentile(const frame::DataFrame &data, const QString &q, StatAxis axis);
    static StatValues median(const frame::DataFrame &data, StatAxis axis);
    static StatValues mean(const frame::DataFrame &data, StatAxis axis);
    static StatValues std(const frame::DataFrame &data, StatAxis axis);
    static StatValues var(const frame::DataFrame &data, StatAxis axis);
    // The statistic a catalogue entry names, with the rows' parameter values.
    static StatValues compute(const QString &callback, const frame::DataFrame &data, const StatParms &parms);

    SimpleEval(frame::DataFrame data, QWidget *parent = nullptr);

    // Rebuilds the parameter rows for the statistic chosen in `formula`.
    void buildui();
    void removeoldui();
    // The parameter values of the present rows, in row order.
    StatParms getparm() const;

    struct Result {
        StatValues values;
        StatAxis axis;
    };
    // Runs the dialog; on OK the statistic's values and the chosen axis, nothing when
    // cancelled. Errors of the computation (a bad q, a text column) pass to the caller.
    std::optional<Result> getvalue();
    // What OK computes with the present choices.
    Result result() const;
    // The same computation with the choices read now, worked out when it is called, on
    // any thread: it holds the block and the rows' values, not the widgets.
    std::function<Result()> computation() const;

    QVBoxLayout *vb;
    QFormLayout *formLayout, *formLayout2;
    QDialogButtonBox *buttonBox;
    QLabel *label;
    QComboBox *formula;

private:
    frame::DataFrame data_;
    QString callback_;
    std::vector<std::pair<QString, std::function<QVariant()>>> parmwidget_;
};

} // namespace velmora
