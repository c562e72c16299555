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

VELMORA_LOGGER("velmora.velmoragui")

namespace velmora {

namespace {

QString text(const char *source) { return QCoreApplication::translate("Velmora", source); }

FigureFitData fitRecords(const vlmfig::Fig2DCore &figure)
{
    FigureFitData out;
    for (const auto &[name, columns] : figure.getfittingdata()) {
        if (columns.size() < 2) continue;
        auto entry = [](const vlmfig::FitColumn &c) {
            return FitEntry{c.name, c.data ? *c.data : std::vector<double>{}};
        };
        out.emplace_back(name, FitRecord{entry(columns[0]), entry(columns[1])});
    }
    return out;
}

} // namespace

void Velmora::curvefitting()
{
    QMdiSubWindow *sub = mdiMain->currentSubWindow();
    DocumentWindow *doc = sub ? windowRegistry->documentIn(sub) : nullptr;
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
    connect(fit, &NonlinearFitting::applysignal, this, [this](const CurveFitApplied &applied) {
        guard(QStringLiteral("curvefitapply"), [this, &applied] { curvefitapply(applied); });
    });
    fit->show();
}

void Velmora::curvefitapply(const CurveFitApplied &applied)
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
    DocumentWindow *doc = windows().window(ItemPath::fromLocator(applied.info));
    auto *table = doc ? dynamic_cast<VlmTablePanel *>(doc) : nullptr;
    if (!table || !applied.sheet) return;   // the table window was closed meanwhile
    table->addcurvefitsheet(applied.sheetname, applied.sheet->deepcopy());
    table->updatelog(applied.report);
}

} // namespace velmora
