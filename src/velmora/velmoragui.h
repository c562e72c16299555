#pragma once
// The main window (velmora.velmoragui): Velmora, the controller of the open project on
// the window shell MainPanel, and the start-up splash SplashPanel.
//
// Velmora owns the project model and everything that works on it: new, open and save
// of project files, files entering the project by dialog and by drop, folders, the
// deletion and merging of items, folder and item exports, the context menus of the
// folder tree and the item table, the memory watch, the window title with its unsaved
// mark, the window-state file, the interface language and closing.
//
// - Every catalogue action and every signal of the shell's widgets reaches the
//   controller through guard(): an error ends that one action, is logged and shown in
//   an "Alert" box; nothing a user does ends the program. The operations themselves
//   let errors pass, so that callers (the file drop, the start) see them.
// - Message boxes and file dialogs go through UserDialogs, which tests replace; the end
//   of the process goes through endProgram.
// - Document windows (table, signal, spectrum, figure and toolbox windows) are found
//   in the window registry (windows()) by the path of their item; the project model
//   reaches them through it too. Figure windows are reopened from a figure store through
//   loadprojectFigv2 (a vlmfig::FigureDocument of the stored figure type).
//
// Everything runs on the GUI thread.
#include "core/record.h"
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/fileio/fileunifiedgateway.h"
#include "velmora/utils/vlmbase/vlmivcurve.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/qtipython/consolevalue.h"
#include "velmora/widget/windowregistry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSplashScreen>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMdiSubWindow;
class QMovie;

namespace velmora {

namespace vlmfig {
class FigureDocument;
} // namespace vlmfig

namespace h5 {
class File;
}

class Clustering;
struct ClusterSheet;
class SampleRecordViewer;
struct VisualAnalysis;
struct FigureEntry;
class VlmTablePanel;
struct CurveFitApplied;

// ---- process figures ----

// The figures of one process that the memory label shows.
class ProcessFigures {
public:
    virtual ~ProcessFigures() = default;
    // Resident memory in bytes.
    virtual qint64 rss() = 0;
    // Percent of one processor used since the previous call, one decimal (0.0 at the
    // first call; above 100 when several cores were busy).
    virtual double cpu_percent() = 0;
    // Resident memory as a percentage of the machine's physical memory.
    virtual double memory_percent() = 0;
};

// A running process read from the operating system (/proc on Linux, getrusage
// elsewhere: the peak resident size and the own process's processor time only).
class ProcessHandle final : public ProcessFigures {
public:
    explicit ProcessHandle(qint64 pid);
    qint64 rss() override;
    double cpu_percent() override;
    double memory_percent() override;

private:
    // Processor seconds (user + system) used so far.
    double cputime() const;
    qint64 pid_;
    bool measured_ = false;
    double lastCpu_ = 0;
    QElapsedTimer lastWall_;
};

// The machine's physical memory in bytes (0 when unknown).
qint64 physicalMemory();

// ---- dialogs ----

// The message boxes and file dialogs of the main window. The defaults are Qt's static
// functions; tests replace them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
    // The paths are empty when the user cancels.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    // The figure-export dialog on the folder path: its answer (fname, path, dpi,
    // transparent, format, metadata), or nothing when cancelled.
    virtual std::optional<Record> figureExport(const QString &path);
    // The sampling rate of the raw sample file (samples per second), offered as given;
    // nothing when cancelled. The default asks with SamplingRateDialog.
    virtual std::optional<qint64> samplingRate(QWidget *parent, const QString &file, qint64 offered);
};

// The text a message box of the main window shows, and the details it offers: a text
// that would make the box taller than its screen keeps its shorter paragraphs whole and
// its longest cut, with a line saying so, and the whole text goes to the details.
struct BoxText {
    QString text;
    QString details;   // empty: the text is shown whole
};
BoxText boxText(const QString &text);

// ---- module helpers ----

// The folder of the fonts that ship with the program: "vlmdata/fonts" in the
// installation's settings folder.
QString shippedFontsFolder();
// Adds every entry of the fonts folder whose name does not begin with a dot to the
// application's fonts (the figure engine draws with them); entries that are no font
// are skipped silently. The system's own fonts need no registration. Returns the
// number of fonts added.
int mplinit(const QString &fontsFolder = shippedFontsFolder());

