/*
 * Sets up the clustering dialog around its generated form, draws labelled points in the embedded
 * figure and reads a settings page into the keyword record of one method. Choosing an entry in the
 * method list turns to the page of the same index, while getclusterparm picks the reader by the
 * method's name, so the form's list and pages must stay in the same order. The readers only look
 * at widgets and change nothing; combo boxes go through optionAt, which ties each option list
 * below to the item order of its box. A plot error leaves updateplot only after the canvas and the
 * element tree are put right.
 */
#include "velmora/apps/clustering/vlmclusterpanel.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include <QEvent>
#include <QIcon>
#include <QScopeGuard>
#include <QTabBar>

namespace velmora {

namespace {
// The option values of the parameter lists in the order of their items. The lists show
// their items through the translator; a method receives the value at the chosen position.
const QStringList kInit{QStringLiteral("k-means++"), QStringLiteral("random")};
const QStringList kKmeansAlgorithm{QStringLiteral("lloyd"), QStringLiteral("elkan")};
// Serves both the DBSCAN and the OPTICS page, so their two boxes must hold the same items in the
// same order.
const QStringList kNeighbourAlgorithm{QStringLiteral("auto"), QStringLiteral("ball_tree"), QStringLiteral("kd_tree"),
                                      QStringLiteral("brute")};
const QStringList kHdbscanAlgorithm{QStringLiteral("best"),           QStringLiteral("generic"),
                                    QStringLiteral("prims_kdtree"),   QStringLiteral("prims_balltree"),
                                    QStringLiteral("boruvka_kdtree"), QStringLiteral("boruvka_balltree")};
// Kept apart from kInit, whose first value is "k-means++": here position 0 means "kmeans". Both
// mixture pages use it.
const QStringList kMixtureInit{QStringLiteral("kmeans"), QStringLiteral("random")};
const QStringList kCovariance{QStringLiteral("full"), QStringLiteral("tied"), QStringLiteral("diag"),
                              QStringLiteral("spherical")};
const QStringList kClusterMethod{QStringLiteral("xi"), QStringLiteral("dbscan")};
const QStringList kAssignLabels{QStringLiteral("kmeans"), QStringLiteral("discretize")};

// Goes by position because the shown text changes with the interface language: position 1 of
// kKmeansAlgorithm gives "elkan" whatever the box displays.
QString optionAt(const QComboBox *box, const QStringList &values)
{
    // A position outside the list, such as -1 for no selection or 2 in the two-value kInit, falls
    // back to the text on display, which may be a translated one.
    return values.value(box->currentIndex(), box->currentText());
}
} // namespace

ClusterWidget::ClusterWidget(QWidget *parent, const Record &info_) : QDialog(parent), info(info_)
{
    // Creates the form's widgets, so it has to come before every use of tabWidget,
    // verticalLayout_5 or comboBox_model.
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/scatter_blue.svg")));
    resize(1024, 768);
    // The window must therefore be created with new, and a plain pointer to it dangles once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->hide();
    figwidget = new vlmfig::ScatterNlabel;
    figwidget->cancellable = false;
    figwidget->closewithoutconfirm = true;
    figwidget->info = info;
    figwidget->setWindowTitle(QStringLiteral("%1%2")
                                  .arg(figwidget->tag.value(QStringLiteral("figlabel")).asString())
                                  .arg(visualization::figureNumber(figwidget)));
    // The figure was made without a parent; adding it to the layout gives it one, which then
    // deletes it with the window.
    verticalLayout_5->addWidget(figwidget);
    // Connected last, so index changes while the form fills its list do not reach updateui.
    connect(comboBox_model, &QComboBox::currentIndexChanged, this, &ClusterWidget::updateui);
}

// An index without a page, such as -1 from an emptied list, leaves the current page showing.
void ClusterWidget::updateui(int index) { tabWidget->setCurrentIndex(index); }

void ClusterWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form puts back its own texts, the data source's included.
        const QString source = lineEdit_datasource->text();
        const QString message = labelmsg->text();
        retranslateUi(this);
        lineEdit_datasource->setText(source);
        labelmsg->setText(message);
        // Runs after the saved texts are back, so a subclass can still replace them with texts in
        // the new language.
        retranslate();
    }
    QDialog::changeEvent(event);
}

void ClusterWidget::updateplot(const vlmfig::RoleData &data)
{
    // The element tree waits while the figure is made anew: shown, it laid out all its
    // nodes again for every group added, and a fit of some 15000 clusters (HDBSCAN at the
    // form's sizes on 10^5 rows) held the window for 20 s after the fit itself.
    const bool treeShown = !figwidget->figtree->isHidden();
    // The state was read with isHidden, not isVisible: before the window itself is shown isVisible
    // is false, and the tree would then stay hidden for good.
    figwidget->figtree->hide();
    // Restores the tree on every way out, including the rethrow below, and only to the state it
    // had before.
    const auto showTree = qScopeGuard([&] { figwidget->figtree->setVisible(treeShown); });
    figwidget->fig()->clear();
    figwidget->setupio().clear();
    figwidget->treeupdate();
    try {
        figwidget->_plot(data);
    } catch (...) {
        // The old plot is already cleared at this point, so the canvas is redrawn before the error
        // goes on; otherwise it could keep showing the earlier picture.
        figwidget->canvas()->draw_idle();
        throw;
    }
    figwidget->canvas()->draw_idle();
}

