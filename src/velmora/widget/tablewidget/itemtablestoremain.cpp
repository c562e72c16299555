// The checkable item model's module started on its own: one row of four items under a
// header whose check box checks or clears every row.
#include "velmora/widget/itemtable.h"
#include "velmora/widget/tablewidget/itemtablestore.h"

#include <QApplication>
#include <QTableView>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    QTableView view;
    ItemModel model({{Value(1), Value(2), Value(3), Value(4)}});
    view.setModel(&model);
    // The box of this header: 3 pixels from the section's left edge, 25 x 25.
    auto *header = new CheckBoxHeader(CheckBoxHeader::Box{3, 25, 25});
    view.setHorizontalHeader(header);
    QObject::connect(header, &CheckBoxHeader::checksignal, &model, &ItemModel::headerClick);
    view.show();
    return app.exec();
}