// The window-state file VLMconfig.ini for a system name ("Windows": APPDATA/Velmora;
// "Linux", "Darwin": HOME/.Velmora/setting), nullopt for another system. Creates
// nothing; KeyError naming a missing environment variable.
std::optional<QString> windowStateFile(const QString &system);

// The language code of the system locale as the environment gives it (LC_ALL,
// LC_CTYPE, LANG, LANGUAGE, the first set; "zh_CN" of "zh_CN.UTF-8"), nullopt for
// none or the C locale. On Windows the system locale's name.
std::optional<QString> systemLanguageCode();

// The label text of the memory watch: "CPU:{}% | Memory: {:.0f}M ({:.2f}%)".
QString memoryLabel(double cpu, qint64 rssBytes, double memoryPercent);

// Where a sub-window's document belongs: its kind, folder and group.
struct WidgetInfo {
    QString widgettype;
    QString rootitem;
    QString childitem;
};

// ---- the main window ----

class Velmora : public MainPanel {
    Q_OBJECT
public:
    // The whole main window with a new project of one empty folder "Folder1", hidden.
    Velmora();
    ~Velmora() override;

    // ---- state ----
    QTranslator trans;                       // the Chinese translator (installed while lang is "zh-CN")
    std::shared_ptr<ProcessFigures> pid;     // the running process; set by the start
    QString lang = QStringLiteral("eng");    // "eng" or "zh-CN" (or the stored setting's text)
    QString defaultsPath;                    // folder of the project file, else the documents folder
    bool isnamed = false;                    // the project has a file of its own
    QString projectname = QStringLiteral("untitled.vlm");
    QTimer timer;                            // refreshes the memory label every second
    bool unsaved = true;                     // changes not saved (a new project counts as unsaved)
    qint64 rawSamplingRate = PureData_io::defaultFs;   // offered for the next raw sample file (the last one given)
    std::unique_ptr<VLMModel> vlmmodel;
    std::unique_ptr<VLMDelegate> myDelegate;
    QHash<QString, QPointer<QWidget>> nptbContain;   // open nanopore toolboxes by window id
    bool _haswarninged = false;              // the high-memory warning was shown
    QPointer<VLMMenu> tablemenu;             // the latest item-table menu
    QPointer<QMenu> tablemenuexport;         // its "Export Result" submenu
    QPointer<VLMMenu> treemenu;              // the latest folder-tree menu

    // ---- document windows ----
    // The open document windows, found by the path of their item.
    WindowRegistry &windows() { return *windowRegistry; }
    // Makes and opens the window of an item that has none (it registers the window
    // with windows()). One per kind of item: "Table" for workbooks, the measurement's
    // vlmtype() for data items ("sampleData", "speData"), "Figure" for figures.
    using WindowFactory = std::function<void(Velmora &, const ItemPath &)>;
    QHash<QString, WindowFactory> windowFactories;
    // The kind of item at path, as windowFactories is keyed; KeyError for no item.
    QString itemKind(const ItemPath &path) const;
    // Raises the item's window, or opens one through its kind's factory; false when
    // this kind of item has no window yet.
    bool openItemWindow(const ItemPath &path);

    // ---- spectrum windows ----
    // The factory of "speData" items: a spectrum window on the item, in the document
    // area. An item the window cannot show is refused with a message, no window left.
    void createSpecDataViewer(const ItemPath &path);
    // A workbook a document window sent back: a new Table item of the window's own
    // folder (whatever folder is selected), selected and opened.
    void transdatatotable(const Record &info, std::shared_ptr<VlmTbModel> workbook);
    // The IV workbook of a sampled-signal window: a Table item "IV<item>" of the
    // window's folder (the model's unique variant of that name); no window opens.
    void addIvTable(const Record &info, std::shared_ptr<VlmTbModel> workbook);
    // A sampled-signal window's spectrum (psdsignal): the line chart of "X" against
    // "Y", titled "<folder>Figurepsd" after the window's folder, filed as a Figure item
    // through openfigurewindow.
    void genepsdfig(Record info, const FigureData &data);
    // A sampled-signal window's analysis result (sigVisualanalysis): the figure window
    // it drew and titled is placed in the document area and filed under its title as a
    // Figure item of the folder on view; "ivcurve" then files the IV workbook as a Table
    // item "IV<item>" of the window's folder. A result of another kind changes nothing.
    void analyzeapply(const VisualAnalysis &result);
    // The figure steps of analyzeapply; false (nothing filed) when the window is gone.
    bool placeAnalysisFigure(const FigureEntry &entry);

