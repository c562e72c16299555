#include "velmora/widget/vlmspewidget/specdataviewer.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/widget/vlmspewidget/specdatakit.h"
#include "velmora/widget/vlmspewidget/spectrumextract.h"

#include <QCoreApplication>

namespace velmora {

SpecDataViewer::SpecDataViewer(QWidget *parent) : SpecDataPanel(parent)
{
    askChoices = [](QWidget *parent) {
        CrossSectionTool tool(parent);
        return tool.getValue();
    };
}

void SpecDataViewer::getroidata()
{
    // The frame the list shows is the frame extracted, drawn or not yet after the keys.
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
        const std::vector<Spectrum> spectra = extractSpectra(source, choice);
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
