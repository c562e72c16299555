#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"
#include "velmora/widget/tablewidget/tabletool/markdowneditor/previewsheet.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "core/atomicfile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScopeGuard>
#include <QSplitter>
#include <QStandardItem>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <algorithm>
#include <iterator>

VELMORA_LOGGER("velmora.widget.tablewidget.vlmtablepanel")

namespace velmora {

namespace {

const QString kLogHeading = QStringLiteral("## <center>Analysis report</center>\n");

// The tool strip's tabs, in order.
const char *const kToolTabs[] = {QT_TRANSLATE_NOOP("VlmTablePanel", "Data"), QT_TRANSLATE_NOOP("VlmTablePanel", "Eval"),
                                 QT_TRANSLATE_NOOP("VlmTablePanel", "Sheet")};

QString tr_(const char *text) { return QCoreApplication::translate("VlmTablePanel", text); }

const char *const kCompletionWords[] = {"sin",    "cos",    "exp",     "log",     "expm1",   "log1p",  "sqrt",
                                        "sinh",   "cosh",   "tanh",    "arcsin",  "arccos",  "arctan", "arccosh",
                                        "arcsinh", "arctanh", "abs",   "arctan2", "log10"};

} // namespace

// ============================================================================
// Dialogs
// ============================================================================

TableDialogs::~TableDialogs() = default;

void TableDialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

bool TableDialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> TableDialogs::getText(QWidget *parent, const QString &title, const QString &label)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString TableDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

std::optional<GenerateParm> TableDialogs::generateSheet(QWidget *parent)
{
    SynthesizeData dialog(parent);
    return dialog.getValue();
}

// ============================================================================
// Construction
// ============================================================================

VlmTablePanel::VlmTablePanel(std::shared_ptr<VlmTbModel> data, const ItemPath &path, QWidget *parent,
                             const QString &defaultsPath_, const QString &skinstyle_)
    : DocumentWidget(QStringLiteral("Table"), path, parent), defaultsPath(defaultsPath_),
      skinstyle(skinstyle_.isEmpty() ? QStringLiteral("blue") : skinstyle_), data_(std::move(data)),
      dialogs_(std::make_unique<TableDialogs>())
{
    if (!data_) throw ValueError(QStringLiteral("a table window needs a workbook"));
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/data_sheet_blue.svg")));
    setWindowTitle(path.item);

    compModel = new QStandardItemModel(this);
    for (const char *word : kCompletionWords) compModel->appendRow(new QStandardItem(QString::fromLatin1(word)));
    linecompleter = new QCompleter(compModel, this);
    linecompleter->setFilterMode(Qt::MatchContains);
    linecompleter->setCompletionMode(QCompleter::PopupCompletion);

    // Tool strip.
    tabtool = new ToolTabwidget(this);
    toolbar = new TableToolBar(this);
    toolbar_eval = new TableToolBar(this);
    toolbar_sheet = new TableToolBar(this);
    for (TableToolBar *bar : {toolbar, toolbar_eval, toolbar_sheet}) {
        bar->setMinimumHeight(40);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(20, 20));
    }
    tabtool->addtoolbar(toolbar, tr_(kToolTabs[0]));
    tabtool->addtoolbar(toolbar_eval, tr_(kToolTabs[1]));
    tabtool->addtoolbar(toolbar_sheet, tr_(kToolTabs[2]));
    tabtool->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout_toolbar->addWidget(tabtool);

    // Header table and data table, the vertical bar beside both.
    htview = new HeaderViewWidget();
    htview->setFixedHeight(152);
    verticalLayout_table->addWidget(htview);
    tb = new DataViewWidget();
    tb->setObjectName(QStringLiteral("DataTable"));
    verticalScrollBar = new QScrollBar(this);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setOrientation(Qt::Vertical);
    verticalScrollBar->setFixedWidth(15);
    tb->setVerticalScrollBar(verticalScrollBar);
    verticalLayout_scrool->addWidget(verticalScrollBar);
    verticalLayout_table->addWidget(tb);

    // Bottom strip.
    auto *viewvbox = new QHBoxLayout();
    viewvbox->setSpacing(5);
    viewvbox->setContentsMargins(0, 0, 0, 0);
    verticalLayoutHS->setContentsMargins(0, 0, 0, 0);
    verticalLayoutHS->addLayout(viewvbox);
    sheetlistview = new MyListview(this);
    sheetlistview->setObjectName(QStringLiteral("sheetlistview"));
    viewvbox->addWidget(sheetlistview);
    toolbar2 = new TableToolBar(this);
    toolbar2->setMinimumHeight(25);
    toolbar2->setIconSize(QSize(16, 16));
    toolbar2->setContentsMargins(0, 0, 0, 0);
    viewvbox->addWidget(toolbar2);
    horizontalScrollBar = new QScrollBar(this);
    horizontalScrollBar->setMinimumWidth(200);
    horizontalScrollBar->setMaximumWidth(300);
    horizontalScrollBar->setOrientation(Qt::Horizontal);
    tb->setHorizontalScrollBar(horizontalScrollBar);
    viewvbox->addWidget(horizontalScrollBar);

    // Log preview.
    preview = new PreviewSheet(frame);
    horizontalLayout_3->addWidget(preview);

    // Data set-up.
    htview->setmodel(data_.get());
    tbmodel = new FrameModel(data_.get());
    tbmodel->setParent(this);
    tbdelegate = new EditDelegate(this);
    connect(tbdelegate, &EditDelegate::editeredSignal, this, &VlmTablePanel::edittablevalue);
    tb->setItemDelegate(tbdelegate);
    tb->setmodel(tbmodel);
    connect(htview->htvdelegate, &HeaderviewDelegate::editeredSignal, this, &VlmTablePanel::edittablevalue);
    connect(htview->htvdelegate, &HeaderviewDelegate::funcsignal, this, &VlmTablePanel::columndataeval);
    // A refused name, unit or sheet name is a warning in the log only; the cell keeps
    // its text and no box is shown.
    connect(htview->htvdelegate, &HeaderviewDelegate::updatetypesignal, this, &VlmTablePanel::updatetype);
    sheetlistview->setmodel(data_.get());
    sheetlistview->sheetinfo = path.itemOnly();
    connect(sheetlistview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VlmTablePanel::dataviewupdate);
    connect(sheetlistview->listmodel, &ListModel::editsignal, this, &VlmTablePanel::editsheetname);
    connect(sheetlistview, &MyListview::dropsignal, this, &VlmTablePanel::dragdropsheet);
    const int current = data_->currentdataindex ? int(data_->datalist().indexOf(*data_->currentdataindex)) : -1;
    if (!data_->datalist().isEmpty()) sheetlistview->setselect(std::max(current, 0));
    updatelog();
    frame->hide();