    // ---- event extraction ----
    // The result of an extraction run in a sampled-signal window: a Table item named
    // after uuid in folder's Table group, which the tree and the item table then show.
    // A folder removed meanwhile: the result goes to the folder on view instead.
    void signalextracted(const QString &uuid, std::shared_ptr<VlmTbModel> result, const QString &folder);

    // ---- nanopore toolbox ----
    // At most this many toolboxes are open at once.
    static constexpr int kToolboxLimit = 5;
    // A toolbox (a top-level window) over the trace record a sampled-signal window
    // hands over, tied to that window's item (forminfo); at the limit a warning says so
    // and nothing opens. A record the toolbox refuses leaves no window (the error passes).
    void nanoporeanalysis(const Record &signalinfo, const Record &forminfo);
    // An empty toolbox tied to the item selected in the item table; it gets its data
    // from a model file. The same limit.
    void openmanualsignalanalysiswidgetV2();
    // A toolbox closed: its entry leaves the register.
    void manualanalysisobjclose(const QString &winId);
    // A toolbox's result workbook: a Table item named after uuid in the Table group of
    // the toolbox's folder (the folder on view when that folder is gone).
    void manualanalysisresult(std::shared_ptr<VlmTbModel> result, const QString &uuid, const Record &info);

    // ---- event viewer ----
    // "View fitted Signal": the event viewer of the Table item selected in the item
    // table, stepping through the rows of a sheet the user picks ("result" when the
    // picker is cancelled) over the fitted traces of the sheet "result". A viewer
    // already open for the item is brought forward instead, without the picker. A
    // selection that is no Table item, or a table without fitted traces, is said in a
    // box and opens nothing.
    void viewfittedSignal();
    // The path under which the item's event viewer is registered: the item with the
    // sheet "result" whose fitted traces it shows.
    static ItemPath eventViewerPath(const ItemPath &item);

    // ---- clustering ----
    // "Cluster": the clustering tool window on the current sheet of the active table
    // window (nothing without one), kept in clusterobj; each sheet it applies goes to
    // that table window as one undo step (clusterapply).
    void cluster();
    QPointer<Clustering> clusterobj;
    // A clustering result for the item of info: added to the table window it came from
    // (source, under its present name) or, with none, to the table window showing the
    // item; with no such window nothing is added (logged).
    void clusterapply(const Record &info, const ClusterSheet &result, VlmTablePanel *source = nullptr);

    // ---- seams ----
    UserDialogs &dialogs() { return *dialogs_; }
    void setDialogs(std::unique_ptr<UserDialogs> dialogs);
    // Ends the program with an exit status (default: the event loop ends with it).
    std::function<void(int)> endProgram;
    // The text import wizard handed to the table importer (empty: ImportWizard).
    DataImport::Wizard importWizard;
    // While held, boxes that only inform (a single Ok) wait and are shown in order
    // when released; the start holds them while the splash is up.
    void holdNotices(bool hold);

    // ---- console bridge ----
    // What the console's getpj, getfig, addtb, addsheet and addfig do. They act on the
    // live project; an error ends the console's statement.
    // text: "folder,group,item" or "folder,group,item,sheet", split at every comma.
    // The workbook itself (an object reaching the project's workbook: its sheets' values
    // frames by name, its current sheet's accessors, its sheet names and log), or with
    // exactly a fourth part that sheet's values frame; what they give is the project's
    // own (a number written into a column changes the sheet, without marking the
    // project changed). Nothing, after the line "Not a VLM table", when the group is
    // not "Table".
    ConsoleValue loadtabletoip(const QString &text);
    // The picture of the Figure item's window, as a matplotlib figure of its size;
    // nothing when the group is not "Figure".
    ConsoleValue loadfigtoip(const QString &text);
    // A new workbook of the current folder with data as its one sheet, named after
    // tablename (else numbered), opened; its locator is printed.
    void addDataTablefromIpython(const frame::DataFrame &data, const std::optional<QString> &tablename = std::nullopt);
    // data as a new sheet: of the workbook selected in the item table (no tablename),
    // of the workbook named tablename in the group current in the tree, or else of a
    // new workbook named after tablename. An open window of the workbook adds it as an
    // undoable step; a closed one opens. With neither a name nor a selected row only
    // the error "please set the tablename or select a exist table" is logged.
    void addDataSheetfromIpython(const frame::DataFrame &data, const std::optional<QString> &tablename = std::nullopt);
    // Takes a figure and a name and does nothing with them.
    void addfigfromipython(const PythonObject &fig, const std::optional<QString> &figname = std::nullopt);

