// The main window's figure entrances: plot actions -> catalogue entry -> data of the
// active document window -> figure entrance -> a figure window filed in the project.
#include "velmora/velmoragui.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/vlmdatawidget/samplerecordmodel.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <functional>

VELMORA_LOGGER("velmora.velmoragui")

namespace velmora {

namespace {

const QString kChild = QStringLiteral("childitem");

QString text(const char *source) { return QCoreApplication::translate("Velmora", source); }

// What the table window collected, as a figure receives it.
visualization::FigureData figureData(PlotData &&data)
{
    if (auto *roles = std::get_if<RoleData>(&data)) return std::move(*roles);
    if (auto *sheet = std::get_if<VlmArray>(&data)) return std::move(*sheet);
    return std::monostate{};
}

// Writes a failure that ends a plot action to the error output.
void printFailure(const std::exception &e) { logging::printLine(errorText(e), logging::Console::Err); }

// Whether the figure type has a builder. A type without one ends the action with the
// error on the error output, before anything is built.
bool buildable(const QString &figtype)
{
    if (visualization::figattrsnew().available(figtype)) return true;
    logging::printLine(visualization::notAvailableText(figtype), logging::Console::Err);
    return false;
}

} // namespace

DocumentWindow *Velmora::currentDocumentWindow() const
{
    // A window the item view hid when another folder was selected in the tree stays the
    // area's current window; it is none for the actions: the plot actions drew from a
    // table out of sight into the folder on view, and the curve-fit and clustering
    // windows opened on it (a mend). One hidden by another group of its own folder
    // still answers, as the area's current window always did.
    QMdiSubWindow *sub = mdiMain->currentSubWindow();
    DocumentWindow *doc = sub ? windowRegistry->documentIn(sub) : nullptr;
    if (!doc || !sub->isHidden()) return doc;
    const std::optional<QString> shown = vlmmodel->rootitem();
    return shown && *shown == doc->itemPath().folder ? doc : nullptr;
}

// The table window of the active sub-window; ValueError telling the user to open one.
VlmTablePanel *Velmora::activeTableWindow() const
{
    DocumentWindow *doc = currentDocumentWindow();
    auto *table = doc && doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr;
    if (!table) throw ValueError(text("Select the columns to plot in a table window first."));
    return table;
}

void Velmora::tablefigureentry(const std::optional<visualization::PlotEntry> &entry, const QString &obname,
                               const QString &figDM)
{
    // A value still being typed into a cell goes to the sheet first: a menu or a shortcut
    // leaves the cell's editor open, and the figure was drawn without it. The refresh of
    // that edit clears the columns chosen in the header table, which are chosen again.
    if (DocumentWindow *doc = currentDocumentWindow(); doc && doc->widgettype() == u"Table") {
        auto *table = dynamic_cast<VlmTablePanel *>(doc);
        const std::optional<std::vector<int>> columns = table ? table->htview->selectedCols() : std::nullopt;
        finishEdits();
        if (columns && !columns->empty() && !table->htview->selectedCols()) {
            QAbstractItemModel *model = table->htview->model();
            QItemSelection chosen;
            for (int c : *columns)
                if (c < model->columnCount() && model->rowCount() > 0)
                    chosen.select(model->index(0, c), model->index(model->rowCount() - 1, c));
            table->htview->selectionModel()->select(chosen, QItemSelectionModel::Select | QItemSelectionModel::Columns);
        }
    } else {
        finishEdits();
    }
    if (!entry) {
        qCWarning(logger).noquote() << "no figure for the action" << obname;
        return;
    }
    Record info;
    visualization::FigureData data;
    if (obname == u"actioncustomplot") {
        // The custom layout draws no data: the figure goes to the selected folder.
        info = getcurrentTreeSelected();
        // With no folder selected nor on view the figure has nowhere to go: the user is
        // asked for one before the wizard lays out axes that were then lost in
        // "KeyError: None".
        const Value folder = info.value(QStringLiteral("rootitem"));
        if (!(folder.isText() && vlmmodel->project.contains(folder.toString())) && !figureFolderOnView()) return;
    } else {
        DocumentWindow *doc = currentDocumentWindow();
        if (!doc) {
            // Without any document window a 2-D action says where its data come from;
            // a 3-D action does nothing.
            if (figDM == u"3D") return;
            dialogs().information(window(), text("Error"), text("Select the columns to plot in a table window first."));
            return;
        }
        // A figure, signal or spectrum window in front: the plot actions do nothing.
        auto *table = doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr;
        if (!table) return;
        try {
            info = table->itemPath().toLocator();
            data = figureData(table->getplotdata(FigureRequest{entry->figtype, entry->datalabel}));
        } catch (const std::exception &e) {
            printFailure(e);
            dialogs().information(window(), text("Error"), errorMessage(e));
            return;
        }
    }
    info.insert(kChild, QStringLiteral("Figure"));
    if (!buildable(entry->figtype)) {
        // The menus offer this plot: it says it cannot draw it yet, where the action did
        // nothing the user could see.
        dialogs().information(window(), text("Alert"), visualization::notAvailableText(entry->figtype));
        return;
    }
    openfigurewindow(info, entry->figtype, std::move(data), figDM);
}

void Velmora::allfigureentry(const QString &obname)
{
    tablefigureentry(visualization::fig2Dpool().get(obname), obname, QStringLiteral("2D"));
}

void Velmora::all3dfigureentry(const QString &obname)
{
    tablefigureentry(visualization::fig3Dpool().get(obname), obname, QStringLiteral("3D"));
}

namespace {

// What the frequency figure reads of a signal window, taken on the window's thread: the
// samples share the channel's storage, so a later edit of the channel leaves them be.
struct FrequencyInput {
    NdArray samples;
    qint64 first = 0, count = 0;
    double fs = 0;
    QString name, unit;
};

FrequencyInput frequencyInput(const SampleRecordViewer &signal)
{
    if (!signal.model) throw ValueError(text("Select samples between the cursors of a signal window first."));
    const VlmChannel &channel = signal.model->viewdata();
    FrequencyInput in;
    in.samples = signal.model->maskdata();
    in.first = signal.model->maskRange().first;
    in.count = qint64(channel.size());
    in.fs = signal.model->fs();
    in.name = channel.chname();
    in.unit = channel.unit();
    return in;
}

// The samples and their times as the figure's columns; any thread.
visualization::FigureData frequencyColumns(const FrequencyInput &in)
{
    std::vector<double> samples = in.samples.toDoubleVector();
    std::vector<double> times =
        SampleRecordModel::rangeTimes(in.first, in.first + qint64(samples.size()), in.count, in.fs);
    // Header entries: long name, role, unit, type. The samples alone do not tell their
    // rate, which a spectrum needs for its frequencies: their times go with them as "X".
    // Both move into their columns: copied, a range of 3 x 10^7 samples took 0.94 GB
    // (eight times its float samples) where it takes half that.
    const VlmSeriers t{frame::ColumnInput(std::move(times)),
                       frame::ColumnInput(QStringList{QStringLiteral("time"), QStringLiteral("X"), QStringLiteral("s"),
                                                      QStringLiteral("float64")})};
    const VlmSeriers y{frame::ColumnInput(std::move(samples)),
                       frame::ColumnInput(QStringList{in.name, QStringLiteral("Y"), in.unit, QStringLiteral("float64")})};
    vlmfig::RoleData roles;
    roles.emplace_back(QStringLiteral("X"), std::vector<VlmSeriers>{t});
    roles.emplace_back(QStringLiteral("Y"), std::vector<VlmSeriers>{y});
    return roles;
}

// From this many samples on the columns are made on a thread of their own under a
// progress dialog with Cancel: 10^8 float samples held the window 1.2 s without a word.
constexpr qint64 kLongFrequencySamples = qint64(1) << 22;

} // namespace

void Velmora::freqfigureentry(const QString &obname)
{
    // Only a raw-data window in front feeds the action; anything else, or none, makes it
    // do nothing.
    DocumentWindow *doc = currentDocumentWindow();
    auto *signal = doc && doc->widgettype() == u"RawDataFigure" ? dynamic_cast<SampleRecordViewer *>(doc) : nullptr;
    if (!signal) return;
    Record info = signal->itemPath().toLocator();
    info.insert(kChild, QStringLiteral("Figure"));
    visualization::FigureData data;
    try {
        const FrequencyInput in = frequencyInput(*signal);
        if (qint64(in.samples.size()) < kLongFrequencySamples) {
            data = frequencyColumns(in);
        } else if (!runUnderProgress(window(),
                                     {QStringLiteral("frequencyProgress"), text("PSD"),
                                      text("Computing the power spectral density..."), 0},
                                     [&](const std::atomic<bool> &, RunProgress &) { data = frequencyColumns(in); })) {
            return;   // cancelled: no figure, nothing to say
        }
    } catch (const std::exception &e) {
        // Samples that cannot be taken end the action without a box.
        printFailure(e);
        qCWarning(logger).noquote() << "no frequency figure:" << errorMessage(e);
        return;
    }
    const std::optional<visualization::PlotEntry> entry = visualization::fig2Dpool().get(obname);
    if (!entry) {
        qCWarning(logger).noquote() << "no figure for the action" << obname;
        return;
    }
    if (!buildable(entry->figtype)) return;
    openfigurewindow(info, entry->figtype, std::move(data), QStringLiteral("2D"));
}

visualization::FigureData Velmora::frequencydata(const SampleRecordViewer &signal)
{
    return frequencyColumns(frequencyInput(signal));
}

vlmfig::FigureDocument *Velmora::openfigurewindow(const Record &info, const QString &figtype,
                                                  visualization::FigureData data, const QString &figDM,
                                                  const std::optional<QString> &title)
{
    visualization::Visual2D entrance(info, figtype);
    entrance.loaddata(std::move(data));
    const visualization::DrawResult drawn = entrance.draw();
    if (drawn.cancelled) return nullptr;
    if (!drawn.ok) {
        QString message = drawn.error;
        if (drawn.nothingToPlot) {
            // Data that leaves nothing to draw is no unsupported figure. The table hands
            // over only its rows without a missing value: its selection names the column
            // that left none.
            try {
                VlmTablePanel *table = activeTableWindow();
                const QString why = visualization::nothingToPlot(figtype, table->currentsheet(),
                                                                 table->htview->selectedCols().value_or(std::vector<int>{}));
                if (!why.isEmpty()) message = why;
            } catch (const Error &) {
                // Not drawn from a table window: the entrance's message stands.
            }
            qCWarning(logger).noquote() << message;
        } else {
            qCCritical(logger).noquote() << "Unsupported Fig!";
        }
        dialogs().information(window(), text("Alert"), message);
        return nullptr;
    }
    vlmfig::FigureDocument *fig = drawn.window;
    if (title) fig->setWindowTitle(*title);
    auto record = std::make_shared<FigureItem>();
    record->figtype = fig->tag.value(QStringLiteral("figtype")).asString();
    record->figDM = figDM;
    record->viewed = true;
    placefigurewindow(fig, std::move(record), info.value(QStringLiteral("rootitem")).asString());
    updatesavestatus();
    return fig;
}

void Velmora::placefigurewindow(vlmfig::FigureDocument *fig, std::shared_ptr<FigureItem> record, const QString &folder)
{
    // The figure is filed in the folder on view, which its window then names. With no
    // folder on view (a click beside the tree's nodes) it goes to the folder its record
    // names, whose Figure group the tree then shows: the model had no folder to file it
    // in, and the drawn figure was lost in a KeyError.
    const std::optional<QString> shown = vlmmodel->rootitem();
    if ((!shown || !vlmmodel->project.contains(*shown)) && vlmmodel->project.contains(folder)) {
        treeWidget_PE->setCurrentItem(groupNode(folder, QStringLiteral("Figure")));
        vlmmodel->updateviewfolder(Record{{QStringLiteral("rootitem"), folder}, {QStringLiteral("childitem"), QStringLiteral("Figure")}});
    }
    const QString into = vlmmodel->rootitem().value_or(folder);
    const QString item = vlmmodel->addFigureItem(std::move(record), fig->windowTitle());
    openFigureWindow(fig, ItemPath{into, QStringLiteral("Figure"), item, std::nullopt}, QSize(800, 600));
    if (QMdiSubWindow *sub = windows().subWindowOf(fig)) sub->setWindowIcon(fig->windowIcon());
    fig->show();
    vlmmodel->currentviewupdate();
}

} // namespace velmora
