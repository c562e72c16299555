// The stand-alone spectrum window: asks for one SPE file ("*.spe") and shows it in a
// spectrum window of its own; a cancelled dialog ends without a window, a file that
// cannot be read ends with the reader's message.
#include "core/errors.h"
#include "velmora/widget/vlmspewidget/specdataviewer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("*.spe"));
    if (path.isEmpty()) return 0;
    try {
        velmora::standaloneViewer(path).release()->show();   // deletes itself when closed
    } catch (const velmora::OpenCancelled &) {
        return 0;   // the user cancelled the opening
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", velmora::errorText(e).toLocal8Bit().constData());
        return 1;
    }
    return app.exec();
}
