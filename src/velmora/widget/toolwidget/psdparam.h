#pragma once
// The spectral-density set-up dialog VlmPsdParam (velmora.widget.toolwidget.psdparam),
// on the spectral-density form: the sampling rate (preset from fs), the window ("hann"
// preset), nfft, detrend, sides and scaling of one periodogram. getValue() runs it and
// gives, on OK, the periodogram's keyword record {"fs", "window", "nfft", "detrend",
// "return_onesided", "scaling"}; nothing on Cancel. OK refuses, naming the field under
// the form, a rate that is not a positive number and an nfft that is no positive whole
// number.
#include "core/record.h"
#include "velmora/ui/frequencyapps/vlmpsd.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace velmora {

class VlmPsdParam : public QDialog, public vlmpsd::Ui_Dialog {
    Q_OBJECT
public:
    explicit VlmPsdParam(double fs = 256, QWidget *parent = nullptr);
    std::optional<Record> getValue();
    // The record of the fields now; ValueError naming the field that is refused.
    Record getparm() const;
    void accept() override;
    // The refusal under the form (hidden while there is none).
    QLabel *message = nullptr;
};

} // namespace velmora