    // ---- memory watch ----
    void gcauto();
    void updatemem();
    QString memusage() const;

    // ---- title and unsaved state ----
    Record currentSelectedItem() const;
    void updatewindowTitle();
    void updatesavestatus(bool changed = true);
    void projectupdate();

    // ---- new and open ----
    // Whether the project holds anything beyond the one empty folder of a new project.
    bool holdsWork() const;
    // Whether a Table item of the project holds the workbook (false once it was deleted).
    bool holdsTable(const std::shared_ptr<VlmTbModel> &book) const;
    // Whether the open project may be replaced. With unsaved changes in a project that
    // holds anything, asks first (Save, Discard, Cancel): Save saves and goes on only
    // when the save succeeded, Discard goes on, Cancel (or leaving the box) keeps
    // everything.
    bool maybeSave(const QString &title);
    // Each sampled-signal window whose run the closing of its window (quitting: the end
    // of the program) would lose asks first; false once one is kept (docs/extraction.md).
    bool maySignalRunsStop(bool quitting);
    // Hands an edit still open in an editor (a table cell being typed in) to its window,
    // so that the project holds it before it is saved, replaced or closed.
    void finishEdits();
    // "New Project": projectclear once maybeSave agreed.
    void newProject();
    // "DeleteAllFolder": projectclear once the user confirmed, when the project holds
    // anything.
    void deleteAllFolders();
    // Whether a folder holds any item; the Yes/No question of a deletion (No the default).
    static bool holdsItems(const ProjectFolder &folder);
    bool confirmDeletion(const QString &title, const QString &what, const QString &answers);
    // Runs a deletion the user has confirmed: the figure windows of the items that go
    // (those the filter takes) close without their own question. A window still open
    // after it (the deletion failed) asks again when it is closed.
    void deleteConfirmed(const std::function<bool(const ItemPath &)> &goes, const std::function<void()> &deletion);
    // "Open Project": the file dialog of loadproject once maybeSave agreed.
    void openProject();
    void projectclear();
    void initLoadproject();
    // An empty path asks for the file.
    void loadproject(const QString &fnload = QString());
    // Reopens the figure stored in the group figgroup of the store hf as a figure
    // window and Figure item; IOError naming the figure when it cannot be read (no
    // window is left then).
    void loadprojectFigv2(const h5::File &hf, const QString &figgroup);
    // Shows a figure window as the window of the item at path, of the given size (an
    // invalid one keeps the window's own); its close removes the item.
    void openFigureWindow(vlmfig::FigureDocument *window, const ItemPath &path, const QSize &size = QSize());
    // The figures of a figure-folder store (".vlmfigz"); an empty path asks.
    void importvlmfigfolder(const QString &fn = QString());
    // The figures of single-figure files (".vlmfig"); an empty path asks (several).
    void importVLMfig(const QString &fnload = QString());
    // Whether a folder is on view to take imported figures; says so when not.
    bool figureFolderOnView();
    // Whether the folder on view (the model's current folder) is one of the project:
    // table and data-folder files go there.
    bool folderOnView() const;

