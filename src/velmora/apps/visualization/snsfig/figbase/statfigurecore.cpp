#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/stats.h"
#include "velmora/_version.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/apps/visualization/vlmfig/base/figurefile.h"
#include "velmora/config/configparams.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollArea>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <exception>

VELMORA_LOGGER("velmora.apps.visualization.snsfig.figbase.statfigurecore")

namespace velmora::snsfig {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("Fig2DCore", text); }

const Record *matplotlibSettings() { return baseconfig().section(QStringLiteral("matplotlib")); }

// A size of the settings as a number; texts are converted, as float() does.
double settingSize(const Record *section, const char *key, double fallback)
{
    const QString k = QString::fromLatin1(key);
    if (!section || !section->contains(k)) return fallback;
    const Value &v = section->at(k);
    if (v.isNumber()) return v.toDouble();
    bool ok = false;
    const double d = v.asString().trimmed().toDouble(&ok);
    if (!ok) throw ValueError(QStringLiteral("could not convert string to float: %1").arg(v.repr()));
    return d;
}

// The resolution of the settings as a whole number, as int() takes it: a text must
// spell a whole number ("100.0" is refused).
int settingDpi(const Record *section)
{
    const QString k = QStringLiteral("figdpi");
    if (!section || !section->contains(k)) return 100;
    const Value &v = section->at(k);
    if (v.isInt()) return int(v.toInt());
    if (v.isNumber()) return int(std::trunc(v.toDouble()));
    bool ok = false;
    const int d = v.asString().trimmed().toInt(&ok);
    if (!ok) throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(v.repr()));
    return d;
}

} // namespace

QString cancelPlotText() { return QCoreApplication::translate("PlotBuilder", "Cancel plot"); }

Fig2DCoreSNS::Fig2DCoreSNS(const Record &) : FigureDocument(nullptr)
{
    setupUi(this);
    figversion = get_versions();
    const Record *section = matplotlibSettings();
    const Value fallback(QStringLiteral("default"));
    style = section ? section->value(QStringLiteral("pltstyle"), fallback) : fallback;
    skinstyle = vlmtheme().icostyle();
    setAttribute(Qt::WA_DeleteOnClose);
    // Nothing answers a right click outside the canvas.
    setContextMenuPolicy(Qt::CustomContextMenu);
    tag = Record{{QStringLiteral("widgettype"), QStringLiteral("figure")}};
    info = Record();
    // The plotting style, the rc file over it, the font embedding over both.
    rc_ = plot::RcParams::defaults();
    rc_.use_style_value(style);
    if (section && section->contains(QStringLiteral("mplrcpath"))) {
        try {
            rc_.read_rc_file(section->at(QStringLiteral("mplrcpath")).asString());
        } catch (const std::exception &e) {
            logging::printLine(errorText(e));
        }
    }
    defautrcparm();
    closewithoutconfirm = false;
}

Fig2DCoreSNS::~Fig2DCoreSNS() { releaseFigure(); }

void Fig2DCoreSNS::releaseFigure()
{
    // The store and the canvas go before the figure they serve.
    setupio_.reset();
    if (qsa) qsa->takeWidget();
    delete canvas;   // with the figure menu
    canvas = nullptr;
    figmenu = nullptr;
    fig_.reset();
}

void Fig2DCoreSNS::settag(const QString &figtype, const QString &figlabel)
{
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    tag = Record{{QStringLiteral("widgettype"), QStringLiteral("figure")},
                 {QStringLiteral("figtype"), figtype},
                 {QStringLiteral("fitenabled"), false},
                 {QStringLiteral("figlabel"), figlabel}};
    info = Record();
    drawparm = Value();
}

// ---- document window ---------------------------------------------------------------

void Fig2DCoreSNS::closeEvent(QCloseEvent *e)
{
    if (!askClose(e)) return;
    // A window whose drawing failed before it had a figure closes all the same.
    if (fig_) fig_->clear();
    releaseFigure();
    finishClose(e);
}

// ---- parameters ---------------------------------------------------------------------

void Fig2DCoreSNS::defautrcparm()
{
    rc_.set(QStringLiteral("pdf.fonttype"), 42);
    rc_.set(QStringLiteral("ps.fonttype"), 42);
    rc_.set(QStringLiteral("svg.fonttype"), QStringLiteral("none"));
}

