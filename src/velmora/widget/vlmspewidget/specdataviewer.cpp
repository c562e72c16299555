#include "velmora/widget/vlmspewidget/specdataviewer.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/widget/vlmspewidget/specdatakit.h"
#include "velmora/widget/vlmspewidget/spectrumextract.h"

#include <QCoreApplication>

namespace velmora {

namespace {
// A region of the same kind and geometry, for reading on another thread.
std::unique_ptr<RegionOfInterest> copyRegion(const RegionOfInterest *region)
{
    if (!region) return nullptr;
    std::unique_ptr<RegionOfInterest> copy;
    if (region->kind() == RegionOfInterest::Kind::Line)
        copy = std::make_unique<LineROI>(QPointF(0, 0), QPointF(1, 0), 1, region->name());
    else
        copy = std::make_unique<QuadROI>(QPointF(0, 0), QSizeF(1, 1), false, false, region->name());
    copy->setState(region->state(), false);
    return copy;
}
} // namespace

SpecDataViewer::SpecDataViewer(QWidget *parent) : SpecDataPanel(parent)
{
    askChoices = [](QWidget *parent) {
        CrossSectionTool tool(parent);
        return tool.getValue();
    };
}

void SpecDataViewer::getroidata()
{
    // The frame and the region the lists show are extracted, drawn or not yet after the
    // keys.
    showPendingFrame();
    const std::optional<Record> choices = askChoices(this);
    if (!choices) return;
    try {
        // A window whose first region could not be shown has no region in view: the look-up
        // of the shown region failed with the bare key "None".
        if (!model || !model->currentviewframe || !model->currentviewroi)
            throw ValueError(QCoreApplication::translate("SpecDataViewer", "No frame is shown yet."));
        const ExtractionChoice choice = ExtractionChoice::fromRecord(*choices);
        SpectrumSource source;
        source.item = model->model.get();
        source.roiName = model->currentviewroi.value_or(QString());
        source.shown = &model->viewdata();
        source.region = imv->roi;
        source.background = imv->rfroi;
        std::vector<Spectrum> spectra;
        if (extractionBytes(source, choice) <= longExtractBytes) {
            spectra = extractSpectra(source, choice);
        } else {
            // Much data is reduced on a thread of its own with progress and Cancel: 100
            // frames of 2048 x 2048 pixels froze the window half a second and more. The
            // regions are read from copies of their own, which nothing else touches
            // meanwhile; the dialog keeps the user off the item and the window.
            const std::unique_ptr<RegionOfInterest> region = copyRegion(imv->roi), background = copyRegion(imv->rfroi);
            source.region = region.get();
            source.background = background.get();
            const qint64 steps = choice.allFrames ? model->model->nframes() : 1;
            const bool finished = runLong(QCoreApplication::translate("SpecDataViewer", "Extracting the spectra..."), steps,
                                          [&](const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) {
                                              spectra = extractSpectra(source, choice, &stop, &done);
                                          });
            // Cancelled: nothing is filed, nothing to tell.
            if (!finished) return;
        }
        std::shared_ptr<VlmTbModel> book = spectraWorkbook(spectra, choice);
        showIdle();
        emit transdatasignal(Record(info), std::move(book));
    } catch (const Error &e) {
        warn(QCoreApplication::translate("SpecDataViewer", "Extract Spectrum"), e.message());
    }
}

std::unique_ptr<SpecDataViewer> standaloneViewer(const QString &path)
{
    std::shared_ptr<VlmSpeData> data = SpeFile(path).read();
    auto window = std::make_unique<SpecDataViewer>();
    window->setmodel(std::move(data));
    return window;
}

} // namespace velmora
