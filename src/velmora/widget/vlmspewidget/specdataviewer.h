#pragma once
// The spectrum window (velmora.widget.vlmspewidget.specdataviewer): SpecDataPanel with
// the extraction. "Extract Spectrum" asks the "Extract Spectrum" dialog for the choices,
// turns the chosen frames and image part into spectra (spectrumextract.h) and sends the
// one-sheet workbook with transdatasignal (a copy of info, the workbook); the main window
// files it as a Table item of the window's folder. When the extraction cannot run, the
// user is told why and nothing is sent. The window never changes the item it shows. An
// extraction of much data is reduced on a thread of its own under a progress dialog with
// Cancel; a cancelled one sends nothing.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/vlmspewidget/specdatapanel.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SpecDataViewer : public SpecDataPanel {
    Q_OBJECT
public:
    explicit SpecDataViewer(QWidget *parent = nullptr);

    // Asks for the extraction's choices (the dialog by default; tests replace it).
    std::function<std::optional<Record>(QWidget *parent)> askChoices;

    // An extraction reading more bytes of pixels than this runs under runLong; smaller
    // ones at once.
    qint64 longExtractBytes = qint64(512) << 20;

    void getroidata() override;

signals:
    void transdatasignal(const velmora::Record &info, std::shared_ptr<velmora::VlmTbModel> workbook);
};

// The stand-alone window on one spectrum file: the file read (SpeFile), the window given
// it, not yet shown; its title is the form's. The reader's or setmodel's error reaches
// the caller.
std::unique_ptr<SpecDataViewer> standaloneViewer(const QString &path);

} // namespace velmora
