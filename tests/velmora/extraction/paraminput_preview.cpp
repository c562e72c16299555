// Renders the analysis parameter dialog (run under xvfb-run -a or offscreen):
//   velmora_paraminput_preview <out.png> [model] [--chinese]
// The dialog opens over the main window (whose language switch it follows) with the
// model chosen, and a refused OK when --refused is given.
#include "velmora/velmoragui.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_paraminput_preview out.png [model] [--chinese] [--refused]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    if (args.contains(u"--chinese"))
        w._toChinese();
    ParamInput d(w.window(), std::nullopt, std::make_pair(120.0, 100.0));
    if (!args.isEmpty() && !args.first().startsWith(u"--"))
        d.comboBox_model->setCurrentText(args.first());
    d.show();
    if (args.contains(u"--refused")) {
        d.sf_wl->setValue(5);
        d.sf_po->setValue(7);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    QTest::qWait(400);
    d.grab().save(out);
    return 0;
}