    // Views in step.
    connect(htview->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar, &QScrollBar::setValue);
    connect(horizontalScrollBar, &QScrollBar::valueChanged, htview->horizontalScrollBar(), &QScrollBar::setValue);
    connect(htview->horizontalHeader(), &QHeaderView::sectionResized, this, &VlmTablePanel::resizecolumn);
    connect(tb->selectionModel(), &QItemSelectionModel::selectionChanged, this, &VlmTablePanel::setHTsection);
    connect(htview->selectionModel(), &QItemSelectionModel::selectionChanged, this, &VlmTablePanel::setTBsection);
    connect(tb->floating_button_down, &QPushButton::clicked, this, &VlmTablePanel::scrolltobottom);
    connect(tb->floating_button_up, &QPushButton::clicked, this, &VlmTablePanel::scrolltotop);
    connectPaging(true);
    tb->installEventFilter(this);
    auto showMenu = [](QMenu *menu) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    };
    connect(sheetlistview, &QWidget::customContextMenuRequested, this, [this, showMenu] { showMenu(listviewmenu()); });
    connect(htview, &QWidget::customContextMenuRequested, this, [this, showMenu] { showMenu(allmenu(true)); });
    connect(tb, &QWidget::customContextMenuRequested, this, [this, showMenu] { showMenu(allmenu(false)); });
    // A committed edit runs a command that refreshes the views, which releases the editor
    // before its view closes it; the view would leave the focus on the hidden editor,
    // out of reach of the window's shortcuts (undo among them). It goes back to the view.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(tb), static_cast<QAbstractItemView *>(htview),
                                    static_cast<QAbstractItemView *>(sheetlistview)})
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, view, [view](QWidget *editor) {
            if (editor && editor->hasFocus() && !editor->isVisible()) view->setFocus(Qt::OtherFocusReason);
        });

    createundoactions();
    createtoolbaraction();
    connectcolumndrag();
    reset();
    // The window opens with the current sheet's tab marked.
    if (data_->currentdataindex) markTab(int(sheetlistview->datalist().indexOf(*data_->currentdataindex)));
}

VlmTablePanel::~VlmTablePanel()
{
    // The base's destructor hides the views after the window's own parts have gone, and
    // a view then brings its scroll range up to date (after a step that emptied the
    // sheet, for one): a bar moving then called back into the half-gone window, which
    // crashed. Nothing of the window's own is called back from here on.
    for (QObject *child : findChildren<QObject *>()) QObject::disconnect(child, nullptr, this, nullptr);
    pagingLink_ = {};
    tb->removeEventFilter(this);
    // Commands refer to the window; they go before the views they refresh, and their
    // going tells no one.
    QObject::disconnect(undoStack, nullptr, nullptr, nullptr);
    delete undoStack;
    undoStack = nullptr;
}

