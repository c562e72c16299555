#include "velmora/widget/toolwidget/paraminput.h"

#include "core/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

const QStringList &analysisModelNames()
{
    static const QStringList names{"singleStepOriginal", "singleStepReduced", "singleStepAdept2", "multistepsvlm",
                                   "multistepsadept",    "IDMS",              "faradayStep",      "multistepKmeans",
                                   "extremejump",        "cutsignal",         "manual"};
    return names;
}

const std::vector<std::pair<QString, double>> &cutoffFrequencies()
{
    static const std::vector<std::pair<QString, double>> table{
        {"100 Hz", 100}, {"500 Hz", 500}, {"1k Hz", 1000}, {"3k Hz", 3000}, {"5k Hz", 5000}};
    return table;
}

bool modelTakesUpward(const QString &model)
{
    return model == u"singleStepOriginal" || model == u"singleStepReduced" || model == u"faradayStep";
}

namespace {

const char *const kItemHeight = "QAbstractItemView::item {height: 30px}";

QFrame *groupFrame(QWidget *parent, const char *name, const char *style)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setStyleSheet(QString::fromLatin1(style));
    return f;
}

QFrame *separator(QWidget *parent, const char *name, bool thin)
{
    auto *l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    if (thin) {
        l->setMinimumSize(0, 2);
        l->setMaximumSize(16777215, 2);
    }
    return l;
}

template <class W> W *sized(W *w, const char *name, QSize min, QSize max)
{
    w->setObjectName(name);
    w->setMinimumSize(min);
    w->setMaximumSize(max);
    return w;
}

QDoubleSpinBox *levelBox(QWidget *parent, const char *name, double lo, double hi, int decimals)
{
    auto *b = sized(new QDoubleSpinBox(parent), name, QSize(0, 25), QSize(100, 25));
    b->setAlignment(Qt::AlignCenter);
    b->setDecimals(decimals);
    b->setRange(lo, hi);
    return b;
}

QSpinBox *advancedBox(QWidget *parent, const char *name, int max, int value)
{
    auto *b = sized(new QSpinBox(parent), name, QSize(80, 25), QSize(80, 25));
    if (max > 0)
        b->setMaximum(max);
    b->setValue(value);
    return b;
}

} // namespace

