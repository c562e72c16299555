#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/windowregistry.h"

#include <QMdiSubWindow>
#include <QSet>

namespace velmora {

namespace {

// Operations of the action table that later work brings; their actions stay disabled.
const QSet<QString> &pendingOperations()
{
    static const QSet<QString> names{
        QStringLiteral("signalpsd"),      QStringLiteral("transtotable"),     QStringLiteral("exportdata"),
        QStringLiteral("datadetrend"),    QStringLiteral("allpointhist"),     QStringLiteral("ivcurve"),
        QStringLiteral("dropdatamultirange"), QStringLiteral("concatsweep"),  QStringLiteral("openParmDialog"),
        QStringLiteral("denoise"),        QStringLiteral("filter"),           QStringLiteral("fitbaseline"),
        QStringLiteral("dataeval"),       QStringLiteral("superlesTimeFreq"), QStringLiteral("transtomanual"),
        QStringLiteral("tomusic"),
    };
    return names;
}

// The negated samples in a new array of the same element type.
NdArray negated(const NdArray &a)
{
    NdArray out = a.copy();
    visitDType(out.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (!std::is_same_v<T, bool>) {
            T *p = out.template mutableData<T>();
            for (size_t i = 0, n = out.size(); i < n; ++i)
                p[i] = T(-p[i]);
        }
    });
    return out;
}

} // namespace

SampleRecordViewer::SampleRecordViewer(const ItemPath &path, QWidget *parent, const QString &skin)
    : SampleRecordPanel(parent, skin)
{
    info = path;
    setWindowTitle(path.item);
    signaltools = new SignalTools(this);
    createtoolbaraction();
}

SampleRecordViewer *SampleRecordViewer::open(WindowRegistry &registry, VLMModel &project, const ItemPath &path,
                                             QWidget *parent, const QString &skin, std::function<void()> changed)
{
    const ProjectItem item = project.getitem(path.toLocator());
    const auto *data = std::get_if<std::shared_ptr<VlmDataItem>>(&item);
    auto samples = data ? std::dynamic_pointer_cast<VlmSamData>(*data) : nullptr;
    if (!samples)
        throw TypeError(QStringLiteral("%1 is not a sampled-signal file").arg(describe(path)));
    auto *window = new SampleRecordViewer(path, parent, skin);
    if (changed)
        connect(window, &SampleRecordPanel::edited, window, [changed = std::move(changed)] { changed(); });
    QMdiSubWindow *sub = registry.open(window, window);
    sub->setWindowIcon(window->windowIcon());
    sub->resize(window->size());
    try {
        window->setmodel(std::move(samples));
    } catch (...) {
        // No half-bound window stays behind; the caller reports the error.
        closeWindowNow(window);
        throw;
    }
    return window;
}

std::optional<std::function<void()>> SampleRecordViewer::operation(const QString &name)
{
    if (name == u"signalreverse")
        return [this] { signalreverse(); };
    // Conditioning tools.
    if (name == u"denoise")
        return [this] { signaltools->denoise(); };
    if (name == u"filter")
        return [this] { signaltools->filter(); };
    if (name == u"fitbaseline")
        return [this] { signaltools->fitbaseline(); };
    if (name == u"dropdatamultirange")
        return [this] { signaltools->dropdatamultirange(); };
    if (name == u"datadetrend")
        return [this] { signaltools->datadetrend(); };
    if (pendingOperations().contains(name))
        return std::function<void()>();
    return SampleRecordPanel::operation(name);
}

void SampleRecordViewer::signalreverse()
{
    if (!model || !model->currentviewchannel)
        return;
    VlmChannel &ch = model->viewdata();
    prepareEdit();
    ch.setData(negated(ch.data()));
    updateplot();
    emit edited();
}

void SampleRecordViewer::setItemPath(const ItemPath &path)
{
    info = path.itemOnly();
    retitleWindow(this, info);
}

void SampleRecordViewer::activateWindow() { raiseWindow(this); }

void SampleRecordViewer::closeWindow(bool) { closeWindowNow(this); }

} // namespace velmora
