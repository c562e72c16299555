#include "velmora/widget/daravevevidazod/nanoporeform.h"

#include "core/errors.h"
#include "velmora/apps/tools/poreestimate.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/mainpanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

namespace {

// Keeps a read-only field at least as wide as the whole of its text, with the padding and
// border the theme's style sheet gives it (counted as the field's own size hint counts
// them), whenever the text, the font or the style changes: a width taken from the text
// alone left the style sheet's padding out and cut the last letters off.
class WholeTextWidth : public QObject {
public:
    // fitted runs after each change of the field's width.
    WholeTextWidth(QLineEdit *field, std::function<void()> fitted) : QObject(field), field_(field), fitted_(std::move(fitted))
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == field_ && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                                  event->type() == QEvent::Polish))
            fit();
        return false;
    }

private:
    void fit()
    {
        // QLineEdit's own margins beside the text: two pixels each side and the cursor.
        constexpr int kTextMargin = 2;
        const QMargins tm = field_->textMargins();
        const int text = field_->fontMetrics().horizontalAdvance(field_->text()) + 2 * kTextMargin + tm.left() +
                         tm.right() + 1;
        QStyleOptionFrame opt;
        opt.initFrom(field_);
        opt.rect = field_->rect();
        opt.lineWidth = field_->hasFrame() ? field_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field_) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        opt.features = QStyleOptionFrame::None;
        const QSize size = field_->style()->sizeFromContents(QStyle::CT_LineEdit, &opt,
                                                             QSize(text, field_->fontMetrics().height()), field_);
        if (field_->minimumWidth() != size.width()) {
            field_->setMinimumWidth(size.width());
            if (fitted_)
                fitted_();
        }
    }

    QLineEdit *field_;
    std::function<void()> fitted_;
};

// The script path is typed in its field: Return there ends the typing, as in any text
// field, and is not the window's shortcut of "Confirm", which confirmed the boundary
// points picked on the plot (or said "only one boundary!") while a path was being typed.
class OwnReturnKey : public QObject {
public:
    explicit OwnReturnKey(QWidget *field) : QObject(field) { field->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & ~Qt::KeypadModifier))
                event->accept();
        }
        return false;
    }
};

} // namespace


namespace {

const char *const kContext = "DaraveveVidaZodUi";

} // namespace

nanoporeform::VLMMenu::VLMMenu(QWidget *parent) : QMenu(parent)
{
    QFont f;
    f.setPointSize(10);
    setFont(f);
}

// ---- the action table ------------------------------------------------------------------

const std::vector<ToolboxAction> &toolboxActionTable()
{
#define T(text) QT_TRANSLATE_NOOP("DaraveveVidaZodUi", text)
    static const std::vector<ToolboxAction> table{
        {"actionloadmodel", T("Load"), false, false, "loadmodel", "import", "ctrl+O"},
        {"actionsavemodel", T("Save"), false, false, "savemodel", "save-file-option", "ctrl+S"},
        {"actionplotrawdata", T("RawPlot"), false, false, "plotrawdata", "lineview", nullptr},
        {"actionplotfitdata", T("FitPlot"), false, false, "plotrawdatawithfitdata", "corr", nullptr},
        {"actionautoscale", T("autoscale"), false, false, "autorange", "scale", nullptr},
        {"actionSigExtraction", T("Analysis"), false, false, "alysisDialog", "extract", nullptr},
        {"actionManualAdd", T("Manual"), false, true, "entrymanualsplit", "manual", nullptr},
        {"actionBringCurose", T("ShowCursor"), false, false, "bringcursors", "cursor", nullptr},
        {"actionaddsignal", T("addsignal"), false, false, "addsignal", "new", nullptr},
        {"actionresetallsignal", T("ResetAll"), false, false, "resetallsignal", "reset", nullptr},
        {"actionclearallsignal", T("ClearAll"), false, false, "deleteallsignal", "clear", nullptr},
        {"actionquerymarksig", T("query"), false, false, "querymarksignal", "query", nullptr},
        {"actionunmarksig", T("Unmark"), false, false, "unmarksignalall", nullptr, nullptr},
        {"actionResult", T("Result"), true, false, "exportTableResult", "show-table", nullptr},
        // The export of marked stages has its place in the Export menu.
        {"actionexportmarkerSinal", T("ExportMS"), true, false, "exportmarkersignal", nullptr, nullptr},
        {"actionExportRawData", T("ExportRawData"), true, false, "exportRawData", nullptr, nullptr},
        {"actionShowIPY", T("ShowIPY"), false, false, "startipythgon", "iPython", nullptr},
        {"actionInfoFig", T("InfoFig"), false, false, "buildstaticsFigure", "infochart", nullptr},
        {"actionHistFig", T("Hist"), false, false, "allpointhist", "histogram", nullptr},
        {"actionSTFT", T("STFT"), false, false, "stftallsignal", "stft", nullptr},
        {"actionPSD", T("PSD"), false, false, "signalPSD", "psd", nullptr},
        {"actionSuperlets", T("Superlets"), false, false, "superletsanalysis", "splets", nullptr},
        {"actionRCplots", T("rcplots"), false, false, "rcplotallsignal", nullptr, nullptr},
        {"actiondelsignal", T("del signal"), false, false, "deletesignal", "delete", nullptr},
    };
#undef T
    return table;
}

