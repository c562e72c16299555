#pragma once
// The cluster-parameter dialog (velmora.widget.toolwidget.classifierparamset):
// Classifierpramget asks for a clustering method with its settings on the
// cluster-parameter form and hands them back as one record.
//
// getValue runs the dialog modally and returns {"methods", "n_clusters", "eps",
// "min_sam", "norm"}: the fields as shown when OK was pressed, otherwise the default
// record (method "kmeans", 2, 0.5, 5, true). Choosing "Kmeans" disables eps and
// min_samples, another method enables them; their values stay. GUI thread only.
#include "core/record.h"
#include "velmora/apps/clustering/classifier.h"

#include <QDialog>

namespace velmora {

class Classifierpramget : public QDialog, public classifier::Ui_Dialog {
    Q_OBJECT
public:
    explicit Classifierpramget(QWidget *parent = nullptr);

    void setinput(int index);
    Record getValue();
    // What getValue gives when the dialog is not accepted.
    static Record defaultRecord();
};

} // namespace velmora