QIcon VlmTablePanel::skinIcon(const QString &name) const
{
    // A skin without a picture for the name gives the action none.
    const QString file = QStringLiteral(":/%1/%2_%1.svg").arg(skinstyle, name);
    QIcon icon;
    if (QFile::exists(file)) icon.addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

void VlmTablePanel::createundoactions()
{
    // The actions are the window's own, not the stack's, so their prefixes follow a
    // switch of language.
    undoStack = new QUndoStack(this);
    undoStack->setUndoLimit(10);
    // Enabled while the stack has a step to take back (or again).
    auto stepAction = [this](const char *keys, const char *ico, void (QUndoStack::*step)(),
                             void (QUndoStack::*possible)(bool), bool now) {
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setIcon(skinIcon(QString::fromLatin1(ico)));
        actionIcons_.emplace_back(action, ico);
        action->setEnabled(now);
        // A value still being typed is taken as its own step first, as before any of
        // the window's steps: undo takes back that step (redo brings it again). The
        // undo of the step before refreshed the views under the open editor, which
        // closed it, and the value typed was gone without a word.
        connect(action, &QAction::triggered, this, [this, step] {
            finishEdits();
            (undoStack->*step)();
        });
        connect(undoStack, possible, action, &QAction::setEnabled);
        return action;
    };
    undoAction = stepAction("Ctrl+Z", "undo", &QUndoStack::undo, &QUndoStack::canUndoChanged, undoStack->canUndo());
    redoAction = stepAction("Ctrl+Shift+Z", "redo", &QUndoStack::redo, &QUndoStack::canRedoChanged, undoStack->canRedo());
    connect(undoStack, &QUndoStack::undoTextChanged, this, &VlmTablePanel::updateundotexts);
    connect(undoStack, &QUndoStack::redoTextChanged, this, &VlmTablePanel::updateundotexts);
    updateundotexts();
    tabtool->redotolbar->addAction(undoAction);
    tabtool->redotolbar->addAction(redoAction);
    addAction(undoAction);
    addAction(redoAction);
}

void VlmTablePanel::updateundotexts()
{
    // "Undo" and "Redo", followed by the text of the step they take back or again; the
    // steps keep their fixed English texts, shown in the language of the moment.
    auto prefixed = [](const char *prefix, const QString &step) {
        return step.isEmpty() ? tr_(prefix) : tr_(prefix) + u' ' + tr_(step.toUtf8().constData());
    };
    undoAction->setText(prefixed(QT_TRANSLATE_NOOP("VlmTablePanel", "Undo"), undoStack->undoText()));
    redoAction->setText(prefixed(QT_TRANSLATE_NOOP("VlmTablePanel", "Redo"), undoStack->redoText()));
}

void VlmTablePanel::createtoolbaraction()
{
    QWidget *logbar = tabtool->tabtoolbar;
    // The catalogue in its order, which is the order on the bars; a row of the window
    // is on no bar (its shortcut acts in the window), a row of none on the menus only.
    const ActionRow rows[] = {
        {"actionAddSheet", QT_TRANSLATE_NOOP("VlmTablePanel", "NewSheet"), toolbar2, &VlmTablePanel::addsheet, "newsheet", nullptr},
        {"actionDelSheet", QT_TRANSLATE_NOOP("VlmTablePanel", "DelSheet"), toolbar2, &VlmTablePanel::deletesheet, "delete", nullptr},
        {"actionAscending", QT_TRANSLATE_NOOP("VlmTablePanel", "Ascending"), toolbar, &VlmTablePanel::sortAscending, "ascending", nullptr},
        {"actionDescending", QT_TRANSLATE_NOOP("VlmTablePanel", "Descending"), toolbar, &VlmTablePanel::sortDescending, "descending", nullptr},
        {"actioninsertcol", QT_TRANSLATE_NOOP("VlmTablePanel", "NewCol"), toolbar, &VlmTablePanel::insertColumn, "insertcolumn", "Ctrl+i"},
        {"actionDelCols", QT_TRANSLATE_NOOP("VlmTablePanel", "DelCols"), toolbar, &VlmTablePanel::deleteColumns, "deletecolumn", nullptr},
        {"actionDelRows", QT_TRANSLATE_NOOP("VlmTablePanel", "DelRows"), toolbar, &VlmTablePanel::deleteRows, "deleterow", nullptr},
        {"actionDropNanRows", QT_TRANSLATE_NOOP("VlmTablePanel", "DropNanRows"), toolbar, &VlmTablePanel::deletenanrows, "dropnan", nullptr},
        {"actionEval", QT_TRANSLATE_NOOP("VlmTablePanel", "Eval"), toolbar_eval, &VlmTablePanel::dataeval, "eval", nullptr},
        {"actiondatalookup", QT_TRANSLATE_NOOP("VlmTablePanel", "DataLookup"), toolbar, &VlmTablePanel::datalookup, "query", nullptr},
        {"actionfindreplace", QT_TRANSLATE_NOOP("VlmTablePanel", "Replace"), toolbar, &VlmTablePanel::seekandswap, "replace", nullptr},
        {"actionAutoFill", QT_TRANSLATE_NOOP("VlmTablePanel", "AutoFill"), toolbar, &VlmTablePanel::autofill, "autofill", nullptr},
        {"actionCopydata", QT_TRANSLATE_NOOP("VlmTablePanel", "CopyData"), toolbar, &VlmTablePanel::copydata, "copy", "Ctrl+C"},
        {"actionPastedata", QT_TRANSLATE_NOOP("VlmTablePanel", "Patse"), this, &VlmTablePanel::pastedata, nullptr, "Ctrl+V"},
        {"actionsimplestatics", QT_TRANSLATE_NOOP("VlmTablePanel", "Statics"), toolbar_eval, &VlmTablePanel::simplestatics, "statics", nullptr},
        {"actionstandard", QT_TRANSLATE_NOOP("VlmTablePanel", "Normalization"), toolbar_eval, &VlmTablePanel::normalization, "norm", nullptr},
        {"actionCov", QT_TRANSLATE_NOOP("VlmTablePanel", "Cov"), toolbar_eval, &VlmTablePanel::evalCov, "cov", nullptr},
        {"actionCorr", QT_TRANSLATE_NOOP("VlmTablePanel", "Corr"), toolbar_eval, &VlmTablePanel::evalCorr, "corr", nullptr},
        {"actionMarkovchain", QT_TRANSLATE_NOOP("VlmTablePanel", "Markovchain"), toolbar_eval, &VlmTablePanel::markovchaingroup, "chain", nullptr},
        {"actionValuecount", QT_TRANSLATE_NOOP("VlmTablePanel", "Counts"), toolbar_eval, &VlmTablePanel::valuecount, "count", nullptr},
        {"actionSplitCol", QT_TRANSLATE_NOOP("VlmTablePanel", "Split"), toolbar, &VlmTablePanel::splitColumn, "split", nullptr},
        {"actionpivot", QT_TRANSLATE_NOOP("VlmTablePanel", "Pivot"), toolbar_sheet, &VlmTablePanel::sheetpivot, "pivot", nullptr},
        {"actionunpivot", QT_TRANSLATE_NOOP("VlmTablePanel", "UnPivot"), toolbar_sheet, &VlmTablePanel::sheetunpivot, "unpivot", nullptr},
        {"actiondestribe", QT_TRANSLATE_NOOP("VlmTablePanel", "Des"), toolbar_eval, &VlmTablePanel::datadestribe, "des", nullptr},
        {"actionolsfit", QT_TRANSLATE_NOOP("VlmTablePanel", "OLSFit"), toolbar_eval, &VlmTablePanel::smOLSfit, "ols", nullptr},
        {"actionmanualaddlog", QT_TRANSLATE_NOOP("VlmTablePanel", "Addlog"), logbar, &VlmTablePanel::manualaddlog, "log", "Ctrl+d"},
        {"actionclearlog", QT_TRANSLATE_NOOP("VlmTablePanel", "clearlog"), logbar, &VlmTablePanel::clearlog, "clear", nullptr},
        {"actionshowlog", QT_TRANSLATE_NOOP("VlmTablePanel", "showlog"), logbar, &VlmTablePanel::showlog, "show", nullptr},
        {"actionexportlog", QT_TRANSLATE_NOOP("VlmTablePanel", "exportlog"), logbar, &VlmTablePanel::exportvlmlog, "export", nullptr},
        {"actioncopysheet", QT_TRANSLATE_NOOP("VlmTablePanel", "copy sheet"), toolbar_sheet, &VlmTablePanel::copysheet, "copy", nullptr},
        {"actiontranscope", QT_TRANSLATE_NOOP("VlmTablePanel", "transcope"), nullptr, &VlmTablePanel::transcope, nullptr, nullptr},
        {"actionrenamefields", QT_TRANSLATE_NOOP("VlmTablePanel", "renamefields"), nullptr, &VlmTablePanel::renamefields, nullptr, nullptr},
        {"actionconcat", QT_TRANSLATE_NOOP("VlmTablePanel", "Concat"), toolbar_sheet, &VlmTablePanel::concattable, "concat", nullptr},
        {"actionmergetable", QT_TRANSLATE_NOOP("VlmTablePanel", "Merge"), toolbar_sheet, &VlmTablePanel::mergetable, "merge", nullptr},
        {"actionsynthesizedata", QT_TRANSLATE_NOOP("VlmTablePanel", "DataSheet"), toolbar_sheet, &VlmTablePanel::generatesheet, "createDT", nullptr},
        {"actiontimesum", QT_TRANSLATE_NOOP("VlmTablePanel", "TimeSum"), this, &VlmTablePanel::timesum, nullptr, "Alt+Q"},
    };
    buildActions(rows);
}

VLMAction *VlmTablePanel::addoneAction(const QString &obname, const QString &text, QWidget *actionwidget, bool Checkable,
                                       void (VlmTablePanel::*callback)())
{
    auto *action = new VLMAction(this);
    action->setObjectName(obname);
    action->setToolTip(text);
    action->setCheckable(Checkable);
    action->setText(text);
    if (callback)
        connect(action, &QAction::triggered, this, [this, callback] {
            try {
                // A toolbar button takes no focus, nor does a shortcut: the value being
                // typed in a cell would be dropped by the step's refresh.
                finishEdits();
                (this->*callback)();
            } catch (const std::exception &e) {
                printfailure(errorText(e));
            }
        });
    if (actionwidget) actionwidget->addAction(action);
    return action;
}

void VlmTablePanel::buildActions(std::span<const ActionRow> rows)
{
    for (const ActionRow &row : rows) {
        VLMAction *action = addoneAction(QString::fromLatin1(row.obname), tr_(row.text),
                                         row.bar && row.bar != this ? row.bar : nullptr, false, row.callback);
        if (row.ico) {
            action->setIcon(skinIcon(QString::fromLatin1(row.ico)));
            actionIcons_.emplace_back(action, row.ico);
        }
        if (row.shortcut) {
            // On the window too, so the shortcut acts also while the action's tool tab
            // is not shown; not in other windows.
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        actioncontainer.insert(action->objectName(), action);
        actionTexts_.emplace_back(action, row.text);
    }
}

void VlmTablePanel::retranslate()
{
    for (int i = 0; i < tabtool->count() && i < int(std::size(kToolTabs)); ++i) tabtool->setTabText(i, tr_(kToolTabs[i]));
    for (const auto &[action, text] : actionTexts_) {
        action->setText(tr_(text));
        action->setToolTip(tr_(text));
    }
    updateundotexts();
    htview->htmodel->retranslate();
}

void VlmTablePanel::followSkin()
{
    const QString style = vlmtheme().icostyle();
    if (style == skinstyle) return;
    skinstyle = style;
    for (const auto &[action, ico] : actionIcons_) action->setIcon(skinIcon(QString::fromLatin1(ico)));
}

void VlmTablePanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The window was made with the icon style of its day; the theme's style sheet
    // reaching it says the theme may have changed since.
    if (event->type() == QEvent::StyleChange) followSkin();
    DocumentWidget::changeEvent(event);
}

void VlmTablePanel::setDialogs(std::unique_ptr<TableDialogs> dialogs) { dialogs_ = std::move(dialogs); }

void VlmTablePanel::setItemPath(const ItemPath &path)
{
    DocumentWidget::setItemPath(path);
    sheetlistview->sheetinfo = path.itemOnly();
    emit itemPathChanged(path);
}

void VlmTablePanel::activateWindow()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            if (sub->isMinimized()) sub->showNormal();
            break;
        }
    DocumentWidget::activateWindow();
}