std::unique_ptr<plot::Figure> Fig2DCoreSNS::createfig() const
{
    const Record *section = matplotlibSettings();
    const double width = settingSize(section, "figwidth", 12), height = settingSize(section, "figheight", 10);
    const int dpi = settingDpi(section);
    return std::make_unique<plot::Figure>(Record{{QStringLiteral("figsize"), List{width / 2.54, height / 2.54}},
                                                 {QStringLiteral("dpi"), dpi},
                                                 {QStringLiteral("tight_layout"), false}},
                                          rc_);
}

std::unique_ptr<plot::Figure> Fig2DCoreSNS::newfigure() const { return std::make_unique<plot::Figure>(Record{}, rc_); }

void Fig2DCoreSNS::addparm(const QString &obj, const Value &parm)
{
    if (!setupio_) throw TypeError(QStringLiteral("the figure has no setup store before it is drawn"));
    setupio_->parm.insert(obj, parm);
}

void Fig2DCoreSNS::reset()
{
    // Refreshing leaves a statistical figure as it is.
    if (canvas) (void)canvas->sizeHint();
}

void Fig2DCoreSNS::resizeCanvas(int, int)
{
    // The canvas shows the figure at its own resolution.
    if (canvas && fig_) {
        const plot::Bbox b = fig_->bbox();
        canvas->resize(int(std::lround(b.width())), int(std::lround(b.height())));
    }
}

// ---- canvas, menus, toolbar ---------------------------------------------------------

void Fig2DCoreSNS::refuseOversize(double widthInches, double heightInches, double dpi)
{
    const double wpx = widthInches * dpi, hpx = heightInches * dpi;
    if (!(wpx < 65536 && hpx < 65536))
        throw ValueError(tr2("The figure would be %1 x %2 pixels, more than the 65535 a side a figure can be drawn with: choose smaller or fewer facets.")
                             .arg(std::floor(std::min(wpx, 1e18)), 0, 'f', 0)
                             .arg(std::floor(std::min(hpx, 1e18)), 0, 'f', 0));
}

void Fig2DCoreSNS::layoutdrawn(plot::Figure &f, std::optional<double> layoutRight) const
{
    // No figure of 65536 pixels a side or more can be drawn (matplotlib's limit, the
    // engine's too): facets grown large in the pair dialog, or one per value of a
    // numeric column, showed an empty window of millions of pixels and said nothing.
    const auto [width, height] = f.get_size_inches();
    refuseOversize(width, height, f.get_dpi());
    // A grid with its legend beside the axes is laid out left of it (a plain tight
    // layout, as matplotlib's, spreads the axes under the legend). The layout reads
    // nothing of the canvas, so it is the same before the figure is put on one.
    if (layoutRight)
        f.tight_layout(1.08, std::nullopt, std::nullopt, plot::Bbox{0.0, 0.0, *layoutRight, 1.0});
    else
        f.tight_layout();
}

void Fig2DCoreSNS::showdrawn(std::unique_ptr<plot::Figure> f, std::optional<double> layoutRight, bool laidOut)
{
    if (f && !laidOut) layoutdrawn(*f, layoutRight);
    buildui(std::move(f));
    canvas->draw_idle();
    addparm(QStringLiteral("figureparam"), setupio()->getfigureparam());
    addparm(QStringLiteral("initdrawparm"), drawparm);
}

void Fig2DCoreSNS::drawOffThread(qint64 rows, const std::function<void()> &work, qint64 axes)
{
    // A pair grid of regressions or densities of 10^5 rows took tens of seconds, a
    // density curve of 10^6 values seconds, all on the GUI thread without a word; a pair
    // grid of 80 columns of a short sheet 4 s.
    if (rows < kDrawingDialogRows && axes < kDrawingDialogAxes) {
        work();
        return;
    }
    if (!runOffThread(tr2("Drawing the figure..."), drawingCancellable_, work)) throw vlmfig::Cancelled();
}

namespace {

// Holds a canvas's drawing for as long as it lives (the canvas may go meanwhile).
class CanvasHold {
public:
    explicit CanvasHold(plot::FigureCanvas *canvas) : canvas_(canvas)
    {
        if (canvas_) canvas_->set_drawing_held(true);
    }
    ~CanvasHold()
    {
        if (canvas_) canvas_->set_drawing_held(false);
    }
    CanvasHold(const CanvasHold &) = delete;
    CanvasHold &operator=(const CanvasHold &) = delete;

private:
    QPointer<plot::FigureCanvas> canvas_;
};

} // namespace