    // ---- figure entrances (figureentrances.cpp) ----
    // The plot actions: obname is the triggering action's object name, the key of its
    // catalogue entry. The 2-D and 3-D actions draw the columns selected in the active
    // table window (the custom plot draws no data), the frequency action the samples
    // between the cursors of the active sampled-signal window. Every outcome is shown:
    // no table window, data that cannot be collected ("Error"), a figure type that is
    // not available yet, a drawing that failed ("Alert", logged "Unsupported Fig!").
    void allfigureentry(const QString &obname);
    void all3dfigureentry(const QString &obname);
    void freqfigureentry(const QString &obname);
    // The samples between the cursors of a sampled-signal window's channel on screen,
    // with their times: {"X": [time/s], "Y": [samples named after the channel, in its unit]}.
    static visualization::FigureData frequencydata(const SampleRecordViewer &signal);
    // The document window of the document area's current sub-window, or null: none, one
    // outside the registry, or one of another folder than the one on view, which the
    // item view hid.
    DocumentWindow *currentDocumentWindow() const;
    // The table window of the active sub-window; ValueError telling the user to open one.
    VlmTablePanel *activeTableWindow() const;
    // Builds and draws the figure through the figure entrance, places it in an
    // 800 x 600 sub-window, files it as a Figure item of the folder on view and marks
    // the project changed; the window, or null when it was not drawn (the user was told).
    vlmfig::FigureDocument *openfigurewindow(const Record &info, const QString &figtype, visualization::FigureData data,
                                             const QString &figDM, const std::optional<QString> &title = std::nullopt);
    // Files a drawn figure window under its title as a Figure item (record) of the
    // folder on view (folder when none is), shows it in an 800 x 600 sub-window with its
    // icon; the caller marks the project changed.
    void placefigurewindow(vlmfig::FigureDocument *fig, std::shared_ptr<FigureItem> record, const QString &folder);

    // ---- curve fitting (apps/curveFitting/curvefitentrance.cpp) ----
    // "Currve Fitting": a curve-fit window on the current table window's sheet or on
    // the fit data of the current figure window; nothing for other windows, a log
    // warning for a figure without fit data, a box when the window cannot open.
    void curvefitting();
    // A curve-fit window's Apply: a new sheet of the table window open on the item
    // (one undo step) and the report in its log, or a new figure of data and fit and
    // a new Table item holding the result.
    // A table's result goes to the window the fit was opened from (source), under its
    // present name; without it, to the window of the item the result names.
    void curvefitapply(const CurveFitApplied &applied, VlmTablePanel *source = nullptr);
    QPointer<QWidget> fitobj;   // the newest curve-fit window

    // A table file read without the wizard (".npy", ".npz", ".xls", ".xlsx"), and every
    // measurement file, is read on a thread of its own; one still being read after this
    // many milliseconds shows a progress dialog ("tableImportProgress",
    // "measurementLoadProgress") whose Cancel drops it.
    int importProgressDelay = 400;

    // ---- save ----
    // saveas: the "Save Project as" action (always asks). Whether the whole project
    // reached a file (false when the dialog was cancelled or a member failed).
    bool saveproject(bool saveas = false);
    // A save still running after this many milliseconds counts its progress in the
    // status bar until it ends.
    int saveProgressDelay = 500;

    // ---- language ----
    void _toChinese();
    void _toEnglish();

    // ---- file entrances ----
    void allfileEntrance();
    void dragloadfilewntrance(const QStringList &filename);
    // nullopt asks for the file. A raw sample file (".dat") is read at the sampling rate
    // the user gives (rawSamplingRate offered); a cancel reads nothing.
    void loadfile(const std::optional<QString> &filename = std::nullopt);
    // The reader's answer with the tree selection taken when the load began; path
    // names the file in the messages.
    void fileloadCallback(const LoadResult &answer, const Record &info, const QString &path = QString());

    // ---- folders and item view ----
    QString addnewFolder();
    void addloadfolder(const QString &foldername);
    void deleteFolder();
    // "DeleteFolder": deleteFolder once the user confirmed, when the folder holds items.
    void deleteFolderAsked();
    void updateItemsView();
    void updateshowedwidgets(const Record &newnode);
    // The kind, folder and group of the document in a sub-window, from the window
    // registry; AttributeError for a sub-window without a registered document.
    WidgetInfo widgetinfo(QMdiSubWindow *window) const;