const QStringList &maintoolBarActions()
{
    static const QStringList names{"actionloadmodel", "actionsavemodel",   "menuExport",
                                   "actionplotrawdata", "actionplotfitdata", "actionautoscale"};
    return names;
}

const QStringList &autosignalToolBarActions()
{
    static const QStringList names{"actionSigExtraction",  "actionManualAdd",      "actionBringCurose",
                                   "actionaddsignal",      "actionresetallsignal", "actionclearallsignal",
                                   "actionquerymarksig",   "actionunmarksig"};
    return names;
}

const QStringList &analysisToolBarActions()
{
    static const QStringList names{"actionShowIPY", "actionInfoFig",   "actionHistFig", "actionPSD",
                                   "actionSTFT",    "actionSuperlets", "actionRCplots"};
    return names;
}

// ---- dialogs --------------------------------------------------------------------------------

void ToolboxDialogs::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QString ToolboxDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ToolboxDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString ToolboxDialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool ToolboxDialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void ActionContainer::insert(const QString &name, QAction *action)
{
    if (!map_.contains(name))
        order_ << name;
    map_.insert(name, action);
}

void ActionContainer::clear()
{
    map_.clear();
    order_.clear();
}

// ---- the shell --------------------------------------------------------------------------------

QString DaraveveVidaZodUi::translate(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

DaraveveVidaZodUi::DaraveveVidaZodUi(QWidget *, std::optional<Record> infoRecord)
    : QMainWindow(nullptr), dialogs_(std::make_unique<ToolboxDialogs>())
{
    setupUi(this);
    new OwnReturnKey(lineEdit_ipcwd_2);
    skinstyle = vlmtheme().icostyle();
    setqss();
    setWindowIcon(QIcon(QStringLiteral(":/blue/nanopore_blue.svg")));
    windowId_ = QString::number(quintptr(winId()));
    setWindowTitle(QStringLiteral("Daraveve Vidazod ID:") + windowId_);
    resize(1024, 768);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);

    statusbar = new DataStatusbar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(statusbar);
    Ui_nanoporeMain::statusbar = statusbar;
    statusbar->progressbar->hide();

    workmodel = QStringLiteral("signalmode");
    info = std::move(infoRecord);
    savefilename.reset();
    workfolder = QDir::currentPath();

    listView->setDragEnabled(false);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of text: the list lays out ten thousand signals at once.
    listView->setUniformItemSizes(true);
    connect(listView, &QWidget::customContextMenuRequested, this, [this] { listviewMenu(); });
    // The field shows the whole model name ("singleStepOriginal" in English), and the left
    // pane, 200 pixels at most as the form has it, grows as far as the field needs: in the
    // pane's 200 pixels the field was cut beside the English labels.
    new WholeTextWidth(lineEdit_model, [this] { fitStatusPane(); });

    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    tableView->verticalHeader()->setFixedWidth(50);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(tableView, &QWidget::customContextMenuRequested, this, [this] { tbmenu(); });

    connect(pbt_editermode, &QPushButton::clicked, this, [this] { changeeidtmode(); });

    pw = new ToolboxPlot;
    pw->setObjectName(QStringLiteral("pw"));
    verticalLayout->addWidget(pw);
}

DaraveveVidaZodUi::~DaraveveVidaZodUi() = default;

void DaraveveVidaZodUi::setDialogs(std::unique_ptr<ToolboxDialogs> dialogs) { dialogs_ = std::move(dialogs); }

QString DaraveveVidaZodUi::windowIdText() const { return windowId_; }

