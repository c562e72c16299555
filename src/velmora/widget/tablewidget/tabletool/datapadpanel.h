#pragma once
// The auto-fill dialog of the table window (velmora.widget.tablewidget.tabletool.datapadpanel):
// DataPad asks how the selected columns are filled: an evenly stepped series
// ("linspace": start, start + step, ...), powers of step whose exponents run evenly
// from start to the row count ("logspace"), or standard normal numbers ("Random").
#include "frame/ndarray.h"

#include "ui_datapad.h"

#include <QDialog>

#include <optional>
#include <vector>

namespace velmora {

class DataPad : public QDialog, public Ui_Dialog_datapad {
    Q_OBJECT
public:
    enum class Mode { Line, Log, Random };
    explicit DataPad(QWidget *parent = nullptr);
    // Runs the dialog; on OK a block of size x colNum float64 values (every column the
    // same series, or independent draws for Random), nothing when cancelled.
    std::optional<frame::NDArray> getValue(qint64 size, int colNum);
    // The block of the chosen mode and fields.
    static frame::NDArray fillblock(Mode mode, double start, double step, qint64 size, int colNum);
    // The one column of the Line or Log mode (NumPy's linspace and logspace: the last
    // value, or exponent, is exactly the end of the range); also the new-sheet dialog's.
    static std::vector<double> fillseries(Mode mode, double start, double step, qint64 size);
    // n standard normal draws into data (NumPy's randn, unseeded): ranges of the cells
    // on several threads, each drawn from an engine of its own seeded from the device.
    static void normals(double *data, qint64 n);
    Mode mode() const;
};

} // namespace velmora