VlmArray &VlmTablePanel::currentsheet() { return data_->viewdf(); }

void VlmTablePanel::printfailure(const QString &message) { logging::printLine(message, logging::Console::Err); }

bool VlmTablePanel::pushCommand(QUndoCommand *command)
{
    auto *sheetCommand = dynamic_cast<SheetCommand *>(command);
    if (!sheetCommand) {
        undoStack->push(command);
        return true;
    }
    // The step runs before it enters the stack, and a failed one never does: pushed and
    // then dropped, it pushed the oldest step out at the undo limit and took the steps to
    // redo with it, though it changed nothing. No box for a failed step: the command has
    // written why to the error output (the log's console lines), and the sheet is as it was.
    sheetCommand->redo();
    if (!sheetCommand->flag) {
        delete sheetCommand;
        return false;
    }
    sheetCommand->skipRedoOnce();
    undoStack->push(command);
    return true;
}

// ============================================================================
// Refresh and paging
// ============================================================================

void VlmTablePanel::reset()
{
    // Resetting the tab strip's model drops its current tab, as any model reset does: a
    // refresh marks no tab of its own, and only the steps that select a tab (a new empty
    // sheet, a pivot, value counts, an unpivot, a deletion and its undo) mark one after
    // it. A query, a time sum, a combined or handed-over sheet and a rename leave the
    // strip without a marked tab until the user chooses one; the tab no longer follows
    // the current sheet, which had a query seem to select its result's tab.
    tbmodel->reset();
    htview->htmodel->reset();
    sheetlistview->listmodel->reset();
    tabtool->updatelabel(tbmodel->sheetRows(), tbmodel->columnCount());
}

void VlmTablePanel::markTab(int row)
{
    if (row < 0 || row >= sheetlistview->datalist().size()) return;
    const QSignalBlocker quiet(sheetlistview->selectionModel());
    sheetlistview->selectionModel()->setCurrentIndex(sheetlistview->listmodel->index(row),
                                                     QItemSelectionModel::ClearAndSelect);
}

void VlmTablePanel::resetview()
{
    tbmodel->resetview();
    htview->htmodel->reset();
    tabtool->updatelabel(tbmodel->sheetRows(), tbmodel->columnCount());
}

void VlmTablePanel::dataviewupdate()
{
    const QString name = sheetlistview->currentIndex().data(Qt::DisplayRole).toString();
    if (name.isEmpty() || !data_->contains(name)) return;
    data_->updateViewsheet(name);
    connectPaging(false);
    tb->verticalScrollBar()->setValue(0);
    tb->horizontalScrollBar()->setValue(0);
    tbmodel->currentgroup = 0;
    resetview();
    connectPaging(true);
    tb->clearSelection();
}

void VlmTablePanel::followWorkbook(bool sheetsChanged)
{
    // A step kept here would undo into whatever sheet now bears its sheet's name, or put a
    // deleted sheet back over one added since. A step selects its own sheet first, so
    // another current sheet does not disturb it.
    if (sheetsChanged) undoStack->clear();
    connectPaging(false);
    tb->verticalScrollBar()->setValue(0);
    tb->horizontalScrollBar()->setValue(0);
    tbmodel->currentgroup = 0;
    reset();
    // The sheets changed outside the window: the tab of the sheet shown is marked.
    if (data_->currentdataindex) markTab(int(sheetlistview->datalist().indexOf(*data_->currentdataindex)));
    connectPaging(true);
    tb->clearSelection();
}

void VlmTablePanel::connectPaging(bool on)
{
    if (pagingLink_) disconnect(pagingLink_);
    pagingLink_ = {};
    if (on) pagingLink_ = connect(verticalScrollBar, &QScrollBar::valueChanged, this, &VlmTablePanel::updategroup);
}

void VlmTablePanel::restorescroll(std::optional<int> vertical, std::optional<int> horizontal)
{
    // A step's undo or redo shows its page and then the scroll positions it kept. The
    // bottom of a page (where turning back a page leaves the bar) turned to the next page
    // once put back, so an edit made there was shown one page on, out of sight.
    const bool paging = bool(pagingLink_);
    connectPaging(false);
    if (vertical) tb->verticalScrollBar()->setValue(*vertical);
    if (horizontal) tb->horizontalScrollBar()->setValue(*horizontal);
    if (paging) connectPaging(true);
}

