// The table window started on its own: a window over the sample workbook readexcel
// makes of "test.xlsx" in the working directory. A file that cannot be opened ends the
// program with its message before any window is shown.
#include "core/errors.h"
#include "velmora/widget/tablewidget/tablefiles.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    std::shared_ptr<VlmTbModel> book;
    try {
        book = readexcel(QStringLiteral("test.xlsx"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    VlmTablePanel window(book, ItemPath{QString(), QStringLiteral("Table"), QStringLiteral("test"), std::nullopt});
    window.show();
    return app.exec();
}
