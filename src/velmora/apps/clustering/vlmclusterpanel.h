#pragma once
// The clustering window base (velmora.apps.clustering.vlmclusterpanel): ClusterWidget,
// a non-modal dialog on the clustering form (clusterlayout.ui, Ui_ClusterLayout) that
// shows one page of settings per clustering method, switched by the method list
// (comboBox_model; the tab bar is hidden), embeds a labelled-scatter figure
// (figwidget) and reads each page into the keyword set of its method.
//
// - The readers (kmeansparm ... MeanShiftparm) return a new record of the page's
//   fields in a fixed order: a spin box by its value (int or double), a combo box by
//   the option value at its current position (its items are shown through the
//   translator); nothing is converted or checked here, the engine checks.
// - getclusterparm(method) calls the reader named method + "parm"; AttributeError for a
//   method without a reader.
// - updateplot clears the figure and draws the plot-data record ("X", "Y", "label"
//   columns); the figure's errors reach the caller.
// - The window deletes itself when closed.
//
// GUI thread only.
#include "core/record.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "ui_clusterlayout.h"

#include <QDialog>
#include <QString>

namespace velmora {

namespace vlmfig {
class ScatterNlabel;
}

class ClusterWidget : public QDialog, public Ui_ClusterLayout {
    Q_OBJECT
public:
    explicit ClusterWidget(QWidget *parent = nullptr, const Record &info = Record());

    Record info;
    vlmfig::ScatterNlabel *figwidget = nullptr;

    // Shows the method page of that index.
    void updateui(int index);
    // Clears the figure and draws data in it.
    void updateplot(const vlmfig::RoleData &data);
    // The keyword set of a method's page.
    Record getclusterparm(const QString &method) const;

    Record kmeansparm() const;
    Record MiniBatchKMeansparm() const;
    Record DBSCANparm() const;
    Record HDBSCANparm() const;
    Record GaussianMixtureparm() const;
    Record BayesianGaussianMixtureparm() const;
    Record OPTICSparm() const;
    Record SpectralClusteringparm() const;
    Record MeanShiftparm() const;

protected:
    // A switch of the interface language: the form's texts, then retranslate().
    void changeEvent(QEvent *event) override;
    // The texts the window sets beside its form's.
    virtual void retranslate() {}
};

} // namespace velmora