bool Fig2DCoreSNS::runOffThread(const QString &label, bool cancellable, const std::function<void()> &work)
{
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            const plot::stats::InterruptScope scope(&stop);
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // A window not on screen yet has the dialog stand over the window that asked.
    QWidget *owner = isVisible() ? this : QApplication::activeWindow() ? QApplication::activeWindow() : this;
    QProgressDialog dialog(label, cancellable ? tr2("Cancel") : QString(), 0, 0, owner);
    if (!cancellable) dialog.setCancelButton(nullptr);
    dialog.setObjectName(QStringLiteral("statdrawingprogress"));
    dialog.setWindowTitle(tr2("Statistical figure"));
    // The theme's look, as the options dialogs take it (the window asking is not shown).
    dialog.setStyleSheet(vlmtheme().readstyle());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumWidth(360);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown at once: a modal dialog not yet shown holds no input back, and a click in
    // the main window meanwhile could close the sheet being drawn.
    dialog.setMinimumDuration(0);
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Escape rejects the dialog without its canceled signal: it cancels too. The
    // dialog comes back without Cancel until the work reaches its next stop, the
    // window's thread turning meanwhile (a step without one, such as the labels of
    // thousands of groups, held the window frozen after the Cancel).
    const auto cancel = [&] {
        if (stop.exchange(true)) return;
        QTimer::singleShot(0, &dialog, [&] {
            if (worker->isFinished()) return;
            dialog.setLabelText(tr2("Stopping..."));
            dialog.setCancelButtonText(QString());
            dialog.show();
        });
    };
    if (cancellable) {
        connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
        connect(&dialog, &QDialog::rejected, &loop, cancel);
    } else {
        // Without Cancel, Escape or the title bar's close would hide the dialog and let
        // input through to the windows under it: it stays until the work is done.
        connect(&dialog, &QDialog::rejected, &loop, [&] {
            QTimer::singleShot(0, &dialog, [&] {
                if (!worker->isFinished()) dialog.show();
            });
        });
    }
    // The canvas draws nothing of the figure while the worker reads it: a redraw asked
    // for before, still queued, ran on this thread beside the worker's rendering of the
    // same figure and corrupted the heap. It shows its last frame meanwhile and draws
    // again once the work is done.
    const CanvasHold hold(canvas);
    worker->start();
    dialog.show();
    if (!worker->isFinished()) loop.exec();
    dialog.hide();
    // A cancelled run stops at its next block of work.
    worker->wait();
    if (stop.load()) return false;
    if (failure) std::rethrow_exception(failure);
    return true;
}

void Fig2DCoreSNS::buildui(std::unique_ptr<plot::Figure> fig)
{
    if (fig_) throw ValueError(QStringLiteral("the window shows its figure already"));
    if (!fig) throw ValueError(QStringLiteral("no figure to show"));
    fig_ = std::move(fig);
    canvas = new plot::FigureCanvas(fig_.get());
    figmenu = new QMenu(canvas);
    toolbar = new figureeditwidget::FigToolbar(canvas, this);
    addfigction();
    addtoolbaraction();
    toolbar->addlocallabel();
    verticalLayout->addWidget(toolbar);
    qsa = new QScrollArea();
    qsa->setWidget(canvas);
    verticalLayout->addWidget(qsa);
    connectsignal();
    setupio_ = std::make_unique<FigureSetupRw>(fig_.get(), this);
}

void Fig2DCoreSNS::connectsignal()
{
    canvas->mpl_connect(QStringLiteral("button_press_event"), [this](const plot::CanvasEvent &e) { onclick(e); });
    canvas->setFocusPolicy(Qt::ClickFocus);
    canvas->setFocus();
}

std::function<void()> Fig2DCoreSNS::windowSlot(const QString &name)
{
    // A failing action says so and leaves the window as it was.
    auto guarded = [this](std::function<void()> fn) {
        return [this, fn] {
            try {
                fn();
            } catch (const std::exception &e) {
                qCWarning(logger).noquote() << errorText(e);
                QMessageBox::warning(this, tr2("Warning"), vlmfig::engineWords(errorText(e)));
            }
        };
    };
    if (name == u"copytoAi") return guarded([this] { copytoAi(); });
    if (name == u"copyasbitmap") return guarded([this] { copyasbitmap(); });
    if (name == u"reset") return guarded([this] { reset(); });
    if (name == u"exportvlmfig") return guarded([this] { exportvlmfig(QString()); });
    if (name == u"autoscale") return guarded([this] { autoscale(); });
    return {};
}

std::function<void()> Fig2DCoreSNS::toolbarSlot(const QString &name)
{
    figureeditwidget::FigToolbar *t = toolbar;
    if (name == u"home") return [t] { t->home(); };
    if (name == u"back") return [t] { t->back(); };
    if (name == u"forward") return [t] { t->forward(); };
    if (name == u"pan") return [t] { t->pan(); };
    if (name == u"zoom") return [t] { t->zoom(); };
    if (name == u"configure_subplots") return [t] { t->configure_subplots(); };
    if (name == u"save_figure") return [t] { t->save_figure(); };
    return {};
}