    // ---- exports ----
    void exportDatafolder();
    void exporttablefolder();
    void exportFigureFolder();
    // format: the export format the triggering action names (".xlsx" by default).
    void exportResult(const QString &format = QStringLiteral(".xlsx"));
    // The checked tables are written to ".xlsx", ".csv" and ".mat" on a thread of their
    // own; an export still running after this many milliseconds shows a progress dialog
    // ("tableExportProgress") whose Cancel stops it after the table being written. The
    // checked figures are drawn into their files here, one after the other; between two
    // of them a progress dialog ("figureExportProgress") shows once the export takes
    // this long, and its Cancel stops the export before the next figure.
    int exportProgressDelay = 400;
    void exportFigure();
    // The format of an export action's object name.
    static QString exportFormat(const QString &actionName);

    // ---- deletion and merging ----
    void deletedata();
    void deletealldata();
    void deletecheckeddata();
    // "DeleteCurrent", "DeleteChecked" and "DeleteAll": the deletion once the user
    // confirmed, when it would remove any item.
    enum class ItemDeletion { Current, Checked, All };
    void deleteItemsAsked(ItemDeletion which);
    void mergeresult();
    void mergedata();

    // ---- context menus ----
    // Builds the menu for the present tree node and table selection (not run).
    VLMMenu *buildTableMenu();
    VLMMenu *buildTreeMenu();
    void tabletreeMenu(const QPoint &pos);
    void treeMenu(const QPoint &pos);

    // ---- other entries of the menus ----
    // "Open Table" and "View Data": the window of the selected row's item, raised when
    // it is open; with no row selected, or (View Data) another group than Data on
    // view, they do nothing.
    void alldatatableEntrance();
    void allentranceOfrawdatafig();
    // "New Table": a workbook of one sheet "Sheet1" in the Table group of the folder on
    // view, opened; the tree keeps its selection.
    void createNewTable();
    // "Drop fitted Signal": the fitted traces of the result sheet of the selected item
    // are dropped; nothing without a selected row.
    void dropfitdata();
    // "Recent Project": no list of recent projects is kept, which the entry says.
    void openRecent();

    // ---- window state and closing ----
    void writeini();
    // IOError "No ini file exist" when the file is missing.
    void readini();
    // Shows the window as the start does: with the size, place and maximised state
    // that readini restored, else at its default size, centred.
    void showWindow();
    void closeEvent(QCloseEvent *event) override;
    // HOME/.Velmora/Documents (Linux, macOS) or USERPROFILE/Documents/ (Windows),
    // created when missing; ValueError on another system.
    static QString getdefaultspath();