void DaraveveVidaZodUi::updatewindowTitle()
{
    if (!savefilename)
        return;
    setWindowTitle(QStringLiteral("Daraveve Vidazod    ") + *savefilename);
}

QIcon DaraveveVidaZodUi::skinIcon(const QString &ico) const
{
    QIcon icon;
    icon.addFile(iconPath(skinstyle, ico), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

void DaraveveVidaZodUi::addmenu()
{
    auto *menu = new nanoporeform::VLMMenu(this);
    menu->setObjectName(QStringLiteral("menuExport"));
    menu->setTitle(translate(kContext, "Export"));
    setIcon(menu, QStringLiteral("export"));
    menu->menuAction()->setObjectName(QStringLiteral("menuExport"));
    menuContainer.insert(QStringLiteral("menuExport"), menu);
    actioncontainer.insert(QStringLiteral("menuExport"), menu->menuAction());
}

void DaraveveVidaZodUi::createtoolbaraction()
{
    menuContainer.clear();
    actioncontainer.clear();
    actions.clear();
    addmenu();
    QMenu *exportMenu = menuContainer.value(QStringLiteral("menuExport"));
    for (const ToolboxAction &row : toolboxActionTable()) {
        const QString text = translate(kContext, row.text);
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.obname));
        action->setToolTip(text);
        action->setCheckable(row.checkable);
        action->setText(text);
        const std::optional<std::function<void()>> fn = operation(QString::fromLatin1(row.operation));
        if (!fn)
            throw AttributeError(QStringLiteral("'DaraveveVidaZod' object has no attribute '%1'")
                                     .arg(QString::fromLatin1(row.operation)));
        if (*fn)
            connect(action, &QAction::triggered, this, [call = *fn] { call(); });
        else
            action->setEnabled(false);
        if (row.exportMenu)
            exportMenu->addAction(action);
        if (row.ico)
            action->setIcon(skinIcon(QString::fromLatin1(row.ico)));
        if (row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        addAction(action);
        actions.push_back(&row);
        actioncontainer.insert(action->objectName(), action);
    }
    // "rcplots" is one of them as well: its batch is a run of the batch runner like the
    // other three frequency analyses, so it is switched off with them while one goes on.
    batchaction = QStringList{"actionSTFT", "actionPSD", "actionSuperlets", "actionRCplots", "actionSigExtraction"};
    for (const QString &name : maintoolBarActions())
        maintoolBar->addAction(actioncontainer[name]);
    for (QToolButton *button : maintoolBar->findChildren<QToolButton *>())
        button->setPopupMode(QToolButton::InstantPopup);
    for (const QString &name : autosignalToolBarActions())
        toolBar_autosignal->addAction(actioncontainer[name]);
    for (const QString &name : analysisToolBarActions())
        toolBar_analysis->addAction(actioncontainer[name]);
    // The pore-size calculator has no other entrance: it opens from the end of the
    // analysis tool bar, beside the other analysis tools. Its action stays out of the
    // action table and its container, which hold the toolbox's own actions.
    if (!actionPoreSize) {
        actionPoreSize = new QAction(this);
        actionPoreSize->setObjectName(QStringLiteral("actionPoreSize"));
        connect(actionPoreSize, &QAction::triggered, this, [this] { openPoreCalculator(); });
    }
    actionPoreSize->setText(translate(kContext, "Pore Size"));
    actionPoreSize->setToolTip(actionPoreSize->text());
    actionPoreSize->setIcon(skinIcon(QStringLiteral("nanopore")));
    toolBar_analysis->addAction(actionPoreSize);
}

void DaraveveVidaZodUi::openPoreCalculator()
{
    if (!poreCalculator) {
        poreCalculator = new Cacl(this);
        poreCalculator->setAttribute(Qt::WA_DeleteOnClose);
    }
    poreCalculator->show();
    poreCalculator->raise();
    poreCalculator->activateWindow();
}

std::optional<std::function<void()>> DaraveveVidaZodUi::operation(const QString &name)
{
    if (name == u"autorange")
        return [this] { autorange(); };
    if (name == u"bringcursors")
        return [this] { bringcursors(); };
    return std::nullopt;
}

// ---- mode and view ------------------------------------------------------------------------------

void DaraveveVidaZodUi::changeeidtmode()
{
    // Kept translated, under the form's context: the form names the button in the
    // interface's language, and an untranslated "Edit Mode" would stand in English in a
    // Chinese window after the first click.
    if (pbt_editermode->isChecked()) {
        pbt_editermode->setText(translate("nanoporeMain", "Edit Mode"));
        pbt_editermode->setStyleSheet(QStringLiteral("background-color:#d62728"));
    } else {
        pbt_editermode->setText(translate("nanoporeMain", "View Mode"));
        // The theme's own button: a white one would carry the dark themes' light text.
        pbt_editermode->setStyleSheet(QString());
    }
}

double DaraveveVidaZodUi::viewdx() const { return pw->xRange().size(); }

double DaraveveVidaZodUi::viewdy() const { return pw->yRange().size(); }

std::pair<double, double> DaraveveVidaZodUi::xaxisrange() const
{
    const QCPRange r = pw->xRange();
    return {r.lower, r.upper};
}

std::pair<double, double> DaraveveVidaZodUi::yaxisrange() const
{
    const QCPRange r = pw->yRange();
    return {r.lower, r.upper};
}

// ---- overlays -----------------------------------------------------------------------------------

void DaraveveVidaZodUi::bringcursors()
{
    if (!lr)
        return;
    const auto [x0, x1] = xaxisrange();
    const double w = x1 - x0;
    lr->setRegion(x0 + w / 5 * 2, x0 + w / 5 * 4);
}

void DaraveveVidaZodUi::bringcursor1()
{
    if (!cv1)
        return;
    const auto [x0, x1] = xaxisrange();
    cv1->setPos(x0 + (x1 - x0) / 2);
}

void DaraveveVidaZodUi::bringcursor2()
{
    if (!cv2)
        return;
    const auto [x0, x1] = xaxisrange();
    cv2->setPos(x0 + (x1 - x0) / 2);
}

void DaraveveVidaZodUi::addcurose()
{
    const QPen pen(QColor(QStringLiteral("#DAA520")), 3);
    const auto [x0, x1] = xaxisrange();
    const double w = x1 - x0;
    const qint64 n = traceSize();
    auto make = [&](const QString &name, double at) {
        TraceLine *line = pw->addLine(Qt::Vertical, name, pen, pen.color(), 0.97, 1);
        line->setPos(at);
        line->setLabelText(name);
        if (n > 0)
            line->setBounds(traceTime(0), traceTime(n - 1));
        return line;
    };
    cv1 = make(QStringLiteral("cv1"), x0 + w / 3);
    cv2 = make(QStringLiteral("cv2"), x0 + (w / 3) * 2);
}

void DaraveveVidaZodUi::addselecter()
{
    const auto [x0, x1] = xaxisrange();
    const double w = x1 - x0;
    lr = pw->addRegion(x0 + (w / 5) * 2, x0 + (w / 5) * 4, QPen(QColor(QStringLiteral("#2ca02c")), 5));
    const qint64 n = traceSize();
    if (n > 0)
        lr->setBounds(traceTime(0), traceTime(n - 1));
}

void DaraveveVidaZodUi::crosshair()
{
    vLine = pw->addFixedLine(Qt::Vertical, 0);
    hLine = pw->addFixedLine(Qt::Horizontal, 0);
}

void DaraveveVidaZodUi::autorange() { pw->autorange(); }

namespace {
// The sample of a start time: int(start * fs), truncated; IndexError past the trace.
qint64 startSample(double start, double fs, qint64 n)
{
    const qint64 index = qint64(std::trunc(start * fs));
    if (index < 0 || index >= n)
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(index).arg(n));
    return index;
}
} // namespace