Record ClusterWidget::getclusterparm(const QString &method) const
{
    using Reader = Record (ClusterWidget::*)() const;
    // A new method needs a line here besides its reader. The match is case-sensitive: "kmeans"
    // finds kmeansparm, "KMeans" finds nothing.
    static const std::pair<const char *, Reader> readers[] = {
        {"kmeansparm", &ClusterWidget::kmeansparm},
        {"MiniBatchKMeansparm", &ClusterWidget::MiniBatchKMeansparm},
        {"DBSCANparm", &ClusterWidget::DBSCANparm},
        {"HDBSCANparm", &ClusterWidget::HDBSCANparm},
        {"GaussianMixtureparm", &ClusterWidget::GaussianMixtureparm},
        {"BayesianGaussianMixtureparm", &ClusterWidget::BayesianGaussianMixtureparm},
        {"OPTICSparm", &ClusterWidget::OPTICSparm},
        {"SpectralClusteringparm", &ClusterWidget::SpectralClusteringparm},
        {"MeanShiftparm", &ClusterWidget::MeanShiftparm},
    };
    const QString name = method + QStringLiteral("parm");
    for (const auto &[reader, call] : readers)
        if (name == QLatin1String(reader)) return (this->*call)();
    // The message names the reader looked for, not the method: "Birch" is reported as 'Birchparm'.
    throw AttributeError(QStringLiteral("'Clustering' object has no attribute '%1'").arg(name));
}

Record ClusterWidget::kmeansparm() const
{
    return Record{{QStringLiteral("n_clusters"), kmeans_ncluster->value()},
                  {QStringLiteral("init"), optionAt(kmeans_init, kInit)},
                  {QStringLiteral("max_iter"), kmeans_max_iter->value()},
                  {QStringLiteral("algorithm"), optionAt(kmeans_algm, kKmeansAlgorithm)}};
}

Record ClusterWidget::MiniBatchKMeansparm() const
{
    return Record{{QStringLiteral("n_clusters"), MBK_ncluster->value()},
                  {QStringLiteral("init"), optionAt(MBK_init, kInit)},
                  {QStringLiteral("max_iter"), MBK_max_iter->value()}};
}

Record ClusterWidget::DBSCANparm() const
{
    return Record{{QStringLiteral("eps"), DBSCAN_eps->value()},
                  {QStringLiteral("min_samples"), DBSCAN_min_samples->value()},
                  {QStringLiteral("algorithm"), optionAt(DBSCAN_algm, kNeighbourAlgorithm)}};
}

Record ClusterWidget::HDBSCANparm() const
{
    return Record{{QStringLiteral("min_cluster_size"), HDBSCAN_min_cluster_size->value()},
                  {QStringLiteral("min_samples"), HDBSCAN_min_samples->value()},
                  {QStringLiteral("algorithm"), optionAt(HDBSCAN_algm, kHdbscanAlgorithm)}};
}

Record ClusterWidget::GaussianMixtureparm() const
{
    return Record{{QStringLiteral("n_components"), GMM_n_components->value()},
                  {QStringLiteral("covariance_type"), optionAt(GMM_covariance_type, kCovariance)},
                  {QStringLiteral("init_params"), optionAt(GMM_init_params, kMixtureInit)},
                  {QStringLiteral("max_iter"), GMM_max_iter->value()}};
}

Record ClusterWidget::BayesianGaussianMixtureparm() const
{
    return Record{{QStringLiteral("n_components"), BGM_n_components->value()},
                  {QStringLiteral("covariance_type"), optionAt(BGM_covariance_type, kCovariance)},
                  {QStringLiteral("init_params"), optionAt(BGM_init_params, kMixtureInit)},
                  {QStringLiteral("max_iter"), BGM_max_iter->value()}};
}

// Both xi and eps are handed over whichever cluster_method is chosen; the reader does not drop the
// one that belongs to the other choice.
Record ClusterWidget::OPTICSparm() const
{
    return Record{{QStringLiteral("min_samples"), OPTICS_min_samples->value()},
                  {QStringLiteral("cluster_method"), optionAt(OPTICS_cluster_method, kClusterMethod)},
                  {QStringLiteral("xi"), OPTICS_xi->value()},
                  {QStringLiteral("eps"), OPTICS_eps->value()},
                  {QStringLiteral("min_cluster_size"), OPTICS_min_cluster_size->value()},
                  {QStringLiteral("algorithm"), optionAt(OPTICS_algm, kNeighbourAlgorithm)}};
}

Record ClusterWidget::SpectralClusteringparm() const
{
    return Record{{QStringLiteral("n_clusters"), SPEC_ncluster->value()},
                  {QStringLiteral("assign_labels"), optionAt(SPEC_assign_labels, kAssignLabels)},
                  {QStringLiteral("random_state"), SPEC_random_state->value()}};
}

Record ClusterWidget::MeanShiftparm() const
{
    return Record{{QStringLiteral("bandwidth"), MeanShift_bandwidth->value()},
                  {QStringLiteral("max_iter"), MeanShift_max_iter->value()}};
}

} // namespace velmora
