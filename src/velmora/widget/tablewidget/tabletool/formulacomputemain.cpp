// The statistics dialog on its own, over 100 rows and 4 columns of standard normal
// numbers. The program ends once the dialog has closed, as no window is left to close.
// The command line goes to the application unchanged.
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"

#include <QApplication>

#include <random>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    std::mt19937_64 engine{std::random_device{}()};
    std::normal_distribution<double> normal;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (std::int64_t j = 0; j < 4; ++j) {
        std::vector<double> values(100);
        for (double &v : values) v = normal(engine);
        columns.emplace_back(frame::Scalar(j), frame::ColumnInput(std::move(values)));
    }
    SimpleEval dialog(frame::DataFrame::fromColumns(columns));
    try {
        dialog.getvalue();
    } catch (const std::exception &) {
        return 1;
    }
    return 0;
}