void VlmTablePanel::finishEdits()
{
    if (finishingEdits_) return;
    finishingEdits_ = true;
    const auto done = qScopeGuard([this] { finishingEdits_ = false; });
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(tb), static_cast<QAbstractItemView *>(htview),
                                    static_cast<QAbstractItemView *>(sheetlistview)}) {
        // The editor with the focus (a child of the view's viewport), else the one of the
        // current cell; only an editor the view has open for a cell.
        QWidget *editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != view->viewport()) editor = editor->parentWidget();
        if (!editor || view->indexWidget(view->indexAt(editor->geometry().center())) != editor)
            editor = view->indexWidget(view->currentIndex());
        if (!editor) continue;
        // As the delegate does when its editor loses the focus: commit, then close.
        emit view->itemDelegate()->commitData(editor);
        emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void VlmTablePanel::updategroup()
{
    const int maxvalue = verticalScrollBar->maximum();
    const int current = verticalScrollBar->value();
    const bool turns = (current == 0 && tbmodel->page() > 0) ||
                       (current != 0 && current == maxvalue && tbmodel->page() < tbmodel->groups() - 1);
    // A page turn shows other rows under an open editor and closed it without commit: the
    // value being typed was lost. It is taken first (a cell edit step, which shows its page
    // and scroll position again, from which the page is then turned).
    if (turns) finishEdits();
    const auto cursor = cellCursor();
    connectPaging(false);
    if (current == 0) {
        if (tbmodel->page() > 0) {
            tbmodel->currentgroup = tbmodel->page() - 1;
            resetview();
            verticalScrollBar->setValue(maxvalue);
            keepCellCursor(cursor, false);
        }
    } else if (current == maxvalue) {
        if (tbmodel->page() < tbmodel->groups() - 1) {
            tbmodel->currentgroup = tbmodel->page() + 1;
            resetview();
            verticalScrollBar->setValue(0);
            keepCellCursor(cursor, true);
        }
    }
    connectPaging(true);
}

void VlmTablePanel::scrolltotop()
{
    finishEdits();
    const auto cursor = cellCursor();
    connectPaging(false);
    tbmodel->currentgroup = 0;
    verticalScrollBar->setValue(0);
    resetview();
    keepCellCursor(cursor, true);
    connectPaging(true);
}

void VlmTablePanel::scrolltobottom()
{
    finishEdits();
    const auto cursor = cellCursor();
    connectPaging(false);
    tbmodel->currentgroup = std::max(tbmodel->groups() - 1, 0);
    resetview();
    // The bar takes the last page's range now, not at the view's delayed layout: a last
    // page of a few rows has none to scroll, and the bar put back to 0 then, with the
    // paging connected again, turned back a page, so the last rows were never shown.
    tb->doItemsLayout();
    connectPaging(true);
    verticalScrollBar->setValue(verticalScrollBar->maximum());
    keepCellCursor(cursor, false);
}

bool VlmTablePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tb && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && keyTurnsPage(key->key())) return true;
    }
    return DocumentWidget::eventFilter(watched, event);
}

bool VlmTablePanel::keyTurnsPage(int key)
{
    // The bar moves only within a page: on the first row of a page shown from its top (as
    // a turn onward leaves it) Up had nowhere to go, and on the last row shown at the
    // bottom Down neither, so the keys never left the page.
    const bool back = key == Qt::Key_Up || key == Qt::Key_PageUp;
    if (!back && key != Qt::Key_Down && key != Qt::Key_PageDown) return false;
    const QModelIndex at = tb->currentIndex();
    if (!at.isValid()) return false;
    if (back ? at.row() != 0 || tbmodel->page() == 0
             : at.row() != tbmodel->rowCount() - 1 || tbmodel->page() >= tbmodel->groups() - 1)
        return false;
    finishEdits();
    const auto cursor = cellCursor();
    connectPaging(false);
    tbmodel->currentgroup = tbmodel->page() + (back ? -1 : 1);
    resetview();
    tb->doItemsLayout();
    verticalScrollBar->setValue(back ? verticalScrollBar->maximum() : 0);
    keepCellCursor(cursor, !back);
    tb->selectionModel()->select(tb->currentIndex(), QItemSelectionModel::ClearAndSelect);
    connectPaging(true);
    return true;
}

std::optional<std::pair<qint64, int>> VlmTablePanel::cellCursor() const
{
    const QModelIndex at = tb->currentIndex();
    if (!at.isValid()) return std::nullopt;
    return std::make_pair(qint64(tbmodel->page()) * FrameModel::ROW_BATCH_COUNT + at.row(), at.column());
}

void VlmTablePanel::keepCellCursor(const std::optional<std::pair<qint64, int>> &cursor, bool atTop)
{
    // The refresh of a page turn or jump dropped the cell cursor, and the next arrow or
    // page key started again from the first row of the page, which took the bar to the top
    // and turned back a page. The cursor stays on its row where the page shown holds it,
    // else on the row shown at the edge the page was entered by, so the keys move on from
    // there; it is put without scrolling the cells.
    const int rows = tbmodel->rowCount();
    if (!cursor || rows == 0 || cursor->second >= tbmodel->columnCount()) return;
    tb->doItemsLayout();
    const qint64 first = qint64(tbmodel->page()) * FrameModel::ROW_BATCH_COUNT;
    int row = 0;
    if (cursor->first >= first && cursor->first < first + rows) {
        row = int(cursor->first - first);
    } else {
        row = tb->rowAt(atTop ? 0 : tb->viewport()->height() - 1);
        if (row < 0) row = atTop ? 0 : rows - 1;
    }
    const bool scrolls = tb->hasAutoScroll();
    tb->setAutoScroll(false);
    tb->selectionModel()->setCurrentIndex(tbmodel->index(row, cursor->second), QItemSelectionModel::NoUpdate);
    tb->setAutoScroll(scrolls);
}

// A selection in one table clears the other; clearing a table (which itself signals a
// change) must not clear the selection just made in the other one.
void VlmTablePanel::setHTsection()
{
    if (tb->selectionModel()->hasSelection()) htview->clearSelection();
}
void VlmTablePanel::setTBsection()
{
    if (htview->selectionModel()->hasSelection()) tb->clearSelection();
}

void VlmTablePanel::resizecolumn(int index, int, int newSize)
{
    tb->setColumnWidth(index, newSize);
    htview->setColumnWidth(index, newSize);
}

// ============================================================================
// Edits
// ============================================================================

