#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "velmora/ui/stylesheet/theme.h"

#include "velmora/widget/basewidget/progressrun.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolButton>
#include <QCoreApplication>
#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

QString tr_(const char *text) { return QCoreApplication::translate("SampleRecordPanel", text); }

// An information record as a tool tip, one entry a line ("key : value"), as the record's
// text form has them. A line longer than a tool tip can show is cut in its middle with
// "…", and a value
// of many lines keeps its first five, the last cut with "…" (a file's property of 300 KB
// made a tip two million pixels wide, or as many lines high, that took a second to lay
// out at every hover); every other entry stays whole.
QString tipOf(const Record &info)
{
    constexpr qsizetype longest = 120, linesPerEntry = 5;
    const QChar ellipsis(0x2026);
    QStringList out;
    for (const auto &[key, value] : info) {
        const QStringList lines = (key + QStringLiteral(" : ") + value.asString()).split(u'\n');
        for (qsizetype i = 0; i < std::min(lines.size(), linesPerEntry); ++i) {
            QString line = lines[i];
            if (line.size() > longest) {
                // Cut in the middle: the key and the value's start stay, and so does its
                // end (the file's name at the end of a long path).
                qsizetype head = longest * 2 / 3, tail = longest - head;
                if (line.at(head - 1).isHighSurrogate())
                    --head;
                if (line.at(line.size() - tail).isLowSurrogate())
                    --tail;
                line = line.left(head) + ellipsis + line.right(tail);
            } else if (i == linesPerEntry - 1 && lines.size() > linesPerEntry) {
                line += ellipsis;
            }
            out << line;
        }
    }
    return out.join(u'\n');
}

QString fixed2(double v) { return pyfixed(v, 2); }

// The time of the last sample: (n - 1) / fs.
double lastTime(const VlmChannel &ch)
{
    const qint64 n = ch.size();
    return n < 2 ? 0.0 : double(n - 1) / ch.fs();
}

} // namespace

// ---- status bar and tool bar ---------------------------------------------------------

const std::vector<SampleAction> &sampleActionTable()
{
    static const std::vector<SampleAction> table{
        {"actionreset", QT_TRANSLATE_NOOP("SampleRecordPanel", "Reset"), false, "reset", "reset", nullptr},
        {"actionPSD", QT_TRANSLATE_NOOP("SampleRecordPanel", "PSD"), false, "signalpsd", "psd", nullptr},
        {"actiontranstotb", QT_TRANSLATE_NOOP("SampleRecordPanel", "to Table"), false, "transtotable", "export", nullptr},
        {"actiontomat", QT_TRANSLATE_NOOP("SampleRecordPanel", "ToMatFile"), false, "exportdata", "E-matlab", nullptr},
        {"actionDetrend", QT_TRANSLATE_NOOP("SampleRecordPanel", "Detrend"), false, "datadetrend", "detrend", nullptr},
        {"actionreverse", QT_TRANSLATE_NOOP("SampleRecordPanel", "Reverse"), false, "signalreverse", "reverse", nullptr},
        {"actionallhist", QT_TRANSLATE_NOOP("SampleRecordPanel", "Hist"), false, "allpointhist", "histogram", nullptr},
        {"actionIVcurve", QT_TRANSLATE_NOOP("SampleRecordPanel", "I-V"), false, "ivcurve", "iv", nullptr},
        {"actiondropdata", QT_TRANSLATE_NOOP("SampleRecordPanel", "dropdata"), false, "dropdatamultirange", "dropdate", nullptr},
        {"actionconcat", QT_TRANSLATE_NOOP("SampleRecordPanel", "concat"), false, "concatsweep", "concat", nullptr},
        {"actionextendcursors", QT_TRANSLATE_NOOP("SampleRecordPanel", "extend Cursors"), false, "extendcursor",
         "arrowsbirection", nullptr},
        {"actionbringcursors", QT_TRANSLATE_NOOP("SampleRecordPanel", "Bring Cursors"), false, "bringcursors", "cursor",
         "Ctrl+L"},
        {"actionbringcursor1", QT_TRANSLATE_NOOP("SampleRecordPanel", "Bring Cursor1"), false, "bringcursor1", "cursor1",
         nullptr},
        {"actionbringcursor2", QT_TRANSLATE_NOOP("SampleRecordPanel", "Bring Cursor2"), false, "bringcursor2", "cursor2",
         nullptr},
        {"actionautoscale", QT_TRANSLATE_NOOP("SampleRecordPanel", "autoscale"), false, "autoscale", "scale", nullptr},
        {"actionnanoporeanalysis", QT_TRANSLATE_NOOP("SampleRecordPanel", "Nanopore"), true, "openParmDialog", "extract",
         nullptr},
        {"actiondenoise", QT_TRANSLATE_NOOP("SampleRecordPanel", "denoise"), true, "denoise", "denoise", nullptr},
        {"actiondfilter", QT_TRANSLATE_NOOP("SampleRecordPanel", "Filter"), true, "filter", "fillter", nullptr},
        {"actionfitbaseline", QT_TRANSLATE_NOOP("SampleRecordPanel", "Baseline"), true, "fitbaseline", "baseline", nullptr},
        {"actioneval", QT_TRANSLATE_NOOP("SampleRecordPanel", "eval"), true, "dataeval", "eval", nullptr},
        {"actionsuperfreq", QT_TRANSLATE_NOOP("SampleRecordPanel", "superlets"), true, "superlesTimeFreq", "splets", nullptr},
        {"actiontomanul", QT_TRANSLATE_NOOP("SampleRecordPanel", "daravevevidazod "), true, "transtomanual", "nanopore",
         nullptr},
        {"actiontomusic", QT_TRANSLATE_NOOP("SampleRecordPanel", "ToMusic "), true, "tomusic", "music", nullptr},
    };
    return table;
}