void DaraveveVidaZodUi::addsigLabel(const QString &labelame, std::pair<double, double> values)
{
    RegionItem *band = pw->addRegion(values.first, values.second, QPen(QColor(QStringLiteral("#2ca02cff"))));
    band->setMovable(false);
    band->setLabel(labelame, Qt::black, 0.97);
}

void DaraveveVidaZodUi::addarrowlabel(const QString &, std::pair<double, double> values)
{
    const qint64 k = startSample(values.first, fs(), traceSize());
    pw->addArrow(traceTime(k), traceValue(k), Qt::red);
}

void DaraveveVidaZodUi::addsigmarker(const QString &, std::pair<double, double> values)
{
    if (!s1)
        throw ValueError(QStringLiteral("the marks of manual cutting are not on the plot"));
    const qint64 k = startSample(values.first, fs(), traceSize());
    ToolboxPlot::addMarkerPoint(s1, traceTime(k), traceValue(k));
}

// ---- views --------------------------------------------------------------------------------------

void DaraveveVidaZodUi::tbmenu()
{
    // The two entries are translated like the rest of the window (and its "del signal"
    // entry of the signal list), kept so: in English they would be the only English
    // words of a Chinese window.
    tbcontextMenu = new QMenu(this);
    auto make = [this](const char *name, const char *text, void (DaraveveVidaZodUi::*slot)()) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(translate(kContext, text));
        action->setCheckable(false);
        action->setText(translate(kContext, text));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    tbcontextMenu->addAction(
        make("marksig", QT_TRANSLATE_NOOP("DaraveveVidaZodUi", "Mark Signal"), &DaraveveVidaZodUi::marksignal));
    tbcontextMenu->addAction(
        make("unmarksig", QT_TRANSLATE_NOOP("DaraveveVidaZodUi", "UnMark Signal"), &DaraveveVidaZodUi::unmarksignal));
    tbcontextMenu->exec(QCursor::pos());
}