void VlmTablePanel::edittablevalue(const CellEdit &valueinfo) { pushCommand(new Edittablevaluecommand(this, valueinfo)); }

namespace {

// The tab an expression step is given: the marked one, else the tab of the sheet shown.
// A refresh after a rename, a query, a time sum or a handed-over sheet leaves no tab
// marked, and the step, handed no tab (-1), was refused with "No sheet is shown." while
// the sheet was on view: a Func formula or Eval did nothing.
int shownTab(MyListview *tabs, const VlmTbModel &book)
{
    const QModelIndex marked = tabs->currentIndex();
    if (marked.isValid()) return marked.row();
    return book.currentdataindex ? int(tabs->datalist().indexOf(*book.currentdataindex)) : -1;
}

} // namespace

void VlmTablePanel::columndataeval(int column, const QString &expression)
{
    // A Func cell left holding blanks only counts as cleared: no assignment of nothing
    // to be refused.
    if (expression.trimmed().isEmpty()) return;
    // Expressions name columns by their letters.
    const QString letter = currentsheet().mapindextocol(column);
    const QString assignment = QStringLiteral("%1=%2").arg(letter, expression);
    pushCommand(new Dataevalcommand(this, assignment, shownTab(sheetlistview, workbook())));
}

namespace {

// A type change of fewer cells is made at once; a larger one on a worker under a progress
// dialog (a column of 10^7 numbers took 13 s to become a category column, one of 10^7
// texts 7 s to become dates, with the window frozen).
constexpr qint64 kConvertAtOnceCells = qint64(1) << 20;

} // namespace

std::optional<std::vector<VlmArray::TypeConversion>> VlmTablePanel::convertUnderProgress(const VlmArray &sheet, const QStringList &letters,
                                                                                         const QString &newtype, bool &cancelled)
{
    cancelled = false;
    if (sheet.data().rows() * letters.size() < kConvertAtOnceCells) return std::nullopt;
    std::vector<VlmArray::TypeConversion> made;
    try {
        cancelled = !runUnderProgress(this, {QStringLiteral("typeProgress"), tr_("Update Type"), tr_("Converting the columns..."), letters.size()},
                                      [&](const std::atomic<bool> &stop, RunProgress &progress) {
                                          for (const QString &letter : letters) {
                                              if (stop) return;
                                              made.push_back(sheet.convertedcolumn(letter, newtype));
                                              ++progress.done;
                                          }
                                      });
    } catch (const std::exception &) {
        // A column the sheet lacks goes through the step itself, which tells why.
        return std::nullopt;
    }
    if (cancelled) return std::nullopt;
    return made;
}

void VlmTablePanel::updatetype(int column, const QString &oldtype, const QString &newtype)
{
    bool cancelled = false;
    std::optional<std::vector<VlmArray::TypeConversion>> made =
        convertUnderProgress(currentsheet(), {currentsheet().mapindextocol(column)}, newtype, cancelled);
    if (cancelled) return;
    pushCommand(new Updatetypecommand(this, column, oldtype, newtype,
                                      made ? std::optional(std::move(made->front())) : std::nullopt));
}

void VlmTablePanel::editsheetname(const QString &oldname, const QString &newname)
{
    pushCommand(new Updatesheetnamecommand(this, oldname, newname));
}

// ============================================================================
// Sheets
// ============================================================================

void VlmTablePanel::sortAscending() { sortbycolumn(true); }
void VlmTablePanel::sortDescending() { sortbycolumn(false); }

QStringList VlmTablePanel::selectedLetters() const
{
    QStringList letters;
    if (const auto cols = htview->selectedCols()) {
        // The sheet's letters listed once: a look-up per column lists them all, and the
        // fill dialog of 8000 selected columns came up after 1.4 s.
        const QStringList all = data_->viewdf().columns();
        for (int c : *cols) letters << all.value(c);
    }
    return letters;
}

void VlmTablePanel::sortbycolumn(bool ascending)
{
    const QStringList letters = selectedLetters();
    if (letters.isEmpty()) return;
    pushCommand(new Sortbycolumncommand(this, letters, ascending));
}

void VlmTablePanel::insertColumn()
{
    const auto cols = htview->selectedCols();
    // At the first column of the selection as the header table reports it, else last.
    const int at = cols && !cols->empty() ? cols->front() : int(currentsheet().colcount());
    pushCommand(new InsertColumncommand(this, at));
}

void VlmTablePanel::deleteColumns()
{
    const auto cols = htview->selectedCols();
    if (!cols || qint64(cols->size()) >= currentsheet().colcount()) return;
    pushCommand(new DeleteColumnscommand(this, *cols));
}

void VlmTablePanel::deleteRows()
{
    const auto rows = tb->selectedRows();
    if (!rows) return;
    // The data table's rows are rows of the shown page; the command takes sheet rows.
    std::vector<qint64> existrows;
    for (int r : *rows) existrows.push_back(tbmodel->realindex(r, 0).first);
    pushCommand(new DeleteRowscommand(this, existrows));
    // A page past the new end is not left shown.
    tbmodel->currentgroup = tbmodel->page();
}

void VlmTablePanel::deletenanrows()
{
    pushCommand(new Deletenanrowscommand(this));
    tbmodel->currentgroup = tbmodel->page();
}

void VlmTablePanel::dataeval()
{
    // The query dialog, with the completer the query shares: an expression typed in one
    // is offered again in the other.
    DataLookupdailog dialog(this, linecompleter, tr_("Data Eval"), windowIcon(), workbook().columns());
    const std::optional<QString> text = dialog.getValue();
    if (!text || text->isEmpty()) return;
    compModel->appendRow(new QStandardItem(*text));
    pushCommand(new Dataevalcommand(this, *text, shownTab(sheetlistview, workbook())));
}

void VlmTablePanel::transcope()
{
    pushCommand(new Transcopecommand(this));
}