VlmSamData copySamData(const VlmSamData &data, bool withSamples)
{
    std::vector<std::pair<QString, VlmDataSweep>> sweeps;
    for (const auto &[sweepname, sweep] : data) {
        ChannelMap channels;
        for (const auto &[chname, ch] : sweep.channelmap()) {
            NdArray samples = ch.data().isReadOnly() || !withSamples ? ch.data() : ch.data().copy();
            channels.insert(chname, VlmChannel(std::move(samples), Record(ch.info())));
        }
        sweeps.emplace_back(sweepname, VlmDataSweep(std::move(channels), sweep.sweepname()));
    }
    VlmSamData out(std::move(sweeps));
    out.fileinfo() = Record(data.fileinfo());
    return out;
}

// ---- construction --------------------------------------------------------------------

SampleRecordPanel::SampleRecordPanel(QWidget *parent, const QString &skin) : QMainWindow(parent)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 420);
    skinstyle = skin.isEmpty() ? QStringLiteral("blue") : skin;
    tag.insert(QStringLiteral("widgettype"), Value(QStringLiteral("RawDataFigure")));

    statusbar = new DataStatusbar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(statusbar);
    statusbar->progressbar->hide();
    // The values of every channel at cursor 1 take the room the bar has and are cut at
    // its edge; the whole line is the label's tool tip. A sweep of 64 channels made the
    // line 8700 pixels wide, and the window could not be made narrower than that.
    statusbar->valuelabe->setMinimumWidth(1);
    ratebutton = new QToolButton(statusbar);
    ratebutton->setObjectName(QStringLiteral("ratebutton"));
    ratebutton->hide();   // shown with a channel
    statusbar->addPermanentWidget(ratebutton);
    connect(ratebutton, &QToolButton::clicked, this, [this] { asksamplingrate(); });

    toolBarAnalysis = addnewtoolbar(QStringLiteral("Analysis"), Qt::RightToolBarArea);
    for (QToolBar *bar : {toolBar, toolBarAnalysis})
        connect(bar, &QToolBar::orientationChanged, this, [this] { drawExtensionButtons(); });
    drawExtensionButtons();

    pw = new TracePlot(this);
    verticalLayout_3->addWidget(pw);
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, [this] { updateview(); });

    btn_start = new QPushButton(tr_("Play"), this);
    btn_start->setFixedSize(60, 30);
    btn_pause = new QPushButton(tr_("Stop"), this);
    btn_pause->setFixedSize(60, 30);
    s_label = new QLabel(tr_("speed"), this);
    s_label->setFixedHeight(30);
    speed_Combox = new QComboBox(this);
    speed_Combox->setFixedSize(100, 30);
    speed_Combox->addItems({QStringLiteral("0.1x"), QStringLiteral("0.2x"), QStringLiteral("0.5x"),
                            QStringLiteral("1x"), QStringLiteral("2x")});
    speed_Combox->setCurrentIndex(3);
    slider = new QSlider(Qt::Horizontal, this);
    hLayout_view = new QHBoxLayout();
    hLayout_view->addWidget(btn_start);
    hLayout_view->addWidget(btn_pause);
    hLayout_view->addWidget(s_label);
    hLayout_view->addWidget(speed_Combox);
    hLayout_view->addWidget(slider);
    verticalLayout_3->addLayout(hLayout_view);

    connect(&timer, &QTimer::timeout, this, [this] { update_view_range(); });
    connect(btn_start, &QPushButton::clicked, this, [this] { viewstart(); });
    connect(btn_pause, &QPushButton::clicked, this, [this] { viewpause(); });
    connect(slider, &QSlider::sliderMoved, this, [this](int v) { slider_changed(v); });

    connect(this, &SampleRecordPanel::edited, this, [this] { ++editcount_; });

    traceTimer_.setInterval(40);
    connect(&traceTimer_, &QTimer::timeout, this, [this] { onTraceProgress(); });
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({130, 470});
}