void Fig2DCoreSNS::addentry(const ActionEntry &entry, bool onToolbar)
{
    // Menu actions belong to the window; toolbar actions to nothing but the container.
    auto *action = onToolbar ? new VLMAction() : new VLMAction(this);
    action->setObjectName(entry.name);
    action->setToolTip(entry.text);
    action->setCheckable(entry.checkable);
    action->setText(entry.text);
    std::function<void()> slot = onToolbar ? toolbarSlot(entry.slot) : std::function<void()>();
    if (!slot) slot = windowSlot(entry.slot);
    if (slot) connect(action, &QAction::triggered, this, slot);
    if (onToolbar) toolbar->addAction(action);
    else figmenu->addAction(action);
    if (!entry.icon.isEmpty()) {
        QIcon icon;
        icon.addFile(QStringLiteral(":/%1/%2_%1.svg").arg(skinstyle, entry.icon), QSize(), QIcon::Normal, QIcon::Off);
        action->setIcon(icon);
    }
    if (!entry.shortcut.isEmpty()) action->setShortcut(QKeySequence(entry.shortcut));
    actioncontainer.insert(entry.name, action);
    if (onToolbar) {
        toolbar->_actions.insert(entry.name, action);
        // The toolbar's actions have no parent: the window deletes them with itself.
        toolbarActions_.emplace_back(action);
    }
}

void Fig2DCoreSNS::addfigction()
{
    actions = {
        {QStringLiteral("actioncopytoAi"), tr2("Copy To Ai"), false, QStringLiteral("copytoAi"), {}, {}},
        {QStringLiteral("actioncopyasbitmap"), tr2("Copy as Bitmap"), false, QStringLiteral("copyasbitmap"), {}, {}},
        {QStringLiteral("actionrefreash"), tr2("refreash"), false, QStringLiteral("reset"), QStringLiteral("reflash"), {}},
        {QStringLiteral("actionexportvlmfig"), tr2("export fig"), false, QStringLiteral("exportvlmfig"), {}, {}},
    };
    for (const ActionEntry &e : actions)
        addentry(e, false);
}

void Fig2DCoreSNS::addtoolbaraction()
{
    toolbaractions = {
        {QStringLiteral("Home"), tr2("Reset original view"), false, QStringLiteral("home"), QStringLiteral("fighome"), {}},
        {QStringLiteral("Back"), tr2("Back to previous view"), false, QStringLiteral("back"), QStringLiteral("figbackward"), {}},
        {QStringLiteral("Forward"), tr2("Forward to next view"), false, QStringLiteral("forward"), QStringLiteral("figforward"), {}},
        {QStringLiteral("Pan"), tr2("Left button pans, Right button zooms"), true, QStringLiteral("pan"), QStringLiteral("figpan"), {}},
        {QStringLiteral("Zoom"), tr2("Zoom to rectangl"), true, QStringLiteral("zoom"), QStringLiteral("figzoom"), {}},
        {QStringLiteral("Subplots"), tr2("Configure subplot"), false, QStringLiteral("configure_subplots"), QStringLiteral("figsp"), {}},
        {QStringLiteral("actionsave_figure"), tr2("Figure Save"), false, QStringLiteral("save_figure"),
         QStringLiteral("save-file-option"), {}},
        {QStringLiteral("actionautoscale"), tr2("autoscale"), false, QStringLiteral("autoscale"), QStringLiteral("scale"), {}},
    };
    for (const ActionEntry &e : toolbaractions)
        addentry(e, true);
}

void Fig2DCoreSNS::onclick(const plot::CanvasEvent &e)
{
    if (!e.dblclick && e.button == 3) figcustomMenu();
}

void Fig2DCoreSNS::figcustomMenu()
{
    for (const char *mode : {"Pan", "Zoom"})
        if (QAction *a = actioncontainer.value(QString::fromLatin1(mode)); a && a->isChecked()) return;
    figmenu->exec(QCursor::pos());
}

