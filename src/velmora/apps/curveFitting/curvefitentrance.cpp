// The main window's curve-fit entrance: a curve-fit window on the current table or
// figure window, and the results it hands back.
#include "velmora/velmoragui.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/curveFitting/curvefitentry.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>

VELMORA_LOGGER("velmora.velmoragui")

namespace velmora {

namespace {

QString text(const char *source) { return QCoreApplication::translate("Velmora", source); }

// The fit objects in the figure's order, axes by axes and element by element: the
// collected records come sorted by their names, and the window listed "ax0_line10"
// before "ax0_line2" and could start on another element than the figure's first.
FigureFitData fitRecords(const vlmfig::Fig2DCore &figure)
{
    const std::map<QString, std::vector<vlmfig::FitColumn>> records = figure.getfittingdata();
    FigureFitData out;
    auto add = [&out](const QString &name, const std::vector<vlmfig::FitColumn> &columns) {
        if (columns.size() < 2) return;
        auto entry = [](const vlmfig::FitColumn &c) {
            return FitEntry{c.name, c.data ? *c.data : std::vector<double>{}};
        };
        out.emplace_back(name, FitRecord{entry(columns[0]), entry(columns[1])});
    };
    std::set<QString> taken;
    for (const auto &[axname, ax] : figure.setupio().axs())
        for (const QString &element : figure.setupio().ax_artistlist(axname))
            if (const auto it = records.find(axname + QLatin1Char('_') + element); it != records.end() && taken.insert(it->first).second)
                add(it->first, it->second);
    for (const auto &[name, columns] : records)
        if (!taken.count(name)) add(name, columns);
    return out;
}

} // namespace

void Velmora::curvefitting()
{
    // A value still being typed into a cell goes to the sheet first: a menu or a shortcut
    // leaves the cell's editor open, and the window took the sheet without it.
    finishEdits();
    DocumentWindow *doc = currentDocumentWindow();
    if (!doc) return;
    NonlinearFitting *fit = nullptr;
    try {
        if (auto *table = doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr) {
            Record info = table->itemPath().toLocator();
            const QString sheet = table->workbook().currentdataindex.value_or(QString());
            info.insert(QStringLiteral("sheetname"), sheet);
            const Record tag{{QStringLiteral("widgettype"), QStringLiteral("Table")}, {QStringLiteral("fitenabled"), true}};
            fit = new NonlinearFitting(window(), table->currentsheet(), info, tag);
        } else if (auto *figure = doc->widgettype() == u"figure" ? dynamic_cast<vlmfig::Fig2DCore *>(doc) : nullptr) {
            FigureFitData data;
            try {
                data = fitRecords(*figure);
            } catch (const std::exception &e) {
                logging::printLine(errorText(e));
                data.clear();
            }
            if (data.empty()) {
                qCWarning(logger).noquote() << "Not curve fit supported Figure";
                return;
            }
            figure->info.insert(QStringLiteral("figname"), figure->windowTitle());
            figure->info.insert(QStringLiteral("figtype"), figure->tag.value(QStringLiteral("figtype")));
            fit = new NonlinearFitting(window(), std::move(data), figure->info, figure->tag);
        } else if (doc->widgettype() == u"figure") {
            // A figure window of another kind (the statistical figures) offers no data
            // for fitting: said in the log as for a figure without fittable elements.
            qCWarning(logger).noquote() << "Not curve fit supported Figure";
            return;
        } else {
            return;
        }
    } catch (const std::exception &e) {
        // The window could not be built on this data (no second column, a column that is
        // not numeric, a figure type that cannot be fitted): nothing opens.
        qCWarning(logger).noquote() << "the curve-fit window could not open:" << errorMessage(e);
        dialogs().information(window(), text("Alert"), text("The curve-fit window could not open: %1").arg(errorMessage(e)));
        return;
    }
    fitobj = fit;
    // The table window itself is kept: its item may be renamed while the fit is open.
    const QPointer<VlmTablePanel> source(doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr);
    const std::weak_ptr<VlmTbModel> book = source ? source->workbookPtr() : nullptr;
    const QPointer<NonlinearFitting> fitPtr(fit);
    // The data-source line names the table under its present name: after a rename it
    // still showed the old one, while Apply went to the renamed table.
    if (source)
        connect(source.data(), &VlmTablePanel::itemPathChanged, fit, [fit](const ItemPath &path) {
            fit->lineEdit_datasource->setText(QStringList{path.folder, path.group, path.item}.join(u'_'));
        });
    connect(fit, &NonlinearFitting::applysignal, this,
            [this, source, book, fitPtr, fromTable = !source.isNull(), opened = projectGeneration_](const CurveFitApplied &applied) {
        // The window outlives the project it was opened in. Its table or figure went
        // with that project (New Project, Open Project, DeleteAllFolder): the result of a
        // figure was filed into the project now open without a word, into a folder of
        // the same name, and the window took it for applied. It is kept, and said.
        if (opened != projectGeneration_) {
            qCWarning(logger).noquote() << "the curve-fit result was not added: its project was replaced or emptied";
            if (fitPtr) {
                fitPtr->resultNotTaken();
                dialogs().information(fitPtr, text("Alert"),
                                      fromTable
                                          ? text("The result sheet %1 was not added: its table went with its project, which "
                                                 "was replaced or emptied since (New Project, Open Project, DeleteAllFolder).")
                                                .arg(applied.sheetname)
                                          : text("The fit result was not added: the figure it came from went with its "
                                                 "project, which was replaced or emptied since (New Project, Open Project, "
                                                 "DeleteAllFolder)."));
            }
            return;
        }
        VlmTablePanel *into = source.data();
        if (fromTable && !into) {
            // The window closed meanwhile: the table's window opened again, whatever its
            // name, never a window that took the old name since.
            into = tableWindowOf(windows(), book.lock());
            if (!into) {
                qCWarning(logger).noquote() << "the curve-fit result" << applied.sheetname
                                            << "was not added: no table window shows its table";
                // Said, and still not applied, where it used to go with a log line only.
                if (fitPtr) {
                    fitPtr->resultNotTaken();
                    // A table deleted from the project cannot be opened again: the advice
                    // to open it would send the user looking for it.
                    dialogs().information(fitPtr, text("Alert"),
                                          holdsTable(book.lock())
                                              ? text("The result sheet %1 was not added: no table window shows its table. "
                                                     "Open the table and press Apply again.").arg(applied.sheetname)
                                              : text("The result sheet %1 was not added: its table was deleted from the "
                                                     "project.").arg(applied.sheetname));
                }
                return;
            }
        }
        // The fit of a figure is filed in the folder on view, else in its figure's folder.
        // With neither (the figure's folder deleted, no folder selected) the model had no
        // folder to take it: the drawn figure and the table were lost in "KeyError: None"
        // and the window took its result for applied. It is kept for another Apply.
        if (!fromTable && !folderOnView()
            && !vlmmodel->project.contains(applied.info.value(QStringLiteral("rootitem")).asString())) {
            qCWarning(logger).noquote() << "the curve-fit result of the figure"
                                        << applied.info.value(QStringLiteral("itemname")).asString()
                                        << "was not added: its folder is gone and no folder is selected";
            if (fitPtr) {
                fitPtr->resultNotTaken();
                dialogs().information(fitPtr, text("Notice"),
                                      text("The fit result was not added: the folder of its figure was deleted. "
                                           "Select the folder that is to hold it and press Apply again."));
            }
            return;
        }
        guard(QStringLiteral("curvefitapply"), [this, &applied, into] { curvefitapply(applied, into); });
    });
    fit->show();
}

void Velmora::curvefitapply(const CurveFitApplied &applied, VlmTablePanel *source)
{
    if (applied.datasource == u"Figure") {
        Record info = applied.info;
        info.insert(QStringLiteral("itemname"), info.value(QStringLiteral("itemname")).asString() + QStringLiteral("fitted"));
        QString figtype = info.value(QStringLiteral("figtype")).asString();
        info.remove(QStringLiteral("figtype"));
        if (figtype.contains(QStringLiteral("Hist"))) figtype = QStringLiteral("Histfitline1ax");
        openfigurewindow(info, figtype, visualization::FigureData(applied.plotdata), QStringLiteral("2D"));
        vlmmodel->addTableItem(applied.workbook);
        return;
    }
    if (applied.datasource != u"Table") return;
    // The window the fit was opened from, under its present name (the result was
    // dropped when the table had been renamed meanwhile); else the window of the item.
    const ItemPath path = source ? source->itemPath() : ItemPath::fromLocator(applied.info);
    auto *table = dynamic_cast<VlmTablePanel *>(windows().window(path));
    if (!table || !applied.sheet) {
        // The table window was closed meanwhile.
        qCWarning(logger).noquote() << "the curve-fit result" << applied.sheetname
                                    << "was not added: no table window shows" << path.item;
        return;
    }
    table->addcurvefitsheet(applied.sheetname, applied.sheet->deepcopy());
    table->updatelog(applied.report);
}

} // namespace velmora