PlotData VlmTablePanel::getplotdata(const FigureRequest &request) const
{
    static const QStringList colData{QStringLiteral("1DHist")};
    static const QStringList meshData{
        QStringLiteral("PcolormeshChart"), QStringLiteral("ContourChart"), QStringLiteral("ContourShadeChart"),
        QStringLiteral("Imshow"),          QStringLiteral("FrameHstg"),    QStringLiteral("Heatmap"),
        QStringLiteral("KdeChart"),        QStringLiteral("Violin"),       QStringLiteral("Box"),
        QStringLiteral("Wireframe3D"),     QStringLiteral("Surface3D"),    QStringLiteral("Event")};
    static const QStringList snsData{QStringLiteral("SNS_DIS"), QStringLiteral("SNS_PAIR"), QStringLiteral("SNS_Violin")};

    const VlmArray &sheet = data_->viewdf();
    if (snsData.contains(request.figtype)) return sheet.deepcopy();
    const auto selected = htview->selectedCols();
    QStringList letters;
    if (selected) {
        const QStringList all = sheet.columns();   // once, not a listing per column
        for (int c : *selected) letters << all.value(c);
    }
    if (colData.contains(request.figtype) || meshData.contains(request.figtype)) {
        // The figure entrance shows this text as it stands, so it is raised translated, as
        // the builders raise theirs.
        if (letters.isEmpty()) throw ValueError(QCoreApplication::translate("PlotBuilder", "no data selected"));
        if (meshData.contains(request.figtype)) return sheet.getitem(letters);
        std::vector<VlmSeriers> columns;
        for (const QString &letter : letters) columns.push_back(sheet.getcolitem(letter));
        return RoleData{{QStringLiteral("Y"), std::move(columns)}};
    }
    if (letters.isEmpty()) return std::monostate{};
    const QStringList roles = sheet.xylabel();
    QStringList kept;
    // The role by the selected position itself (finding each letter among the sheet's
    // letters again took the square of the columns).
    for (int i = 0; i < letters.size(); ++i)
        if (request.datalabel.contains(roles.value((*selected)[size_t(i)]))) kept << letters[i];
    RoleData out;
    if (kept.isEmpty()) return out;
    // The columns are shared until they are handed over, which copies each once.
    VlmArray part = sheet.getitem(kept, false);
    part.deletenanrows();
    const QStringList partRoles = part.xylabel();
    const QStringList partLetters = part.columns();
    for (const QString &role : request.datalabel) {
        std::vector<VlmSeriers> columns;
        for (int j = 0; j < partRoles.size(); ++j)
            if (partRoles[j] == role) columns.push_back(part.getcolitem(partLetters[j]));
        if (!columns.empty()) out.emplace_back(role, std::move(columns));
    }
    return out;
}

QStringList VlmTablePanel::labelRoles()
{
    return {QStringLiteral("X"),     QStringLiteral("Y"),    QStringLiteral("Z"),
            QStringLiteral("yerr"),  QStringLiteral("xerr"), QStringLiteral("color"),
            QStringLiteral("size"),  QStringLiteral("label"), QStringLiteral("weights")};
}

QStringList VlmTablePanel::typeNames()
{
    return {QStringLiteral("object"), QStringLiteral("int64"), QStringLiteral("float64"), QStringLiteral("datetime64"),
            QStringLiteral("bool")};
}

void VlmTablePanel::setaslabel(const QString &role)
{
    const QStringList letters = selectedLetters();
    if (letters.isEmpty()) return;
    pushCommand(new Setaslabelcommand(this, role, letters));
}

void VlmTablePanel::settypeas(const QString &type)
{
    const QStringList letters = selectedLetters();
    if (letters.isEmpty()) return;
    const std::vector<int> selected = *htview->selectedCols();
    bool cancelled = false;
    std::optional<std::vector<VlmArray::TypeConversion>> made = convertUnderProgress(currentsheet(), letters, type, cancelled);
    if (cancelled) return;
    pushCommand(new Settypeascommand(this, letters, selected, type, std::move(made)));
}

QMenu *VlmTablePanel::listviewmenu()
{
    auto *menu = new VLMMenu(sheetlistview);
    menu->addAction(actioncontainer.value(QStringLiteral("actionAddSheet")));
    if (sheetlistview->datalist().size() >= 2) menu->addAction(actioncontainer.value(QStringLiteral("actionDelSheet")));
    menu->addAction(actioncontainer.value(QStringLiteral("actioncopysheet")));
    menu->addAction(actioncontainer.value(QStringLiteral("actionsynthesizedata")));
    return menu;
}

QMenu *VlmTablePanel::allmenu(bool headerTable)
{
    auto *menu = new VLMMenu(this);
    QStringList names;
    if (headerTable) {
        auto *labels = menu->addMenu(QCoreApplication::translate("VlmTablePanel", "Set Label As"));
        labels->setObjectName(QStringLiteral("menuSetlabel"));
        for (const QString &role : labelRoles()) {
            QAction *a = labels->addAction(role);
            a->setObjectName(QStringLiteral("actionsetas") + role);
            connect(a, &QAction::triggered, this, [this, role] { setaslabel(role); });
        }
        auto *types = menu->addMenu(QCoreApplication::translate("VlmTablePanel", "Set Type As"));
        types->setObjectName(QStringLiteral("menuSettype"));
        for (const QString &type : typeNames()) {
            QAction *a = types->addAction(type);
            a->setObjectName(QStringLiteral("actionsettypeas") + type);
            connect(a, &QAction::triggered, this, [this, type] { settypeas(type); });
        }
        names = {QStringLiteral("actionAscending"),   QStringLiteral("actionDescending"), QStringLiteral("actioninsertcol"),
                 QStringLiteral("actionDelCols"),     QStringLiteral("actionCopydata"),   QStringLiteral("actionAutoFill"),
                 QStringLiteral("actionrenamefields"), QStringLiteral("actionDelRows"),   QStringLiteral("actionDropNanRows"),
                 QStringLiteral("actionPastedata"),   QStringLiteral("actiontranscope")};
    } else {
        names = {QStringLiteral("actionCopydata"), QStringLiteral("actionDelRows"), QStringLiteral("actionDropNanRows"),
                 QStringLiteral("actionPastedata"), QStringLiteral("actiontranscope")};
    }
    for (const QString &name : names)
        if (QAction *a = actioncontainer.value(name)) menu->addAction(a);
    return menu;
}

void VlmTablePanel::addsheet() { pushCommand(new AddEmptysheetcommand(this)); }

void VlmTablePanel::deletesheet()
{
    if (sheetlistview->datalist().size() <= 1) return;
    // The sheet of the marked tab; with no tab marked nothing is deleted.
    const QModelIndex tab = sheetlistview->currentIndex();
    const QString name = tab.data(Qt::DisplayRole).toString();
    if (!tab.isValid() || name.isEmpty()) return;
    pushCommand(new Deletesheetcommand(this, tab.row(), name));
}

void VlmTablePanel::copysheet() { pushCommand(new velmora::copysheet(this)); }