SampleRecordPanel::~SampleRecordPanel()
{
    traceTimer_.stop();
    dropTraces();
}

QToolBar *SampleRecordPanel::addnewtoolbar(const QString &obname, Qt::ToolBarArea area)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(obname);
    bar->setWindowTitle(obname);
    bar->setMinimumSize(40, 40);
    addToolBar(area, bar);
    return bar;
}

QIcon SampleRecordPanel::skinIcon(const QString &ico) const
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/%1/%2_%1.svg").arg(skinstyle, ico), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

std::optional<std::function<void()>> SampleRecordPanel::operation(const QString &name)
{
    static const QHash<QString, void (SampleRecordPanel::*)()> own{
        {QStringLiteral("reset"), &SampleRecordPanel::reset},
        {QStringLiteral("extendcursor"), &SampleRecordPanel::extendcursor},
        {QStringLiteral("bringcursors"), &SampleRecordPanel::bringcursors},
        {QStringLiteral("bringcursor1"), &SampleRecordPanel::bringcursor1},
        {QStringLiteral("bringcursor2"), &SampleRecordPanel::bringcursor2},
        {QStringLiteral("autoscale"), &SampleRecordPanel::autoscale},
    };
    const auto it = own.constFind(name);
    if (it == own.constEnd())
        return std::nullopt;
    auto fn = it.value();
    return [this, fn] { (this->*fn)(); };
}

void SampleRecordPanel::createtoolbaraction()
{
    actions.clear();
    actioncontainer.clear();
    for (const SampleAction &row : sampleActionTable()) {
        const QString text = tr_(row.text);
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.obname));
        action->setToolTip(text);
        action->setCheckable(false);
        action->setText(text);
        const std::optional<std::function<void()>> fn = operation(QString::fromLatin1(row.callback));
        if (!fn)
            throw AttributeError(QStringLiteral("'%1' object has no attribute '%2'")
                                     .arg(QString::fromLatin1(metaObject()->className()).section(u':', -1),
                                          QString::fromLatin1(row.callback)));
        if (*fn)
            connect(action, &QAction::triggered, this, [call = *fn] { call(); });
        else
            action->setEnabled(false);
        (row.analysis ? toolBarAnalysis : toolBar)->addAction(action);
        action->setIcon(skinIcon(QString::fromLatin1(row.ico)));
        if (row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        addAction(action);
        actions.push_back(&row);
        actioncontainer.insert(action->objectName(), action);
    }
}

// ---- binding and drawing -------------------------------------------------------------

void SampleRecordPanel::setmodel(std::shared_ptr<VlmSamData> datas)
{
    // Every channel is drawn against its time axis: a rate that is no positive number
    // is refused before anything is bound.
    for (const auto &[sweepname, sweep] : *datas)
        for (const auto &[chname, ch] : sweep.channelmap()) {
            double rate = 0;
            try {
                rate = ch.fs();
            } catch (const Error &) {
                rate = 0;
            }
            if (!(rate > 0) || !std::isfinite(rate))
                throw ValueError(tr_("Channel %1 of sweep %2 has no valid sampling rate.").arg(chname, sweepname));
        }
    // The backup shares the samples, made read-only: it costs no copy, and the first
    // write through any array sharing them (the item's, a view's) copies them first,
    // so the backup keeps the samples as they were bound.
    for (auto &[sweepname, sweep] : *datas)
        for (auto &[chname, ch] : sweep.channelmap())
            if (!ch.data().isReadOnly())
                ch.data().freeze();
    backupdata_ = std::make_shared<VlmSamData>(copySamData(*datas, false));
    model = std::make_unique<SampleRecordModel>(std::move(datas));
    buildtree();
    if (!model->currentviewchannel)
        return;   // a file without channels shows an empty plot
    addcurose();
    const VlmChannel &ch = model->viewdata();
    slider->setRange(0, int(std::min(lastTime(ch), double(std::numeric_limits<int>::max()))));
    ptr = 0;
}

void SampleRecordPanel::updateview()
{
    const auto [sweep, channel] = getcurrentTreeSelected();
    if (!channel)
        return;
    if (sweep != currentview.first || channel != currentview.second) {
        model->updateview(*sweep, *channel);
        // The cursors take the time span of the channel now shown: left at the first
        // channel's, they could not reach the later part of a longer one (nor playback,
        // which stops at their bound) and stayed beyond the end of a shorter one.
        if (cv1 && cv2)
            updatecurosebound();
        updateplot();
        currentview = {sweep, channel};
    }
}

