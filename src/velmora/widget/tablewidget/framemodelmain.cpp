// The paged models' module started on its own: a plain table view over a frame of
// 256 x 256 standard normal numbers, its columns named "A" to "IV", through Testmodel.
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/tablewidget/framemodel.h"

#include <QApplication>
#include <QTableView>

#include <random>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    const QStringList letters = iter_all_strings(256).toList();
    std::mt19937_64 engine{std::random_device{}()};
    std::normal_distribution<double> normal;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (const QString &letter : letters) {
        std::vector<double> values(256);
        for (double &v : values) v = normal(engine);
        columns.emplace_back(frame::Scalar(letter), frame::ColumnInput(std::move(values)));
    }
    Testmodel model(frame::DataFrame::fromColumns(columns));
    QTableView view;
    view.setModel(&model);
    view.show();
    return app.exec();
}
