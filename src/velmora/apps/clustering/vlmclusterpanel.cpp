#include "velmora/apps/clustering/vlmclusterpanel.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include <QEvent>
#include <QIcon>
#include <QTabBar>

namespace velmora {

ClusterWidget::ClusterWidget(QWidget *parent, const Record &info_) : QDialog(parent), info(info_)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/scatter_blue.svg")));
    resize(1024, 768);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->hide();
    figwidget = new vlmfig::ScatterNlabel;
    figwidget->closewithoutconfirm = true;
    figwidget->info = info;
    figwidget->setWindowTitle(QStringLiteral("%1%2")
                                  .arg(figwidget->tag.value(QStringLiteral("figlabel")).asString())
                                  .arg(visualization::figureNumber(figwidget)));
    verticalLayout_5->addWidget(figwidget);
    connect(comboBox_model, &QComboBox::currentIndexChanged, this, &ClusterWidget::updateui);
}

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
        retranslate();
    }
    QDialog::changeEvent(event);
}

void ClusterWidget::updateplot(const vlmfig::RoleData &data)
{
    figwidget->fig()->clear();
    figwidget->setupio().clear();
    figwidget->treeupdate();
    try {
        figwidget->_plot(data);
    } catch (...) {
        figwidget->canvas()->draw_idle();
        throw;
    }
    figwidget->canvas()->draw_idle();
}

Record ClusterWidget::getclusterparm(const QString &method) const
{
    using Reader = Record (ClusterWidget::*)() const;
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
    throw AttributeError(QStringLiteral("'Clustering' object has no attribute '%1'").arg(name));
}

Record ClusterWidget::kmeansparm() const
{
    return Record{{QStringLiteral("n_clusters"), kmeans_ncluster->value()},
                  {QStringLiteral("init"), kmeans_init->currentText()},
                  {QStringLiteral("max_iter"), kmeans_max_iter->value()},
                  {QStringLiteral("algorithm"), kmeans_algm->currentText()}};
}

Record ClusterWidget::MiniBatchKMeansparm() const
{
    return Record{{QStringLiteral("n_clusters"), MBK_ncluster->value()},
                  {QStringLiteral("init"), MBK_init->currentText()},
                  {QStringLiteral("max_iter"), MBK_max_iter->value()}};
}

Record ClusterWidget::DBSCANparm() const
{
    return Record{{QStringLiteral("eps"), DBSCAN_eps->value()},
                  {QStringLiteral("min_samples"), DBSCAN_min_samples->value()},
                  {QStringLiteral("algorithm"), DBSCAN_algm->currentText()}};
}

Record ClusterWidget::HDBSCANparm() const
{
    return Record{{QStringLiteral("min_cluster_size"), HDBSCAN_min_cluster_size->value()},
                  {QStringLiteral("min_samples"), HDBSCAN_min_samples->value()},
                  {QStringLiteral("algorithm"), HDBSCAN_algm->currentText()}};
}

Record ClusterWidget::GaussianMixtureparm() const
{
    return Record{{QStringLiteral("n_components"), GMM_n_components->value()},
                  {QStringLiteral("covariance_type"), GMM_covariance_type->currentText()},
                  {QStringLiteral("init_params"), GMM_init_params->currentText()},
                  {QStringLiteral("max_iter"), GMM_max_iter->value()}};
}

Record ClusterWidget::BayesianGaussianMixtureparm() const
{
    return Record{{QStringLiteral("n_components"), BGM_n_components->value()},
                  {QStringLiteral("covariance_type"), BGM_covariance_type->currentText()},
                  {QStringLiteral("init_params"), BGM_init_params->currentText()},
                  {QStringLiteral("max_iter"), BGM_max_iter->value()}};
}

Record ClusterWidget::OPTICSparm() const
{
    return Record{{QStringLiteral("min_samples"), OPTICS_min_samples->value()},
                  {QStringLiteral("cluster_method"), OPTICS_cluster_method->currentText()},
                  {QStringLiteral("xi"), OPTICS_xi->value()},
                  {QStringLiteral("eps"), OPTICS_eps->value()},
                  {QStringLiteral("min_cluster_size"), OPTICS_min_cluster_size->value()},
                  {QStringLiteral("algorithm"), OPTICS_algm->currentText()}};
}

Record ClusterWidget::SpectralClusteringparm() const
{
    return Record{{QStringLiteral("n_clusters"), SPEC_ncluster->value()},
                  {QStringLiteral("assign_labels"), SPEC_assign_labels->currentText()},
                  {QStringLiteral("random_state"), SPEC_random_state->value()}};
}

Record ClusterWidget::MeanShiftparm() const
{
    return Record{{QStringLiteral("bandwidth"), MeanShift_bandwidth->value()},
                  {QStringLiteral("max_iter"), MeanShift_max_iter->value()}};
}

} // namespace velmora