std::shared_ptr<trace::MinMaxPyramid> SampleRecordPanel::traceOf(const QString &sweep, const QString &channel)
{
    const VlmChannel &ch = (*model->model)[sweep][channel];
    const QPair<QString, QString> key{sweep, channel};
    auto it = traces_.find(key);
    // A pyramid over samples that were replaced since is built again.
    if (it != traces_.end() && it.value()->samples().sharesStorageWith(ch.data()) &&
        it.value()->size() == ch.data().size())
        return it.value();
    if (it != traces_.end()) {
        it.value()->cancel();
        traces_.erase(it);
    }
    auto pyramid = std::make_shared<trace::MinMaxPyramid>(ch.data().ndim() == 1 ? ch.data() : ch.data().reshaped({ch.data().size()}));
    pyramid->build();
    traces_.insert(key, pyramid);
    return pyramid;
}

void SampleRecordPanel::prepareEdit() { dropTraces(); }

bool SampleRecordPanel::runEdit(qint64 samples, const QString &title, const QString &label,
                                const std::function<void(const std::function<bool()> &stopped)> &work)
{
    if (samples < kLongEditSamples) {
        work([] { return false; });
        return true;
    }
    editRunning_ = true;
    stopEdit_.store(false);
    const quint64 edits = editcount_;
    QPointer<SampleRecordPanel> self(this);
    bool finished = false;
    try {
        finished = runUnderProgress(this, {QStringLiteral("editProgress"), title, label, 0},
                                    [&](const std::atomic<bool> &stop, RunProgress &) {
                                        // The dialog's Cancel, or a close of the window.
                                        work([&] { return stop.load() || stopEdit_.load(); });
                                    });
    } catch (...) {
        editRunning_ = false;
        throw;
    }
    editRunning_ = false;
    if (closeAfterEdit_) {
        // Closed while the work went: the work was stopped, and the window closes now.
        closeAfterEdit_ = false;
        QMetaObject::invokeMethod(this, [self] {
            if (!self) return;
            for (QWidget *p = self->parentWidget(); p; p = p->parentWidget())
                if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
                    sub->close();
                    return;
                }
            self->close();
        }, Qt::QueuedConnection);
        return false;
    }
    if (finished && editcount_ != edits) {
        // A tool's or a transfer's run that ended meanwhile wrote the channel: this work
        // read the samples before, and writing its result would undo that edit.
        statusbar->showMessage(tr_("The channel changed while the work went on; nothing was changed by it."));
        return false;
    }
    return finished;
}

void SampleRecordPanel::dropTraces()
{
    for (auto &p : traces_)
        p->cancel();
    traces_.clear();
    if (pw)
        pw->clearTrace();
}

void SampleRecordPanel::updateplot(bool autoscale_)
{
    VlmChannel &ch = model->viewdata();
    pw->setTrace(traceOf(*model->currentviewsweep, *model->currentviewchannel), ch.fs());
    pw->setXLimits(0, lastTime(ch));
    pw->yAxis->setLabel(ch.unit().isEmpty() ? ch.chname() : QStringLiteral("%1 (%2)").arg(ch.chname(), ch.unit()));
    pw->xAxis->setLabel(tr_("Time (s)"));
    guessbaselineandsignal();
    if (autoscale_)
        this->autoscale();
    showRate();
    showIdle();
    if (cv1)
        emit cv1->sigPositionChanged(cv1);
    // The build may end at any moment, also during this call: the follow-up (level
    // lines, a pending auto-range, the last redraw) always runs from the timer. The
    // redraw is queued like every other of this plot, so that an edit returns to the
    // event loop at once and redraws that follow it are drawn once.
    traceTimer_.start();
    pw->replot(QCustomPlot::rpQueuedReplot);
}

void SampleRecordPanel::onTraceProgress()
{
    const auto &pyramid = pw->pyramid();
    if (!pyramid) {
        traceTimer_.stop();
        return;
    }
    if (pyramid->ready())
        finishTrace();
    else
        pw->refreshTrace();
}

void SampleRecordPanel::finishTrace()
{
    traceTimer_.stop();
    if (pw->autoRangePending())
        pw->autoRange();
    if (levelsPending_)
        guessbaselineandsignal();
    pw->refreshTrace();
    // Now that the trace's samples are counted, the idle text tells of those not drawn.
    if (statusbar->currentMessage().isEmpty() || statusbar->currentMessage() == idleShown_)
        showIdle();
}

// ---- tree ----------------------------------------------------------------------------

