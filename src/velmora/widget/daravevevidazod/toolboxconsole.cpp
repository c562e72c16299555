// The toolbox's console: a ConsoleWidget in the dock, whose namespace reads the trace,
// the signals and the results of the toolbox, and the script runner of the dock's path
// row.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "velmora/widget/qtipython/consoleshowcase.h"

#include <QFileInfo>
#include <QTextStream>

namespace velmora {

namespace {

// Turns a (times, samples) pair into the two-element tuple a script unpacks. The pair is taken by
// value, so the time vector can be moved into its array.
ConsoleValue timeAndSamples(std::pair<std::vector<double>, NdArray> series)
{
    return ConsoleValue::tuple({ConsoleValue::array(NdArray::fromVector(std::move(series.first))), ConsoleValue::array(series.second)});
}

// The toolbox's names. The model's entries answer from the model of this moment;
// getsheet asks the toolbox, so it answers from whatever model it holds then.
std::shared_ptr<ConsoleNamespace> toolboxNamespace(DaraveveVidaZod *toolbox,
                                                   const std::shared_ptr<nanoporestore::SignalModel> &model)
{
    auto ns = std::make_shared<ConsoleNamespace>();
    // Each model lambda holds its own shared_ptr copy, so the model stays alive for as long as the
    // namespace does, even if the toolbox lets go of it.
    ns->setFunction(QStringLiteral("getrawdata"),
                    ConsoleFunction{{}, 0, [model](const ConsoleArguments &) { return timeAndSamples(model->readrawdata()); }});
    ns->setFunction(QStringLiteral("getfitdata"),
                    ConsoleFunction{{}, 0, [model](const ConsoleArguments &) { return timeAndSamples(model->readfitdata()); }});
    ns->setFunction(QStringLiteral("getsignal"), ConsoleFunction{{QStringLiteral("name")}, 1, [model](const ConsoleArguments &a) {
                        nanoporestore::SignalModel::SignalWindows s = model->readsignal(a.text(0));
                        // All four keys are present in every answer; a signal without a fit has an
                        // empty value under fitdata and fitresult, so a script can test for it
                        // instead of meeting a missing key.
                        return ConsoleValue::dict({
                            {QStringLiteral("rawtime"), ConsoleValue::array(NdArray::fromVector(std::move(s.rawtime)))},
                            {QStringLiteral("rawdata"), ConsoleValue::array(s.rawdata)},
                            {QStringLiteral("fitdata"), s.fitdata ? ConsoleValue::array(*s.fitdata) : ConsoleValue()},
                            {QStringLiteral("fitresult"), s.fitresult ? ConsoleValue::frame(*s.fitresult) : ConsoleValue()},
                        });
                    }});
    // QPointer turns null when the toolbox is destroyed, so a late getsheet call returns an empty
    // value instead of using a dangling pointer.
    const QPointer<DaraveveVidaZod> window(toolbox);
    ns->setFunction(QStringLiteral("getsheet"), ConsoleFunction{{}, 0, [window](const ConsoleArguments &) {
                        if (!window)
                            return ConsoleValue();
                        const auto [result, header] = window->getresultsheet();
                        return ConsoleValue::tuple({ConsoleValue::frame(result), ConsoleValue::frame(header)});
                    }});
    ns->setFunction(QStringLiteral("fetchdatalist"), ConsoleFunction{{}, 0, [model](const ConsoleArguments &) {
                        std::vector<ConsoleValue> names;
                        for (const QString &name : model->fetchdatalist())
                            names.push_back(ConsoleValue::text(name));
                        return ConsoleValue::list(std::move(names));
                    }});
    ns->setFunction(QStringLiteral("fetchdatainfo"), ConsoleFunction{{}, 0, [model](const ConsoleArguments &) {
                        return ConsoleValue::fromValue(Value(model->fetchdatainfo()));
                    }});
    return ns;
}

// True only for an existing regular file whose suffix matches in any letter case: "Run.PY" passes,
// a folder named "x.py" does not.
bool isScript(const QString &path)
{
    const QString lower = path.toLower();
    return QFileInfo(path).isFile() && (lower.endsWith(QLatin1String(".py")) || lower.endsWith(QLatin1String(".pyw")));
}

} // namespace

// The first call builds the console and makes sure the dock is visible; later calls toggle the
// dock.
void DaraveveVidaZod::startipythgon()
{
    if (!signalmodel)
        return;
    if (!ipythonqt) {
        // The namespace is bound to the signalmodel of this call. A model set later is reached
        // only after closeipython has cleared ipythonqt and a new console is built here.
        ipythonqt = new ConsoleWidget(dockWidget, toolboxNamespace(this, signalmodel));
        ipythonqt->connectInterruptButton(pbt_break);
        verticalLayout_3->addWidget(ipythonqt);
        ipythonqt->show();
        if (dockWidget->isHidden())
            dockWidget->show();
        return;
    }
    ipythonqt->show();
    dockWidget->setVisible(dockWidget->isHidden());
}

void DaraveveVidaZod::getipyfile()
{
    const QString path = dialogs().getOpenFileName(this, DaraveveVidaZodUi::translate("DaraveveVidaZodUi", "Open Python file"), QString(),
                                                   QStringLiteral("Python Script File (*.py)"));
    // A cancelled dialog gives an empty path, which leaves the typed text as it was.
    if (!path.isEmpty())
        lineEdit_ipcwd_2->setText(path);
}

void DaraveveVidaZod::runpythonscript()
{
    if (!isScript(lineEdit_ipcwd_2->text()))
        getipyfile();
    // Read again because getipyfile hands its choice back only through this field.
    const QString path = lineEdit_ipcwd_2->text();
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/home/a/run.py" has its last slash at 7 and gives "/home/a"; "/run.py" has it at 0 and
    // gives "/", where left(0) would be empty; "run.py" gives an empty folder.
    const QString wdir = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
    // Both are written as Python literals, so a quote in a path cannot end the text and
    // add code of its own.
    const QString command = QStringLiteral("runfile(%1, wdir=%2)").arg(ConsoleWidget::pythonLiteral(path), ConsoleWidget::pythonLiteral(wdir));
    QTextStream(stdout) << command << Qt::endl;
    // Without an open console the command is only printed to stdout.
    if (ipythonqt)
        ipythonqt->execute_command(command, false);
}

void DaraveveVidaZod::restartipython() {}

void DaraveveVidaZod::closeipython()
{
    if (!ipythonqt)
        return;
    ConsoleWidget *console = ipythonqt;
    console->consoleclose();
    console->close();
    verticalLayout_3->removeWidget(console);
    // Cleared so that the next startipythgon builds a new console instead of showing the closed
    // one.
    ipythonqt = nullptr;
}

} // namespace velmora