    // ---- table import ----
    // An empty path asks for files.
    void importResult(const QString &fnload = QString());
    // The table import of these files into the folder on view, the files that brought
    // nothing in named in one box at the end.
    void importTableFiles(const QStringList &files);
    // importer.load() on a thread of its own: nothing when the user cancelled the read.
    std::optional<std::pair<std::shared_ptr<VlmTbModel>, Value>> loadOffThread(DataImport importer, QString &warning);
    // DataLoad(path, rate).read() on a thread of its own, behind the progress dialog
    // "measurementLoadProgress" once it takes importProgressDelay: nothing when the user
    // cancelled the read.
    std::optional<LoadResult> loadMeasurementOffThread(const QString &path, qint64 rate);
    template <class Result>
    std::optional<Result> readOffThread(const QString &path, const QString &objectName, int delay,
                                        std::function<Result()> read);
    // Runs the steps of a table export on a thread of their own, one after the other;
    // the number of steps done (fewer when the user cancelled). The first error of a
    // step ends the run and is raised here.
    size_t exportOffThread(std::vector<VLMModel::TableExportStep> steps);
    // Replaces the sheets of the workbook item named by info (rootitem, childitem,
    // itemname) with result, keeping the item object.
    void resulttableupdate(const Record &info, std::vector<std::pair<QString, VlmArray>> result);

protected:
    // The console dock's needs, answered by the controller.
    void consolefunctions(ConsoleNamespace &ns) override;
    QString chooseFolder() override;
    bool confirm(const QString &title, const QString &text) override;
    void openProjectFile(const QString &path) override;
    // A failed user action (MainPanel::guard) is shown in the "Alert" box, held like the
    // notices while the splash is up.
    void alertFailure(const QString &message) override;

private:
    // The console changed the sheets of a workbook (sheetsChanged), or only which one is
    // current: the windows showing it and its row of the item table follow (the project
    // is not marked as changed).
    void followWorkbook(const std::shared_ptr<VlmTbModel> &book, bool sheetsChanged);
    // The new sheet of addDataSheetfromIpython, in the workbook named by info.
    void addConsoleSheet(const Record &info, const frame::DataFrame &data);
    // The 2-D and 3-D plot actions: the entry of obname drawn from the active table window.
    void tablefigureentry(const std::optional<visualization::PlotEntry> &entry, const QString &obname,
                          const QString &figDM);
    static CallbackTable controllerSlots(Velmora *self);
    // The title of the project without the change mark of a named project.
    QString projectTitle() const;
    // Runs one load of files: the status bar ends with "File load success!" or, when
    // it raised, "File load Failed!" (the error passes on).
    void statusOfLoad(const std::function<void()> &load);
    // The translated text in the context "Velmora".
    static QString translated(const char *source);
    // A result workbook filed as a Table item of folder's Table group (the folder on
    // view when it is gone), logged with logText ("... %1/%2": folder, name).
    // fromProjectGone: the result came from a project replaced or emptied since (New
    // Project, Open Project, DeleteAllFolder), whose folder is gone whatever its name.
    // fromSerial: the serial of the folder the result came from, when known; a folder of
    // that name with another serial was made after that one was deleted, and that one
    // is gone too.
    void fileResultTable(const QString &uuid, std::shared_ptr<VlmTbModel> result, const QString &folder,
                         const QString &logText, bool fromProjectGone = false,
                         std::optional<quint64> fromSerial = std::nullopt);
    // A new toolbox with the register's connections, shown and registered; null at the limit.
    // It takes one copy of signalinfo (none: an empty toolbox).
    void openToolbox(const std::optional<Record> &info, const Record *signalinfo);
    QTreeWidgetItem *groupNode(const QString &folder, const QString &group) const;
    QTreeWidgetItem *folderNode(const QString &folder) const;
    // Shows the translation of a status text of the context "Velmora"; a language
    // switch translates it anew.
    void showStatus(const char *source);
    void retranslateStatus();
    void onFolderChanged(const Record &folders);
    void connectWidgets();
    QAction *action(const QString &obname) const;
    // The sending action's object name, or the empty text.
    QString senderName() const;
    bool notice(const QString &title, const QString &text);
    // A warning box, held like the notices while the splash is up.
    void alert(const QString &text);
    // The close question's box: its first line, then what each button does.
    QMessageBox::StandardButton unsavedQuestion(const QString &title, const QString &consequence,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    void exportGroupFolder(const char *caption, const char *pattern, const char *filter, const char *message,
                           const std::function<void(const QString &, const QString &)> &write);
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<UserDialogs> dialogs_;
    std::vector<QMetaObject::Connection> links_;
    bool holdNotices_ = false;
    bool rebuildingTree_ = false;
    int projectGeneration_ = 0;   // counts the projects replaced or emptied (projectclear)
    bool geometryRestored_ = false;   // readini gave the window its stored geometry
    // The project file as this window last read or wrote it (empty for an unnamed
    // project): a save in place first asks when the file on the disk is another one
    // since, written by another program or another window of this program.
    std::optional<QByteArray> projectFileStamp_;
    QString memoryFailure_;   // the last failure of a timer refresh (logged once)
    std::vector<std::pair<QString, QString>> heldNotices_;
    const char *statusSource_ = nullptr;   // the status text shown last, untranslated
    QString statusShown_;                  // and as it was shown
};

// ---- the splash ----

// The start-up splash: a frameless panel above every window that plays the movie and
// ignores the mouse, so a click does not close it; it goes through finish().
class SplashPanel : public QSplashScreen {
    Q_OBJECT
public:
    // The panel keeps the movie (not owned), starts it and shows each frame.
    explicit SplashPanel(QMovie *movie);

    QMovie *movie = nullptr;

public slots:
    void onNextFrame();

protected:
    void mousePressEvent(QMouseEvent *evt) override;
    void mouseDoubleClickEvent(QMouseEvent *evt) override;
    void enterEvent(QEnterEvent *evt) override;
    void mouseMoveEvent(QMouseEvent *evt) override;
};

} // namespace velmora