void SampleRecordPanel::buildtree()
{
    treeWidget->header()->hide();
    treeWidget->setToolTip(tipOf(model->fileinfo()));
    treeWidget->setColumnCount(1);
    {
        const QSignalBlocker block(treeWidget);
        treeWidget->clear();
    }
    QTreeWidgetItem *first = nullptr;
    for (const QString &s : model->sweeps()) {
        auto *node = new QTreeWidgetItem(treeWidget);
        node->setText(0, s);
        const VlmDataSweep &sweep = (*model->model)[s];
        for (const QString &c : sweep.channels()) {
            auto *leaf = new QTreeWidgetItem();
            leaf->setToolTip(0, tipOf(sweep[c].info()));
            leaf->setText(0, c);
            node->addChild(leaf);
            if (!first)
                first = leaf;
        }
    }
    treeWidget->expandAll();
    if (first)
        treeWidget->setCurrentItem(first);
}

void SampleRecordPanel::refreshChannelTips()
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = treeWidget->topLevelItem(i);
        if (!model->model->contains(node->text(0)))
            continue;
        const VlmDataSweep &sweep = (*model->model)[node->text(0)];
        for (int k = 0; k < node->childCount(); ++k) {
            QTreeWidgetItem *leaf = node->child(k);
            if (sweep.channelmap().contains(leaf->text(0)))
                leaf->setToolTip(0, tipOf(sweep[leaf->text(0)].info()));
        }
    }
}

std::pair<std::optional<QString>, std::optional<QString>> SampleRecordPanel::getcurrentTreeSelected() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return {std::nullopt, std::nullopt};
    // Top-level entries are sweeps, also a sweep without channels.
    if (item->childCount() > 0 || !item->parent())
        return {item->text(0), std::nullopt};
    return {item->parent()->text(0), item->text(0)};
}

// ---- cursors and level lines ---------------------------------------------------------

QString SampleRecordPanel::cursortext(const QString &name, const QString &pos) { return name + u'\n' + pos; }

void SampleRecordPanel::addcurose()
{
    const QPen pen(QColor(QStringLiteral("#DAA520")), 3);
    const double x0 = xaxisrange().first;
    const double w = viewdx();
    const double t1 = lastTime(model->viewdata());
    cv1 = pw->addLine(Qt::Vertical, QStringLiteral("cv1"), pen, QColor(QStringLiteral("#DAA520")), 0.97, 1.0);
    cv1->setPos(x0 + w / 3);
    cv1->setBounds(0, t1);
    cv1->setLabelText(cursortext(QStringLiteral("tag1"), fixed2(cv1->value())));
    cv2 = pw->addLine(Qt::Vertical, QStringLiteral("cv2"), pen, QColor(QStringLiteral("#DAA520")), 0.97, 1.0);
    cv2->setPos(x0 + w / 3 * 2);
    cv2->setBounds(0, t1);
    cv2->setLabelText(cursortext(QStringLiteral("tag2"), QStringLiteral("\u0394 ") + fixed2(cv2->value() - cv1->value())));
    model->updatemask(cv1->value(), cv2->value());
    connect(cv1, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) { updatecurose(l); });
    connect(cv2, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) { updatecurose(l); });
}

QString SampleRecordPanel::valuetext(qint64 index) const
{
    // Every channel of the sweep on screen at the same position; a channel that is
    // shorter shows no value there.
    QStringList parts;
    const VlmDataSweep &sweep = model->viewsweep();
    for (const QString &c : sweep.channels()) {
        const VlmChannel &ch = sweep[c];
        if (index >= 0 && index < ch.size())
            parts << ch.valuestr(index);
        else
            parts << QStringLiteral("%1: -- %2").arg(ch.chname(), ch.unit());
    }
    return parts.join(u' ');
}

void SampleRecordPanel::updatecurose(TraceLine *ev)
{
    const double dt = cv2->value() - cv1->value();
    const QString gap = dt <= 1 ? fixed2(dt * 1000) + QStringLiteral(" ms") : fixed2(dt) + QStringLiteral(" s");
    if (ev->name() == u"cv1") {
        cv1->setLabelText(cursortext(QStringLiteral("tag1"), fixed2(cv1->value())));
        cv2->setLabelText(cursortext(QStringLiteral("tag2"), QStringLiteral("\u0394 ") + gap));
        const QString values = valuetext(qint64(std::trunc(cv1->value() * model->fs())));
        statusbar->valuelabe->setText(values);
        statusbar->valuelabe->setToolTip(values);
    } else if (ev->name() == u"cv2") {
        cv2->setLabelText(cursortext(QStringLiteral("tag2"), QStringLiteral("\u0394 ") + gap));
    }
    model->updatemask(cv1->value(), cv2->value());
    pw->replot(QCustomPlot::rpQueuedReplot);
    emit rangeChanged();
}

void SampleRecordPanel::updatecurosebound()
{
    const double t1 = lastTime(model->viewdata());
    cv1->setBounds(0, t1);
    cv2->setBounds(0, t1);
}