void Ui_ParmDialog::setupUi(QDialog *ParmDialog)
{
    if (ParmDialog->objectName().isEmpty())
        ParmDialog->setObjectName("ParmDialog");
    ParmDialog->resize(350, 570);
    ParmDialog->setMinimumSize(350, 450);
    ParmDialog->setMaximumSize(350, 600);
    verticalLayout_4 = new QVBoxLayout(ParmDialog);
    verticalLayout_4->setObjectName("verticalLayout_4");

    // Pre-processing.
    frameS1 = groupFrame(ParmDialog, "frameS1", "#frameS1 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
    frameS1->setMinimumSize(320, 150);
    frameS1->setMaximumSize(360, 180);
    frameS1->setFrameShape(QFrame::NoFrame);
    frameS1->setFrameShadow(QFrame::Raised);
    frameS1->setLineWidth(0);
    verticalLayout = new QVBoxLayout(frameS1);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(-1, 0, -1, 2);
    label = new QLabel(frameS1);
    label->setObjectName("label");
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout->addWidget(label);
    line = separator(frameS1, "line", false);
    verticalLayout->addWidget(line);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName("gridLayout");
    gridLayout->setSpacing(6);
    checkBox_wavelets = sized(new QCheckBox(frameS1), "checkBox_wavelets", QSize(0, 25), QSize(120, 25));
    checkBox_wavelets->setChecked(true);
    gridLayout->addWidget(checkBox_wavelets, 0, 0);
    checkBox_issavgolfilter = sized(new QCheckBox(frameS1), "checkBox_issavgolfilter", QSize(0, 25), QSize(120, 25));
    checkBox_issavgolfilter->setChecked(true);
    gridLayout->addWidget(checkBox_issavgolfilter, 2, 0);
    checkBox_isFilter = sized(new QCheckBox(frameS1), "checkBox_isFilter", QSize(0, 25), QSize(120, 25));
    gridLayout->addWidget(checkBox_isFilter, 1, 0);
    checkBox_resampling = sized(new QCheckBox(frameS1), "checkBox_resampling", QSize(0, 25), QSize(120, 25));
    gridLayout->addWidget(checkBox_resampling, 0, 1);
    comboBox_filterNum = sized(new QComboBox(frameS1), "comboBox_filterNum", QSize(0, 25), QSize(150, 25));
    gridLayout->addWidget(comboBox_filterNum, 1, 1);
    gridLayout_4 = new QGridLayout();
    gridLayout_4->setObjectName("gridLayout_4");
    label_3 = new QLabel(frameS1);
    label_3->setObjectName("label_3");
    gridLayout_4->addWidget(label_3, 1, 0);
    label_2 = new QLabel(frameS1);
    label_2->setObjectName("label_2");
    label_2->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout_4->addWidget(label_2, 0, 0);
    sf_wl = sized(new QSpinBox(frameS1), "sf_wl", QSize(80, 25), QSize(80, 16777215));
    sf_wl->setRange(1, 101);
    sf_wl->setValue(21);
    gridLayout_4->addWidget(sf_wl, 0, 1);
    sf_po = sized(new QSpinBox(frameS1), "sf_po", QSize(80, 25), QSize(80, 25));
    sf_po->setRange(1, 101);
    sf_po->setValue(3);
    gridLayout_4->addWidget(sf_po, 1, 1);
    gridLayout->addLayout(gridLayout_4, 2, 1);
    verticalLayout->addLayout(gridLayout);
    verticalLayout_4->addWidget(frameS1);

    // Data range.
    frame = new QFrame(ParmDialog);
    frame->setObjectName("frame");
    frame->setMinimumSize(0, 40);
    frame->setMaximumSize(16777215, 40);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    radioButton_fulltrace = new QRadioButton(frame);
    radioButton_fulltrace->setObjectName("radioButton_fulltrace");
    radioButton_fulltrace->setGeometry(230, 10, 91, 20);
    radioButton_incursor = new QRadioButton(frame);
    radioButton_incursor->setObjectName("radioButton_incursor");
    radioButton_incursor->setGeometry(122, 10, 102, 20);
    radioButton_incursor->setChecked(true);
    label_4 = sized(new QLabel(frame), "label_4", QSize(0, 25), QSize(100, 25));
    label_4->setGeometry(13, 8, 81, 25);
    verticalLayout_4->addWidget(frame);

    // Model and levels.
    frameS2 = groupFrame(ParmDialog, "frameS2", "#frameS2 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
    frameS2->setMinimumSize(0, 160);
    frameS2->setMaximumSize(360, 180);
    frameS2->setFrameShape(QFrame::Box);
    frameS2->setFrameShadow(QFrame::Sunken);
    frameS2->setMidLineWidth(0);
    verticalLayout_2 = new QVBoxLayout(frameS2);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    label_7 = new QLabel(frameS2);
    label_7->setObjectName("label_7");
    label_7->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout_2->addWidget(label_7);
    line_2 = separator(frameS2, "line_2", true);
    verticalLayout_2->addWidget(line_2);
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName("gridLayout_2");
    gridLayout_2->setSpacing(6);
    auto plainLabel = [&](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(name);
        return l;
    };
    doubleSpinBox_fluctuation = levelBox(frameS2, "doubleSpinBox_fluctuation", 0, 100000, 2);
    gridLayout_2->addWidget(doubleSpinBox_fluctuation, 3, 1);
    comboBox_model = sized(new QComboBox(frameS2), "comboBox_model", QSize(0, 25), QSize(100, 25));
    comboBox_model->setIconSize(QSize(16, 16));
    gridLayout_2->addWidget(comboBox_model, 1, 0);
    doubleSpinBox_baseline = levelBox(frameS2, "doubleSpinBox_baseline", -1e31, 1e16, 4);
    doubleSpinBox_baseline->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    gridLayout_2->addWidget(doubleSpinBox_baseline, 1, 1);
    label_threhold = plainLabel(frameS2, "label_threhold");
    gridLayout_2->addWidget(label_threhold, 0, 2);
    label_fluctuation2 = plainLabel(frameS2, "label_fluctuation2");
    gridLayout_2->addWidget(label_fluctuation2, 2, 2);
    doubleSpinBox_fluctuation2 = levelBox(frameS2, "doubleSpinBox_fluctuation2", 0, 100000, 2);
    gridLayout_2->addWidget(doubleSpinBox_fluctuation2, 3, 2);
    label_fluctuation = plainLabel(frameS2, "label_fluctuation");
    gridLayout_2->addWidget(label_fluctuation, 2, 1);
    label_direction = plainLabel(frameS2, "label_direction");
    gridLayout_2->addWidget(label_direction, 2, 0);
    label_baseline = plainLabel(frameS2, "label_baseline");
    gridLayout_2->addWidget(label_baseline, 0, 1);
    doubleSpinBox_Threhold = levelBox(frameS2, "doubleSpinBox_Threhold", -1e37, 1e22, 4);
    gridLayout_2->addWidget(doubleSpinBox_Threhold, 1, 2);
    label_model = plainLabel(frameS2, "label_model");
    gridLayout_2->addWidget(label_model, 0, 0);
    comboBox_signalDirection = sized(new QComboBox(frameS2), "comboBox_signalDirection", QSize(0, 25), QSize(100, 25));
    comboBox_signalDirection->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox_signalDirection->addItem(QString());
    comboBox_signalDirection->addItem(QString());
    gridLayout_2->addWidget(comboBox_signalDirection, 3, 0);
    doubleSpinBox_ignortime = sized(new QDoubleSpinBox(frameS2), "doubleSpinBox_ignortime", QSize(80, 25), QSize(200, 25));
    doubleSpinBox_ignortime->setAlignment(Qt::AlignCenter);
    doubleSpinBox_ignortime->setDecimals(4);
    doubleSpinBox_ignortime->setMaximum(100);
    gridLayout_2->addWidget(doubleSpinBox_ignortime, 4, 2);
    label_direction_2 = plainLabel(frameS2, "label_direction_2");
    label_direction_2->setMaximumSize(200, 25);
    gridLayout_2->addWidget(label_direction_2, 4, 0, 1, 2);
    verticalLayout_2->addLayout(gridLayout_2);
    verticalLayout_4->addWidget(frameS2);

    // Advanced.
    frameS3 = groupFrame(ParmDialog, "frameS3", "#frameS3 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
    frameS3->setMinimumSize(320, 130);
    frameS3->setMaximumSize(360, 150);
    frameS3->setFrameShape(QFrame::Box);
    frameS3->setFrameShadow(QFrame::Sunken);
    frameS3->setMidLineWidth(0);
    verticalLayout_3 = new QVBoxLayout(frameS3);
    verticalLayout_3->setObjectName("verticalLayout_3");
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    label_11 = plainLabel(frameS3, "label_11");
    // The header keeps its line height; the fields take the rest of the group.
    label_11->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout_3->addWidget(label_11);
    line_3 = separator(frameS3, "line_3", true);
    verticalLayout_3->addWidget(line_3);
    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName("gridLayout_3");
    gridLayout_3->setSpacing(0);
    label_stopdiff = plainLabel(frameS3, "label_stopdiff");
    gridLayout_3->addWidget(label_stopdiff, 2, 2);
    spinBox_StopNum = advancedBox(frameS3, "spinBox_StopNum", 10000, 100);
    gridLayout_3->addWidget(spinBox_StopNum, 3, 1);
    label_baselinenum = plainLabel(frameS3, "label_baselinenum");
    gridLayout_3->addWidget(label_baselinenum, 2, 0);
    label_clusternum = plainLabel(frameS3, "label_clusternum");
    gridLayout_3->addWidget(label_clusternum, 0, 0);
    spinBox_BaseNum = advancedBox(frameS3, "spinBox_BaseNum", 10000, 500);
    gridLayout_3->addWidget(spinBox_BaseNum, 3, 0);
    label_kernelsize = plainLabel(frameS3, "label_kernelsize");
    gridLayout_3->addWidget(label_kernelsize, 0, 1);
    label_stopnum = plainLabel(frameS3, "label_stopnum");
    gridLayout_3->addWidget(label_stopnum, 2, 1);
    spinBox_Sigma = advancedBox(frameS3, "spinBox_Sigma", 0, 3);
    gridLayout_3->addWidget(spinBox_Sigma, 1, 2);
    spinBox_KernelSize = advancedBox(frameS3, "spinBox_KernelSize", 2000, 51);
    gridLayout_3->addWidget(spinBox_KernelSize, 1, 1);
    doubleSpinBox_StopDiff = sized(new QDoubleSpinBox(frameS3), "doubleSpinBox_StopDiff", QSize(80, 25), QSize(80, 25));
    doubleSpinBox_StopDiff->setMaximum(10000);
    doubleSpinBox_StopDiff->setValue(2.0);
    gridLayout_3->addWidget(doubleSpinBox_StopDiff, 3, 2);
    label_sigma = plainLabel(frameS3, "label_sigma");
    gridLayout_3->addWidget(label_sigma, 0, 2);
    spinBox_ClusterNum = advancedBox(frameS3, "spinBox_ClusterNum", 1000, 2);
    gridLayout_3->addWidget(spinBox_ClusterNum, 1, 0);
    verticalLayout_3->addLayout(gridLayout_3);
    verticalLayout_4->addWidget(frameS3);

    buttonBox = new QDialogButtonBox(ParmDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(true);
    buttonBox->setStyleSheet("QPushButton {\n        height:40;\n        max-width:100;\n\t\twidth:80;\n    }");
    verticalLayout_4->addWidget(buttonBox);

    retranslateUi(ParmDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, ParmDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, ParmDialog, &QDialog::reject);
    comboBox_filterNum->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(ParmDialog);
}

void Ui_ParmDialog::retranslateUi(QDialog *ParmDialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("ParmDialog", text); };
    ParmDialog->setWindowTitle(tr("Dialog"));
    label->setText(tr("Preprocessing"));
    checkBox_wavelets->setText(tr("Wavelets"));
    checkBox_issavgolfilter->setText(tr("Savgol_filter"));
    checkBox_isFilter->setText(tr("LowPass Filter"));
    checkBox_resampling->setText(tr("Resampling"));
    label_3->setText(tr("polyorder"));
    label_2->setText(tr("window_length"));
    radioButton_fulltrace->setText(tr("Full Trace"));
    radioButton_incursor->setText(tr("In Cursor"));
    label_4->setText(tr("Data Range"));
    label_7->setText(tr("General Setup"));
    comboBox_model->setCurrentText(QString());
    label_threhold->setText(tr("Threhold"));
    label_fluctuation2->setText(tr("fluctuation2"));
    label_fluctuation->setText(tr("fluctuation"));
    label_direction->setText(tr("Direction"));
    label_baseline->setText(tr("Baseline"));
    label_model->setText(tr("Model"));
    comboBox_signalDirection->setItemText(0, tr("Downward"));
    comboBox_signalDirection->setItemText(1, tr("Upward"));
    comboBox_signalDirection->setCurrentText(tr("Downward"));
    label_direction_2->setText(tr("ignore time less/ms:"));
    label_11->setText(tr("Advanced"));
    label_stopdiff->setText(tr("StopDiff"));
    label_baselinenum->setText(tr("BaseLineNum"));
    label_clusternum->setText(tr("ClusterNum"));
    label_kernelsize->setText(tr("Kernel Size"));
    label_stopnum->setText(tr("StopNum"));
    label_sigma->setText(tr("sigma"));
}

ParamInput::ParamInput(QWidget *parent, const std::optional<Record> &tempparm,
                       const std::optional<std::pair<double, double>> &initlevel, const QStringList &offered)
    : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Nanopore Analysis"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    _setModel(offered);
    checkBox_resampling->setEnabled(false);
    doubleSpinBox_ignortime->setEnabled(false);
    doubleSpinBox_fluctuation->setValue(10);
    for (QComboBox *c : {comboBox_signalDirection, comboBox_filterNum}) {
        c->setStyleSheet(QString::fromLatin1(kItemHeight));
        c->setView(new QListView(c));
    }
    connect(sf_wl, &QSpinBox::valueChanged, this, [this] { checkinput(); });
    sf_wl->setToolTip(QCoreApplication::translate("ParamInput", "'window_length' must be a positive odd integer!"));
    sf_po->setToolTip(QCoreApplication::translate("ParamInput", "'polyorder' must be less than 'window_length'!"));
    connect(comboBox_model, &QComboBox::currentIndexChanged, this, [this] { setwidgetmodel(); });
    for (const auto &[labelText, hz] : cutoffFrequencies())
        comboBox_filterNum->addItem(labelText);

    // The message of a refused OK sits above the buttons.
    label_problem = new QLabel(this);
    label_problem->setObjectName("label_problem");
    label_problem->setWordWrap(true);
    label_problem->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    label_problem->hide();
    verticalLayout_4->insertWidget(verticalLayout_4->indexOf(buttonBox), label_problem);
    connect(sf_po, &QSpinBox::valueChanged, label_problem, &QLabel::hide);
    connect(sf_wl, &QSpinBox::valueChanged, label_problem, &QLabel::hide);
    connect(checkBox_issavgolfilter, &QCheckBox::toggled, label_problem, &QLabel::hide);

    if (tempparm)
        _initInput(*tempparm);
    else if (initlevel)
        autosetup(initlevel->first, initlevel->second);
    setwidgetmodel();
}

void ParamInput::_setModel(const QStringList &offered)
{
    modeltext.clear();
    for (const QString &name : analysisModelNames())
        if (offered.isEmpty() || offered.contains(name))
            modeltext << name;
    if (modeltext.isEmpty())
        throw ValueError(QStringLiteral("no analysis model to offer"));
    comboBox_model->addItems(modeltext);
    comboBox_model->setStyleSheet(QString::fromLatin1(kItemHeight));
    comboBox_model->setView(new QListView(comboBox_model));
    comboBox_model->view()->setFixedWidth(150);
}

void ParamInput::_initInput(const Record &parm)
{
    const Record &prep = parm.at("prepareParm").toRecord();
    const QString model = parm.at("model").toString();
    if (!analysisModelNames().contains(model))
        throw ValueError(QStringLiteral("'%1' is not an analysis model").arg(model));
    // A model this caller cannot run leaves the choice where it is.
    if (const int at = int(modeltext.indexOf(model)); at >= 0)
        comboBox_model->setCurrentIndex(at);
    doubleSpinBox_Threhold->setValue(parm.at("stepThrehold").toDouble());
    doubleSpinBox_baseline->setValue(parm.at("baseLine").toDouble());
    doubleSpinBox_fluctuation->setValue(parm.at("fluctuation").toDouble());
    doubleSpinBox_fluctuation2->setValue(parm.at("fluctuation2").toDouble());
    checkBox_isFilter->setChecked(prep.at("filterChecked").toBool());
    if (const int at = comboBox_filterNum->findText(prep.at("filterNum").asString()); at >= 0)
        comboBox_filterNum->setCurrentIndex(at);
    doubleSpinBox_StopDiff->setValue(parm.at("end_th").toDouble());
    spinBox_BaseNum->setValue(int(parm.at("base_num").toInt()));
    spinBox_StopNum->setValue(int(parm.at("end_num").toInt()));
    comboBox_signalDirection->setCurrentIndex(parm.at("is_up").toBool() ? 1 : 0);
    checkBox_wavelets->setChecked(prep.at("waveletChecked").toBool());
    spinBox_ClusterNum->setValue(int(parm.at("clusterNum").toInt()));
    spinBox_KernelSize->setValue(int(parm.at("kernelSize").toInt()));
    spinBox_Sigma->setValue(int(parm.at("sigma").toInt()));
    checkBox_issavgolfilter->setChecked(prep.at("savgolfilterchecked").toBool());
    sf_wl->setValue(int(prep.at("window_length").toInt()));
    sf_po->setValue(int(prep.at("polyorder").toInt()));
    if (parm.at("dataspan").toBool())
        radioButton_incursor->setChecked(true);
    else
        radioButton_fulltrace->setChecked(true);
    const double ignore = parm.at("timethrehold").toDouble();
    doubleSpinBox_ignortime->setValue(std::isfinite(ignore) ? ignore : 0.0);
}

void ParamInput::autosetup(double baseline, double threhold)
{
    doubleSpinBox_Threhold->setValue(threhold);
    doubleSpinBox_baseline->setValue(baseline);
}

void ParamInput::setwidgetmodel()
{
    doubleSpinBox_fluctuation2->setEnabled(false);
    const QString model = comboBox_model->currentText();
    struct Mode {
        bool advanced;
        // baseline, threshold, fluctuation, fluctuation2, ignore time; -1: left as it is
        int base, thr, fl, fl2, ign;
        // cluster, kernel, sigma, basenum, stopnum, stopdiff
        int cl, ks, sg, bn, sn, sd;
    };
    Mode m{false, 1, 1, 1, 0, -1, -1, -1, -1, -1, -1, -1};
    if (model == u"multistepsvlm" || model == u"multistepsadept")
        m = {false, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1};
    else if (model == u"IDMS")
        m = {false, 0, 0, 1, 0, 0, -1, -1, -1, -1, -1, -1};
    else if (model == u"faradayStep")
        m = {true, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1};
    else if (model == u"multistepKmeans")
        m = {true, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    else if (model == u"extremejump")
        m = {true, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    auto apply = [](QWidget *w, int on) {
        if (on >= 0)
            w->setEnabled(on == 1);
    };
    frameS3->setVisible(m.advanced);
    apply(doubleSpinBox_baseline, m.base);
    apply(doubleSpinBox_Threhold, m.thr);
    apply(doubleSpinBox_fluctuation, m.fl);
    apply(doubleSpinBox_fluctuation2, m.fl2);
    apply(doubleSpinBox_ignortime, m.ign);
    apply(spinBox_ClusterNum, m.cl);
    apply(spinBox_KernelSize, m.ks);
    apply(spinBox_Sigma, m.sg);
    apply(spinBox_BaseNum, m.bn);
    apply(spinBox_StopNum, m.sn);
    apply(doubleSpinBox_StopDiff, m.sd);
    // A model that takes downward events only is given no other direction; IDMS reads
    // none at all.
    const bool upward = modelTakesUpward(model);
    if (!upward)
        comboBox_signalDirection->setCurrentIndex(0);
    comboBox_signalDirection->setEnabled(upward);
    updatezise();
}

void ParamInput::updatezise()
{
    if (frameS3->isHidden())
        resize(350, 450);
    else
        resize(350, 600);
    updateGeometry();
}

void ParamInput::checkinput()
{
    const int v = sf_wl->value();
    if ((v & 1) == 0)
        sf_wl->setValue(v + 1);
}

QString ParamInput::inputProblem() const
{
    if (checkBox_issavgolfilter->isChecked() && sf_po->value() >= sf_wl->value())
        return QCoreApplication::translate("ParamInput", "The Savitzky-Golay polyorder (%1) must be less than the window_length (%2).")
            .arg(sf_po->value())
            .arg(sf_wl->value());
    return QString();
}

void ParamInput::accept()
{
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        label_problem->setText(problem);
        if (label_problem->isHidden()) {
            label_problem->show();
            // Room for the message without squeezing the groups.
            const int extra = label_problem->heightForWidth(width() - 24) + verticalLayout_4->spacing();
            resize(width(), std::min(maximumHeight(), height() + extra));
        }
        return;
    }
    QDialog::accept();
}

std::pair<bool, std::optional<Record>> ParamInput::getValue()
{
    if (exec() == QDialog::Accepted)
        return {true, getInput()};
    return {false, std::nullopt};
}

Record ParamInput::getInput() const
{
    Record r;
    r.insert("model", comboBox_model->currentText());
    r.insert("dataspan", radioButton_incursor->isChecked());
    r.insert("stepThrehold", doubleSpinBox_Threhold->value());
    r.insert("baseLine", doubleSpinBox_baseline->value());
    r.insert("fluctuation", doubleSpinBox_fluctuation->value());
    r.insert("fluctuation2", doubleSpinBox_fluctuation2->value());
    r.insert("end_th", doubleSpinBox_StopDiff->value());
    r.insert("base_num", spinBox_BaseNum->value());
    r.insert("end_num", spinBox_StopNum->value());
    r.insert("is_up", comboBox_signalDirection->currentIndex() != 0);
    r.insert("clusterNum", spinBox_ClusterNum->value());
    r.insert("kernelSize", spinBox_KernelSize->value());
    r.insert("sigma", spinBox_Sigma->value());
    const double ignore = doubleSpinBox_ignortime->value();
    r.insert("timethrehold", ignore == 0.0 ? -std::numeric_limits<double>::infinity() : ignore);
    Record prep;
    prep.insert("waveletChecked", checkBox_wavelets->isChecked());
    prep.insert("filterChecked", checkBox_isFilter->isChecked());
    prep.insert("filterNum", comboBox_filterNum->currentText());
    prep.insert("savgolfilterchecked", checkBox_issavgolfilter->isChecked());
    prep.insert("window_length", sf_wl->value());
    prep.insert("polyorder", sf_po->value());
    r.insert("prepareParm", prep);
    return r;
}

} // namespace velmora
