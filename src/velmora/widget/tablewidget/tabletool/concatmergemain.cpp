// The concatenate or the merge dialog on its own, over the sheets "sheet1" and "sheet2"
// (the merge dialog without columns, so its key lists offer "None" only): the record it
// gives, or None, is printed on standard output. The program ends once the dialog has
// closed, as no window is left to close. The command line goes to the application
// unchanged.
#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    const QStringList sheets{QStringLiteral("sheet1"), QStringLiteral("sheet2")};
#ifdef VELMORA_MERGE_DIALOG
    MergeTable dialog(nullptr, sheets, {{sheets[0], {}}, {sheets[1], {}}});
#else
    ConcatTable dialog(nullptr, sheets);
#endif
    const std::optional<Record> parm = dialog.getValue();
    std::printf("%s\n", parm ? qPrintable(Value(*parm).repr()) : "None");
    return 0;
}