// The cursor actions do nothing in a window without cursors (an item without channels).
void SampleRecordPanel::bringcursors()
{
    if (!cv1 || !cv2)
        return;
    cv1->setPos(xaxisrange().first + viewdx() / 3);
    cv2->setPos(xaxisrange().first + viewdx() / 3 * 2);
}

void SampleRecordPanel::extendcursor()
{
    if (!cv1 || !cv2)
        return;
    cv1->setPos(xaxisrange().first);
    cv2->setPos(xaxisrange().second);
}

void SampleRecordPanel::bringcursor1()
{
    if (cv1)
        cv1->setPos(xaxisrange().first + viewdx() / 2);
}

void SampleRecordPanel::bringcursor2()
{
    if (cv2)
        cv2->setPos(xaxisrange().first + viewdx() / 2);
}

QString SampleRecordPanel::levelText(const TraceLine *line) const
{
    const QString unit = model->viewdata().unit(), value = fixed2(line->value());
    const bool base = line == baselinecurose;
    if (levelMoved_[base ? 0 : 1])
        return (base ? tr_("baseline %1 %2") : tr_("threshold %1 %2")).arg(value, unit);
    return (base ? tr_("baseline %1%2") : tr_("threshold %1%2")).arg(value, unit);
}

void SampleRecordPanel::addlevelline(double baseline, double signalstep)
{
    const QPen pen(QColor(Qt::red), 1);
    const auto [lo, hi] = pw->pyramid()->range(0, pw->pyramid()->size());
    levelMoved_[0] = levelMoved_[1] = false;
    baselinecurose = pw->addLine(Qt::Horizontal, QStringLiteral("baseline"), pen, QColor(QStringLiteral("#DAA520")), 0.5, 0.0);
    baselinecurose->setPos(baseline);
    baselinecurose->setLabelText(levelText(baselinecurose));
    baselinecurose->setBounds(lo, hi);
    levelcurose = pw->addLine(Qt::Horizontal, QStringLiteral("threshold"), pen, QColor(QStringLiteral("#DAA520")), 0.5, 0.0);
    levelcurose->setPos(signalstep);
    levelcurose->setLabelText(levelText(levelcurose));
    levelcurose->setBounds(lo, hi);
    connect(baselinecurose, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) { updatelevelline(l); });
    connect(levelcurose, &TraceLine::sigPositionChanged, this, [this](TraceLine *l) { updatelevelline(l); });
}

void SampleRecordPanel::updatelevelline(TraceLine *ev)
{
    if (ev->name() == u"baseline") {
        levelMoved_[0] = true;
        baselinecurose->setLabelText(levelText(baselinecurose));
    } else if (ev->name() == u"threshold") {
        levelMoved_[1] = true;
        levelcurose->setLabelText(levelText(levelcurose));
    }
}

void SampleRecordPanel::guessbaselineandsignal()
{
    const auto &pyramid = pw->pyramid();
    // The mean and the extremes come with the pyramid (NaN samples skipped); until it
    // is built the lines wait.
    const std::optional<double> mean = pyramid ? pyramid->mean() : std::nullopt;
    if (!mean) {
        levelsPending_ = true;
        return;
    }
    levelsPending_ = false;
    if (std::isnan(*mean)) {
        // No finite sample (an empty channel, or NaN only): there is no level to show.
        // The lines are hidden rather than left standing, where they showed the levels
        // and the unit of the channel drawn before as this one's.
        if (baselinecurose) {
            baselinecurose->setVisible(false);
            levelcurose->setVisible(false);
        }
        return;
    }
    const double b = *mean;
    const double level = b - b / 3;
    if (!baselinecurose) {
        addlevelline(b, level);
        return;
    }
    baselinecurose->setVisible(true);
    levelcurose->setVisible(true);
    const auto [lo, hi] = pyramid->range(0, pyramid->size());
    baselinecurose->setBounds(lo, hi);
    levelcurose->setBounds(lo, hi);
    baselinecurose->setPos(b);
    levelcurose->setPos(level);
    // A line already at its new level does not move and so was not relabelled: its label
    // kept the unit of the channel shown before (a channel in mV read "pA"). Both read in
    // the form of a moved line, as after every other placement here.
    levelMoved_[0] = levelMoved_[1] = true;
    baselinecurose->setLabelText(levelText(baselinecurose));
    levelcurose->setLabelText(levelText(levelcurose));
}

// ---- housekeeping --------------------------------------------------------------------

void SampleRecordPanel::showRate()
{
    const bool shown = model && model->currentviewchannel;
    ratebutton->setVisible(shown);
    if (!shown)
        return;
    ratebutton->setText(tr_("Sampling rate: %1 Hz").arg(QString::number(model->fs(), 'g', 15)));
    ratebutton->setToolTip(tr_("The rate at which the channel on view was sampled; click to correct it"));
}

