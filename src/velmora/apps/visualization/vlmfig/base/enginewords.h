#pragma once
// The figure engine raises its refusals in English, as matplotlib words them. The
// windows that show them to the user pass the text through engineWords(), which puts
// each engine message it knows, wherever it stands in the text, in the interface's
// language (context "FigureEngine"), the values it names kept as they are. Text it does
// not know is left as it stands. Without a translator the text comes back unchanged.
#include <QString>

namespace velmora::vlmfig {

QString engineWords(const QString &text);

} // namespace velmora::vlmfig
