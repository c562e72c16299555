// The stand-alone STFT program (velmora.widget.daravevevidazod.stft): asks for a toolbox
// model file (or takes its path as the one argument), reads it (loadmodel: the older
// layout's signal records, or the current layout through the model reader), writes the
// STFT figure and the two array files of every signal with a result table into the file's
// folder, one signal after another with a line "process in Signal<n>" each, then
// "Finished!", and waits for Enter. A cancelled dialog prints "file not selected!" and
// ends with status 1; so does a file that cannot be read (with its message). A signal
// that cannot be transformed or written prints its error and the run goes on with the
// next, so that one short or damaged signal does not cost the others their files; none of
// its own files are left.
#include "velmora/widget/daravevevidazod/nanoporestore.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include "core/errors.h"

#include <QApplication>
#include <QFileDialog>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    using namespace velmora;
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString savefilename = !args.isEmpty() ? args.front()
                                                 : QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                                                                QStringLiteral("Velmora Manualanalysis Model (*.vlmmd)"));
    if (savefilename.isEmpty()) {
        std::fprintf(stderr, "FileExistsError: file not selected!\n");
        return 1;
    }
    toolwithworker::LoadedModel model;
    try {
        model = toolwithworker::loadmodel(savefilename);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorMessage(e)));
        return 1;
    }
    for (const toolwithworker::StftItem &item :
         toolwithworker::splitdata(model.fs, model.rawdata, model.datalist, model.folder)) {
        std::printf("process in Signal%s\n", qPrintable(item.name));
        std::fflush(stdout);
        try {
            toolwithworker::runstftitem(item);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", qPrintable(errorMessage(e)));
        }
    }
    std::printf("Finished!\nPress <enter>");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