void SampleRecordPanel::asksamplingrate()
{
    if (!model || !model->currentviewchannel)
        return;
    SampleRateDialog dialog(model->fs(), this);
    if (const std::optional<double> rate = dialog.getValue())
        setsamplingrate(*rate);
}

void SampleRecordPanel::setsamplingrate(double rate)
{
    if (!(rate > 0) || !std::isfinite(rate))
        throw ValueError(tr_("A sampling rate must be a positive number of hertz, not %1.").arg(rate));
    if (!model || !model->currentviewchannel)
        return;
    const double old = model->fs();
    if (rate == old)
        return;
    prepareEdit();
    for (auto &[sweepname, sweep] : *model->model)
        for (auto &[chname, ch] : sweep.channelmap())
            if (ch.fs() == old)
                ch.info().insert(QStringLiteral("fs"), rate);
    // The cursors keep their samples: their times scale with the rate.
    const double t1 = cv1 ? cv1->value() * old / rate : 0, t2 = cv2 ? cv2->value() * old / rate : 0;
    const VlmChannel &ch = model->viewdata();
    slider->setRange(0, int(std::min(lastTime(ch), double(std::numeric_limits<int>::max()))));
    if (cv1 && cv2) {
        updatecurosebound();
        cv1->setPos(t1);
        cv2->setPos(t2);
    }
    updateplot();
    // The entries' tool tips show each channel's rate: they kept the old one.
    refreshChannelTips();
    statusbar->showMessage(tr_("Sampling rate set to %1 Hz.").arg(QString::number(rate, 'g', 15)));
    emit edited();
}

void SampleRecordPanel::showIdle()
{
    // Samples that are not finite are left out of the curve, the ranges and the level
    // lines; the status bar says how many there are instead of "idle", in a line short
    // enough for the window's opening size beside the sampling rate (the longer one was
    // cut there, "...ranges and lev").
    const auto &pyramid = pw ? pw->pyramid() : nullptr;
    const std::optional<size_t> bad = pyramid ? pyramid->nonFinite() : std::nullopt;
    if (bad && *bad > 0) {
        // The count is worked out before the call: lupdate never finishes a translate()
        // whose arguments hold a template's member (numeric_limits<int>::max()).
        const int count = int(std::min<size_t>(*bad, size_t(std::numeric_limits<int>::max())));
        idleShown_ = QCoreApplication::translate("SampleRecordPanel",
                                                 "%n sample(s) are NaN or infinite and left out",
                                                 nullptr, count);
    } else
        idleShown_ = tr_("idle");
    statusbar->showMessage(idleShown_);
}

void SampleRecordPanel::setSkinstyle(const QString &style)
{
    if (style.isEmpty() || style == skinstyle)
        return;
    skinstyle = style;
    for (const SampleAction *row : actions)
        if (QAction *a = actioncontainer.value(QString::fromLatin1(row->obname)))
            a->setIcon(skinIcon(QString::fromLatin1(row->ico)));
}

void SampleRecordPanel::drawExtensionButtons()
{
    for (QToolBar *bar : {toolBar, toolBarAnalysis}) {
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        if (!more)
            continue;
        // Two chevrons pointing along the bar, as the style draws them.
        QPixmap arrows(12, 12);
        arrows.fill(Qt::transparent);
        QPainter p(&arrows);
        p.setPen(QPen(bar->palette().color(QPalette::ButtonText), 1.5));
        if (bar->orientation() == Qt::Vertical) {
            p.translate(12, 0);
            p.rotate(90);
        }
        for (double x : {2.5, 6.5}) {
            const QPointF chevron[] = {{x, 3}, {x + 3, 6}, {x, 9}};
            p.drawPolyline(chevron, 3);
        }
        p.end();
        more->setIcon(QIcon(arrows));
        // The button is only as wide as the style's extension extent: a theme's padding
        // of tool buttons would leave its arrows no room.
        more->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    }
}

void SampleRecordPanel::retranslate()
{
    const QString title = windowTitle();   // the item's name, not the form's
    retranslateUi(this);
    setWindowTitle(title);
    for (const SampleAction *row : actions)
        if (QAction *a = actioncontainer.value(QString::fromLatin1(row->obname))) {
            a->setText(tr_(row->text));
            a->setToolTip(a->text());
        }
    btn_start->setText(tr_("Play"));
    btn_pause->setText(tr_("Stop"));
    s_label->setText(tr_("speed"));
    if (model && model->currentviewchannel)
        pw->xAxis->setLabel(tr_("Time (s)"));
    if (baselinecurose && levelcurose) {
        baselinecurose->setLabelText(levelText(baselinecurose));
        levelcurose->setLabelText(levelText(levelcurose));
    }
    if (!idleShown_.isEmpty() && statusbar->currentMessage() == idleShown_)
        showIdle();
    showRate();
    pw->replot(QCustomPlot::rpQueuedReplot);
}

