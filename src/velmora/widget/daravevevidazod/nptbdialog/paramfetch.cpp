#include "velmora/widget/daravevevidazod/nptbdialog/paramfetch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora::paramfetch {

namespace {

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

void Ui_Dialog::setupUi(QDialog *Dialog)
{
    if (Dialog->objectName().isEmpty())
        Dialog->setObjectName("Dialog");
    Dialog->resize(350, 570);
    Dialog->setMinimumSize(350, 450);
    Dialog->setMaximumSize(350, 600);
    verticalLayout_4 = new QVBoxLayout(Dialog);
    verticalLayout_4->setObjectName("verticalLayout_4");

    // Pre-processing.
    frameS1 = groupFrame(Dialog, "frameS1", "#frameS1 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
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
    label->setMinimumSize(0, 25);
    label->setMaximumSize(16777215, 25);
    label->setAlignment(Qt::AlignCenter);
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
    label_3 = sized(new QLabel(frameS1), "label_3", QSize(0, 25), QSize(16777215, 25));
    label_3->setAlignment(Qt::AlignCenter);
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

    // Model and levels.
    frameS2 = groupFrame(Dialog, "frameS2", "#frameS2 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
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
    label_7->setMinimumSize(0, 25);
    label_7->setMaximumSize(16777215, 25);
    label_7->setAlignment(Qt::AlignCenter);
    verticalLayout_2->addWidget(label_7);
    line_2 = separator(frameS2, "line_2", true);
    verticalLayout_2->addWidget(line_2);
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName("gridLayout_2");
    gridLayout_2->setSpacing(6);
    // Captions: one line high, centred over their fields.
    auto plainLabel = [&](QWidget *parent, const char *name) {
        auto *l = sized(new QLabel(parent), name, QSize(0, 25), QSize(16777215, 25));
        l->setAlignment(Qt::AlignCenter);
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
    frameS3 = groupFrame(Dialog, "frameS3", "#frameS3 {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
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

    buttonBox = new QDialogButtonBox(Dialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(true);
    buttonBox->setStyleSheet("QPushButton {\n        height:25;\n        max-width:100;\n\t\twidth:80;\n    }");
    verticalLayout_4->addWidget(buttonBox);

    retranslateUi(Dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    comboBox_filterNum->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(Dialog);
}

void Ui_Dialog::retranslateUi(QDialog *Dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Dialog", text); };
    Dialog->setWindowTitle(tr("Dialog"));
    label->setText(tr("Preprocessing"));
    checkBox_wavelets->setText(tr("Wavelets"));
    checkBox_issavgolfilter->setText(tr("Savgol_filter"));
    checkBox_isFilter->setText(tr("LowPass Filter"));
    checkBox_resampling->setText(tr("Resampling"));
    label_3->setText(tr("polyorder"));
    label_2->setText(tr("window_length"));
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

} // namespace velmora::paramfetch
