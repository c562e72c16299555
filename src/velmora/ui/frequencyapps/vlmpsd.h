#pragma once
// The spectral-density set-up form (velmora.ui.frequencyapps.vlmpsd): Ui_Dialog with the
// sampling frequency, window, nfft, detrend, sides and scaling of one spectrum above a
// centred OK and Cancel. The form holds no logic: it fills no window list, sets no
// validator and reads no value; a host dialog does. Its texts are in the context
// "Dialog".
#include <QString>

namespace velmora::vlmpsd {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_vlmpsd.h"