void Fig2DCoreSNS::copytoAi()
{
    const QByteArray svg = fig_->print_to_bytes(QStringLiteral("svg"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(svg));
}

void Fig2DCoreSNS::copyasbitmap()
{
    QImage image;
    auto render = [this, &image] {
        QByteArray tiff;
        try {
            tiff = fig_->print_to_bytes(QStringLiteral("tiff"), Record{{QStringLiteral("dpi"), 600}});
        } catch (const ValueError &e) {
            // Said in the program's language, as the save says it.
            figureeditwidget::rethrowImageRefusal(e);
        }
        QBuffer buffer(&tiff);
        QImageReader reader(&buffer, "tiff");
        // Qt refuses to decode an image above its allocation limit (128 MB): at 600 dpi a
        // pair grid of four columns (10 inches a side) is 144 MB, and the copy failed. The
        // rendering is in memory already; its decoded image may be as large.
        reader.setAllocationLimit(0);
        image = reader.read();
    };
    // The canvas shows its last frame meanwhile (the modal dialog keeps every input
    // that would draw the figure again away); only the worker reads the figure.
    if (storedsheet().rowcount() < kDrawingDialogRows)
        render();
    else if (!runOffThread(tr2("Copying the figure..."), true, render))
        return;
    if (image.isNull()) throw IOError(QStringLiteral("the figure could not be rendered as an image"));
    QGuiApplication::clipboard()->setImage(image);
}

void Fig2DCoreSNS::autoscale()
{
    if (canvas) canvas->draw_idle();
}

// ---- figure files -------------------------------------------------------------------

void Fig2DCoreSNS::getsavefigIO(h5::File &, const h5::Group &figgroup)
{
    if (!setupio_) throw ValueError(QStringLiteral("the figure %1 was not drawn").arg(windowTitle()));
    const VlmArray &sheet = storedsheet();
    const h5::Attributes a = figgroup.attrs();
    a.writeText(QStringLiteral("figtype"), figtype());
    a.writeText(QStringLiteral("figbackend"), QString::fromLatin1(figbackend));
    a.writeText(QStringLiteral("figobjtype"), QString::fromLatin1(figobjtype));
    a.writeJson(QStringLiteral("figurecatalog"), info);
    a.writeJson(QStringLiteral("plotparm"), setupio_->parm);
    writeframe(figgroup, QStringLiteral("data"), sheet.data().copy());
    writeframe(figgroup, QStringLiteral("htinfo"), sheet.htinfo().copy());
}

QStringList Fig2DCoreSNS::loadfig(const h5::File &, const h5::Group &figgroup)
{
    frame::DataFrame values = readframe(figgroup, QStringLiteral("data"));
    frame::DataFrame header = readframe(figgroup, QStringLiteral("htinfo"));
    if (!figgroup.attrs().contains(QStringLiteral("plotparm")))
        throw KeyError(QStringLiteral("'plotparm'"));
    const Value parm = figgroup.attrs().readValue(QStringLiteral("plotparm"));
    if (!parm.isRecord()) throw TypeError(QStringLiteral("plotparm must be a record, not %1").arg(parm.repr()));
    const Record &p = parm.toRecord();
    if (!p.contains(QStringLiteral("initdrawparm"))) throw KeyError(QStringLiteral("'initdrawparm'"));
    if (!p.contains(QStringLiteral("figureparam"))) throw KeyError(QStringLiteral("'figureparam'"));
    const Value figureparam = p.at(QStringLiteral("figureparam"));
    if (!figureparam.isRecord())
        throw TypeError(QStringLiteral("figureparam must be a record, not %1").arg(figureparam.repr()));
    // The sheet comes back with lettered columns and the long names in its header.
    VlmArray sheet(values, header);
    drawparm = p.at(QStringLiteral("initdrawparm"));
    drawingCancellable_ = false;
    try {
        _plot(vlmfig::BuilderData(std::move(sheet)));
    } catch (...) {
        drawingCancellable_ = true;
        throw;
    }
    drawingCancellable_ = true;
    setupio_->setFigureParam(figureparam.toRecord());
    return {};
}

QString Fig2DCoreSNS::exportvlmfigAs(const QString &fname) { return vlmfig::exportFigureFile(*this, fname, figversion); }

void Fig2DCoreSNS::exportvlmfig(const QString &fname) { exportvlmfigAs(fname); }

QByteArray Fig2DCoreSNS::savefigbytes() { return vlmfig::figureFileBytes(*this, figversion); }

void Fig2DCoreSNS::savefig(const QString &path, double dpi, bool transparent)
{
    if (!fig_) throw ValueError(QStringLiteral("the figure %1 was not drawn").arg(windowTitle()));
    figureeditwidget::saveFigureImage(*fig_, path, Record{{QStringLiteral("dpi"), dpi}, {QStringLiteral("transparent"), transparent}});
}

} // namespace velmora::snsfig
