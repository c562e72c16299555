#pragma once
// The audio player's form (music.ui): one row of the playing position, a position
// slider, the total length and the play, pause and stop buttons (flat, 25 x 25, symbols
// of the font "Webdings"). Texts go through the translator in the context "Dialog".
#include <QString>

namespace velmora::music {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::music

// Ui_Dialog in namespace velmora::music (other forms have a Ui_Dialog of their own).
#include "ui_music.h"