void SampleRecordPanel::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::StyleChange) {
        // A switch of theme reaches the open window as a change of style: its actions
        // take the new icon style at once, so none stands dark on a dark tool bar.
        setSkinstyle(vlmtheme().icostyle());
        // Once the bars have the new style's colours too.
        QMetaObject::invokeMethod(this, [this] { drawExtensionButtons(); }, Qt::QueuedConnection);
    }
}

void SampleRecordPanel::autoscale() { pw->autoRange(); }

void SampleRecordPanel::reset()
{
    // The project item takes the backup's content back (its view record and log stay),
    // so what the window shows and what the project saves stay the same item.
    prepareEdit();
    VlmSamData fresh = copySamData(*backupdata_);
    VlmSamData &item = *model->model;
    item.fileinfo() = fresh.fileinfo();
    static_cast<NamedMap<VlmDataSweep> &>(item) = std::move(static_cast<NamedMap<VlmDataSweep> &>(fresh));
    buildtree();
    if (model->currentviewchannel && item.contains(*model->currentviewsweep) &&
        item[*model->currentviewsweep].channelmap().contains(*model->currentviewchannel)) {
        // The time axis may be another again (joined sweeps, a corrected rate): the
        // cursors are bounded to it, so none stays beyond the restored trace, where the
        // view (which stops at the last sample) could neither show nor drag it.
        if (cv1 && cv2)
            updatecurosebound();
        // The slider spans the restored channel again, as when the item was bound: after
        // a corrected rate it kept the corrected span, and the rest of the restored
        // recording was out of its reach.
        const VlmChannel &ch = model->viewdata();
        slider->setRange(0, int(std::min(lastTime(ch), double(std::numeric_limits<int>::max()))));
        updateplot();
    }
    emit edited();
}

void SampleRecordPanel::closeEvent(QCloseEvent *event)
{
    if (editRunning_) {
        // An edit's work reads the channel on its thread: it is stopped first, and the
        // window closes once it has.
        closeAfterEdit_ = true;
        stopEdit_.store(true);
        event->ignore();
        return;
    }
    viewpause();
    traceTimer_.stop();
    dropTraces();
    pw->clearItems();
    cv1 = cv2 = baselinecurose = levelcurose = nullptr;
    emit closeSignal(info.toLocator(), windowTitle());
    event->accept();
}

// ---- playback ------------------------------------------------------------------------

void SampleRecordPanel::viewstart()
{
    timer.start(int(std::lround(speed_base[size_t(speed_Combox->currentIndex())] * 100)));
    btn_start->setEnabled(false);
}

void SampleRecordPanel::viewpause()
{
    timer.stop();
    btn_start->setEnabled(true);
}

void SampleRecordPanel::update_view_range()
{
    if (!cv1)
        return viewpause();
    const double w = viewdx();
    const double start = xaxisrange().first + w / 10;
    // A view whose right edge has reached the last sample is at the end of the data as
    // well: the view limits hold it there, so its start never passed the bound and the
    // timer ticked on without moving anything, "Play" disabled, until Stop was pressed.
    if (start > cv1->bounds().second || xaxisrange().second >= cv1->bounds().second) {
        logging::printLine(QStringLiteral("exceed the data range!"));
        viewpause();
        return;
    }
    ptr = start;
    slider->setValue(int(start));
    pw->panBy(w / 10);
}

void SampleRecordPanel::slider_changed(int)
{
    if (!cv1)
        return;
    ptr = slider->value();
    const double w = viewdx();
    const double start = ptr + w / 10;
    if (start > cv1->bounds().second) {
        logging::printLine(QStringLiteral("exceed the data range!"));
        viewpause();
        return;
    }
    pw->setXRange(start, start + w);
}

// ---- view range ----------------------------------------------------------------------

std::pair<double, double> SampleRecordPanel::xaxisrange() const
{
    const QCPRange r = pw->xRange();
    return {r.lower, r.lower + r.size()};
}

std::pair<double, double> SampleRecordPanel::yaxisrange() const
{
    const QCPRange r = pw->yRange();
    return {r.lower, r.lower + r.size()};
}

double SampleRecordPanel::viewdx() const { return pw->xRange().size(); }

double SampleRecordPanel::viewdy() const { return pw->yRange().size(); }

void SampleRecordPanel::endProgress()
{
    // A transfer's run or a tool that ended under an extraction took its bar away (and
    // an extraction's end the busy bar of a run still going), the work going on
    // without a sign of it.
    QProgressBar *bar = statusbar->progressbar;
    const std::optional<int> shown = progressStillShown();
    bar->setRange(0, shown.value_or(100));
    bar->setVisible(shown.has_value());
}

} // namespace velmora
