#pragma once
// The cluster-parameter form (velmora.ui.extensions.classifier, classifier.ui): a fixed
// 240 x 240 dialog with the method ("Kmeans" or "DBSCAN"), the "normalization" switch
// (checked), the cluster count (from 2), "eps" (0.5, up to 100) and "min_samples" (5,
// 1 to 100), and OK and Cancel reaching the dialog's accept and reject. Texts go
// through the translator in the context "Dialog", the method list's too; the dialog
// hands on the method name at the chosen position, not the shown text.
#include <QString>

namespace velmora::classifier {

// The form's texts: QCoreApplication::translate("Dialog", source, disambiguation).
QString formText(const char *source, const char *disambiguation);

} // namespace velmora::classifier

// Ui_Dialog in namespace velmora::classifier (other forms have a Ui_Dialog of their own).
#include "ui_classifier.h"