void DaraveveVidaZodUi::listviewMenu()
{
    listcontextMenu = new QMenu(this);
    listcontextMenu->addAction(actioncontainer[QStringLiteral("actiondelsignal")]);
    listcontextMenu->exec(QCursor::pos());
}

QList<int> DaraveveVidaZodUi::tbselrows() const
{
    QList<int> rows;
    if (!tableView->selectionModel())
        return rows;
    for (const QModelIndex &index : tableView->selectionModel()->selection().indexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    return rows;
}

int DaraveveVidaZodUi::currentsignalindex() const { return listView->currentIndex().row(); }

// ---- progress, events, style ----------------------------------------------------------------------

void DaraveveVidaZodUi::updateprogress(int index)
{
    statusbar->progressbar->setValue(index);
    if (index == 100) {
        statusbar->progressbar->hide();
        // The text is shown in the interface's language like its title, not as it stands:
        // a bare English word in a Chinese box (as the mode button's texts).
        dialogs().information(this, translate("DaraveveVidaZod", "Notice"), translate("DaraveveVidaZod", "finished!"));
    }
}

void DaraveveVidaZodUi::closeEvent(QCloseEvent *event)
{
    emit closesignal(windowId_);
    event->accept();
}

void DaraveveVidaZodUi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QMainWindow::keyPressEvent(event);
}

void DaraveveVidaZodUi::setqss() { setStyleSheet(CommonHelper::readQss(vlmtheme().qssfile())); }

void DaraveveVidaZodUi::retranslate()
{
    const QString title = windowTitle();   // the window's id or its model file, not the form's
    const QString console = dockWidget->windowTitle();
    retranslateUi(this);
    setWindowTitle(title);
    dockWidget->setWindowTitle(console);
    changeeidtmode();
    for (const ToolboxAction *row : actions)
        if (QAction *action = actioncontainer.value(QString::fromLatin1(row->obname))) {
            action->setText(translate(kContext, row->text));
            action->setToolTip(action->text());
        }
    if (QMenu *menu = menuContainer.value(QStringLiteral("menuExport")))
        menu->setTitle(translate(kContext, "Export"));
    if (actionPoreSize) {
        actionPoreSize->setText(translate(kContext, "Pore Size"));
        actionPoreSize->setToolTip(actionPoreSize->text());
    }
}

void DaraveveVidaZodUi::applySkin()
{
    for (const ToolboxAction *row : actions)
        if (row->ico)
            if (QAction *action = actioncontainer.value(QString::fromLatin1(row->obname)))
                action->setIcon(skinIcon(QString::fromLatin1(row->ico)));
    if (QMenu *menu = menuContainer.value(QStringLiteral("menuExport")))
        setIcon(menu, QStringLiteral("export"));
    if (actionPoreSize)
        actionPoreSize->setIcon(skinIcon(QStringLiteral("nanopore")));
}

void DaraveveVidaZodUi::fitStatusPane()
{
    const QMargins m = gridLayout->contentsMargins();
    int labels = 0;
    for (QLabel *l : {label_2, label_3, label_4})
        labels = std::max(labels, l->minimumSizeHint().width());
    const int needed =
        m.left() + m.right() + labels + std::max(0, gridLayout->horizontalSpacing()) + lineEdit_model->minimumWidth();
    widget->setMaximumWidth(std::max(200, needed));
}

void DaraveveVidaZodUi::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        fitStatusPane();   // the labels beside the field change with the language
    } else if (event->type() == QEvent::StyleChange && skinstyle != vlmtheme().icostyle()) {
        // The theme's style sheet reaches the window as a change of style.
        skinstyle = vlmtheme().icostyle();
        applySkin();
    }
}

} // namespace velmora