void VlmTablePanel::generatesheet()
{
    const std::optional<GenerateParm> parm = dialogs_->generateSheet(this);
    if (!parm) return;
    if (parm->mode == u"empty") {
        // The empty sheet's cells are numbers too (NaN), so it has the generated sheet's
        // bound: each count may reach 10^9, and a product the memory cannot hold was
        // allocated and filled until the system stopped the program.
        if (qint64(parm->rows) * parm->cols > SynthesizeData::kMaxCells) {
            printfailure(QCoreApplication::translate("VlmTablePanel",
                                                     "A generated sheet holds at most %1 cells; %2 rows x %3 columns is too large.")
                             .arg(SynthesizeData::kMaxCells)
                             .arg(parm->rows)
                             .arg(parm->cols));
            return;
        }
        pushCommand(new AddEmptysheetcommand(this, parm->cols, parm->rows));
    }
    else if (parm->data)
        pushCommand(new AddDataSheet(this, *parm->data));
}

void VlmTablePanel::dragdropsheet(const ItemPath &sheet)
{
    if (!getpj || !sheet.sheet) return;
    try {
        VlmArray copy = getpj(sheet).deepcopy();
        pushCommand(new Addsheetwithallinfocommand(this, *sheet.sheet, std::move(copy)));
    } catch (const std::exception &e) {
        printfailure(QCoreApplication::translate("VlmTablePanel", "The sheet %1 could not be copied: %2").arg(describe(sheet), errorText(e)));
    }
}

// ============================================================================
// Analysis log
// ============================================================================

void VlmTablePanel::updatelog(const std::optional<QString> &log, const std::optional<QString> &info)
{
    if (info) data_->appendlog(*info);
    if (log) data_->appendlog(*log);
    preview->setLog(data_->vlmlog);
    showLogPane();
    if (info || log) emit logchanged();
}

void VlmTablePanel::showlog()
{
    if (frame->isHidden()) showLogPane();
    else frame->hide();
}

void VlmTablePanel::showLogPane()
{
    frame->show();
    // The splitter lets the log pane be dragged shut: it then counts as shown at a width
    // of 0, also once hidden and shown again, so showing the log (an entry, a clear,
    // "showlog") showed nothing and no button brought the pane back. It takes the width
    // of its size hint again; a pane the user left open keeps its width.
    if (!splitter->isVisible()) return;
    splitter->refresh();
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2 || sizes[1] > 0) return;
    const int pane = std::clamp(frame->sizeHint().width(), frame->minimumWidth(), frame->maximumWidth());
    splitter->setSizes({std::max(sizes[0] - pane, 0), pane});
}

void VlmTablePanel::clearlog()
{
    // The log's entries (statistics, fit reports, notes) are no undo step and the
    // workbook saves the log: a log holding any is cleared only once the user says so.
    if (data_->vlmlog != kLogHeading
        && !dialogs_->question(this, QCoreApplication::translate("VlmTablePanel", "clearlog"),
                               QCoreApplication::translate("VlmTablePanel", "Clear the analysis log? Its entries cannot be restored.")))
        return;
    const bool changed = data_->vlmlog != kLogHeading;
    data_->vlmlog = kLogHeading;
    preview->setLog(data_->vlmlog);
    showLogPane();
    if (changed) emit logchanged();
}

void VlmTablePanel::manualaddlog()
{
    const std::optional<QString> text = dialogs_->getText(this, QCoreApplication::translate("VlmTablePanel", "Customed log"), QCoreApplication::translate("VlmTablePanel", "text"));
    if (text && !text->isEmpty()) updatelog(*text);
}

void VlmTablePanel::exportvlmlog()
{
    // Without a documents folder the name stands alone, as a path joined to an empty
    // folder does: QDir of the empty text is the working folder and proposed "./name".
    const QString name = QStringLiteral("%1_log").arg(windowTitle());
    const QString proposed = defaultsPath.isEmpty() ? name : QDir(defaultsPath).filePath(name);
    const QString filename =
        dialogs_->getSaveFileName(this, QCoreApplication::translate("VlmTablePanel", "Export VLMLog"), proposed, QCoreApplication::translate("VlmTablePanel", "Markdown file (*.md)"));
    if (filename.isEmpty()) return;
    try {
        writeFileAtomically(filename, data_->vlmlog.toUtf8());
    } catch (const IOError &e) {
        throw IOError(QCoreApplication::translate("VlmTablePanel", "The log could not be written to %1: %2").arg(filename, e.message()));
    }
}

// ============================================================================
// Closing
// ============================================================================

void VlmTablePanel::closeEvent(QCloseEvent *event)
{
    emit closeSignal(itemPath(), windowTitle());
    event->accept();
}

// ============================================================================
// Opening from the project
// ============================================================================

VlmTablePanel *tableWindowOf(const WindowRegistry &windows, const std::shared_ptr<VlmTbModel> &book)
{
    if (!book) return nullptr;
    for (DocumentWindow *doc : windows.windows())
        if (auto *table = doc->widgettype() == u"Table" ? dynamic_cast<VlmTablePanel *>(doc) : nullptr;
            table && table->workbookPtr() == book)
            return table;
    return nullptr;
}

VlmTablePanel *createvlmtable(WindowRegistry &windows, VLMModel &project, const ItemPath &path, QWidget *parent,
                              const QString &defaultsPath, const QString &skinstyle)
{
    if (DocumentWindow *open = windows.window(path)) {
        open->activateWindow();
        return dynamic_cast<VlmTablePanel *>(open);
    }
    const ProjectItem item = project.getitem(path.itemOnly().toLocator());
    const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&item);
    if (!book) throw TypeError(QStringLiteral("%1 is not a workbook").arg(describe(path)));
    auto *panel = new VlmTablePanel(*book, path.itemOnly(), parent, defaultsPath, skinstyle);
    panel->getpj = [&project](const ItemPath &sheet) -> VlmArray & {
        const ProjectItem source = project.getitem(sheet.itemOnly().toLocator());
        const auto *sourcebook = std::get_if<std::shared_ptr<VlmTbModel>>(&source);
        if (!sourcebook) throw TypeError(QStringLiteral("%1 is not a workbook").arg(describe(sheet)));
        if (!sheet.sheet) throw KeyError(QStringLiteral("no sheet named"));
        return (*sourcebook)->at(*sheet.sheet);
    };
    // The item table's row of the workbook (its Events count) follows the window's edits.
    QObject::connect(panel->undoStack, &QUndoStack::indexChanged, &project, [&project, panel] {
        try {
            project.updateTableItem(panel->itemPath());
        } catch (const std::exception &e) {
            qCWarning(logger).noquote() << "the item table row of" << describe(panel->itemPath())
                                        << "could not be read again:" << errorText(e);
        }
    });
    QMdiSubWindow *sub = windows.open(panel, panel, QSize(800, 600));
    if (sub) sub->setWindowIcon(panel->windowIcon());
    panel->show();
    return panel;
}

} // namespace velmora
