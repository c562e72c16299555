#pragma once
// The PSD parameter dialog "PSD Parm" (velmora.apps.visualization.figureeditwidget.
// mpltool.drawpsdparam, DrawPsdParam) on its form (drawpsd.h): the sampling frequency,
// the FFT length, the detrending and the sides of a spectral density plot, as the
// figure engine's psd takes them:
//   {"Fs": int, "sides": "default" | "onesided" | "twosided", "NFFT": int,
//    "detrend": "none" | "default" | "mean" | "linear"}.
// The window list is shown but not part of the result. The two numbers are read as
// whole numbers in the C locale; OK with one that is not a positive whole number says
// so and keeps the dialog open. The title bar's help button opens the engine's
// reference page of the psd plot (setting "psdhelppage" of [General], a web address).
// GUI thread only.
#include "core/record.h"

#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawpsd.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora::figureeditwidget {

class DrawPsdParam : public QDialog, public drawpsd::Ui_Dialog {
    Q_OBJECT
public:
    // fs: the sampling frequency shown at first (an integer, or a number written with
    // its decimal point, which must then be retyped).
    explicit DrawPsdParam(QWidget *parent = nullptr, const Value &fs = 256);

    // The record of the fields; ValueError for a text that is not a whole number.
    Record getparm() const;
    // Runs the dialog: the record on OK, nothing otherwise.
    std::optional<Record> getValue();
    void accept() override;

    // The reference page the help button opens, and how it is opened (the desktop's
    // browser).
    static QUrl helpPage();
    std::function<void(const QUrl &)> openUrl;

protected:
    bool event(QEvent *e) override;
};

} // namespace velmora::figureeditwidget
