#include "velmora/widget/toolwidget/paraminput.h"

#include "core/errors.h"
#include "velmora/widget/daravevevidazod/parameterrules.h"
#include "velmora/widget/toolwidget/warningtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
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

// Drops the group separator of `numbers`' locale from what is typed or pasted into edit.
void dropGroupSeparators(QLineEdit *edit, QWidget *numbers)
{
    QObject::connect(edit, &QLineEdit::textEdited, numbers, [numbers, edit](const QString &text) {
        const QString separator = numbers->locale().groupSeparator();
        if (separator.isEmpty() || !text.contains(separator))
            return;
        const qsizetype before = edit->cursorPosition();
        const qsizetype dropped = text.left(before).count(separator) * separator.size();
        edit->setText(QString(text).remove(separator));
        edit->setCursorPosition(int(before - dropped));
    });
}

} // namespace

void refuseGroupSeparators(QAbstractSpinBox *box)
{
    if (auto *edit = box->findChild<QLineEdit *>())
        dropGroupSeparators(edit, box);
}

void refuseGroupSeparators(QLineEdit *edit) { dropGroupSeparators(edit, edit); }

namespace {

const char *const kItemHeight = "QAbstractItemView::item {height: 30px}";

} // namespace

ParamInput::ParamInput(QWidget *parent, const std::optional<Record> &tempparm,
                       const std::optional<std::pair<double, double>> &initlevel, const QStringList &offered)
    : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Nanopore Analysis"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    _setModel(offered);
    // The form leaves the Savitzky-Golay box without the 120-pixel cap of its neighbours:
    // its Chinese text was cut at that width.
    checkBox_resampling->setEnabled(false);
    doubleSpinBox_ignortime->setEnabled(false);
    doubleSpinBox_fluctuation->setValue(10);
    for (QComboBox *c : {comboBox_signalDirection, comboBox_filterNum}) {
        c->setStyleSheet(QString::fromLatin1(kItemHeight));
        c->setView(new QListView(c));
    }
    // The window length is made odd once it is entered, not at each key: corrected while
    // typed, "25" became 35 (the 2 turned 3 before the 5) and "101" 11. The arrows step
    // by two, from odd to odd: a step down to an even length was raised back at once, so
    // the length could not be lowered.
    sf_wl->setKeyboardTracking(false);
    sf_wl->setSingleStep(2);
    connect(sf_wl, &QSpinBox::valueChanged, this, [this] { checkinput(); });
    sf_wl->setToolTip(QCoreApplication::translate("ParamInput", "'window_length' must be a positive odd integer!"));
    sf_po->setToolTip(QCoreApplication::translate("ParamInput", "'polyorder' must be less than 'window_length'!"));
    connect(comboBox_model, &QComboBox::currentIndexChanged, this, [this] { setwidgetmodel(); });
    for (const auto &[labelText, hz] : cutoffFrequencies())
        comboBox_filterNum->addItem(labelText);

    for (QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>())
        refuseGroupSeparators(box);
    // The message of a refused OK sits above the buttons.
    label_problem = new QLabel(this);
    label_problem->setObjectName("label_problem");
    label_problem->setWordWrap(true);
    setWarningText(label_problem, QStringLiteral("rgb(200, 0, 0)"));
    label_problem->hide();
    verticalLayout_4->insertWidget(verticalLayout_4->indexOf(buttonBox), label_problem);
    connect(sf_po, &QSpinBox::valueChanged, label_problem, &QLabel::hide);
    connect(sf_wl, &QSpinBox::valueChanged, label_problem, &QLabel::hide);
    connect(checkBox_issavgolfilter, &QCheckBox::toggled, label_problem, &QLabel::hide);
    // A change of the model or of a field it reads takes the message away too.
    connect(comboBox_model, &QComboBox::currentIndexChanged, label_problem, &QLabel::hide);
    for (QDoubleSpinBox *b : {doubleSpinBox_Threhold, doubleSpinBox_baseline, doubleSpinBox_fluctuation,
                              doubleSpinBox_fluctuation2, doubleSpinBox_ignortime, doubleSpinBox_StopDiff})
        connect(b, &QDoubleSpinBox::valueChanged, label_problem, &QLabel::hide);
    for (QSpinBox *b : {spinBox_ClusterNum, spinBox_KernelSize, spinBox_Sigma, spinBox_BaseNum, spinBox_StopNum})
        connect(b, &QSpinBox::valueChanged, label_problem, &QLabel::hide);

    if (tempparm)
        _initInput(*tempparm);
    else if (initlevel)
        autosetup(initlevel->first, initlevel->second);
    setwidgetmodel();
    // A level that is no number (a level line over samples that are not finite) is
    // told at once.
    if (!unheldValues_.empty())
        if (const QString problem = inputProblem(); !problem.isEmpty())
            showProblem(problem);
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
    // Wide enough for the longest model name: a cut name reads as another model.
    int widest = 0, boxWidest = 0;
    for (const QString &name : modeltext) {
        widest = std::max(widest, comboBox_model->view()->fontMetrics().horizontalAdvance(name));
        boxWidest = std::max(boxWidest, comboBox_model->fontMetrics().horizontalAdvance(name));
    }
    comboBox_model->view()->setFixedWidth(std::max(150, widest + 40));
    // The box itself, with room for its arrow.
    const int shown = boxWidest + 40;
    comboBox_model->setMaximumWidth(std::max(comboBox_model->maximumWidth(), shown));
    comboBox_model->setMinimumWidth(shown);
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
    setField(doubleSpinBox_Threhold, "stepThrehold", parm.at("stepThrehold").toDouble());
    setField(doubleSpinBox_baseline, "baseLine", parm.at("baseLine").toDouble());
    setField(doubleSpinBox_fluctuation, "fluctuation", parm.at("fluctuation").toDouble());
    setField(doubleSpinBox_fluctuation2, "fluctuation2", parm.at("fluctuation2").toDouble());
    checkBox_isFilter->setChecked(prep.at("filterChecked").toBool());
    if (const int at = comboBox_filterNum->findText(prep.at("filterNum").asString()); at >= 0)
        comboBox_filterNum->setCurrentIndex(at);
    setField(doubleSpinBox_StopDiff, "end_th", parm.at("end_th").toDouble());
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
    // Negative infinity is the ignore time "off", which the field shows as 0.
    const double ignore = parm.at("timethrehold").toDouble();
    const bool off = ignore == -std::numeric_limits<double>::infinity();
    setField(doubleSpinBox_ignortime, "timethrehold", off ? 0.0 : ignore);
}

void ParamInput::autosetup(double baseline, double threhold)
{
    setField(doubleSpinBox_Threhold, "stepThrehold", threhold);
    setField(doubleSpinBox_baseline, "baseLine", baseline);
}

void ParamInput::setField(QDoubleSpinBox *box, const char *key, double value)
{
    // A spin box turns NaN into its maximum and infinities into its ends: such a
    // value is kept aside instead, and the field keeps its own, until it is edited.
    if (std::isfinite(value)) {
        box->setValue(value);
        return;
    }
    unheldValues_[QLatin1String(key)] = value;
    const QString name = QString::fromLatin1(key);
    connect(
        box, &QDoubleSpinBox::valueChanged, this, [this, name] { unheldValues_.erase(name); },
        Qt::SingleShotConnection);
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
    // A model that takes downward events only is given no other direction (the engine
    // refuses upward events for it, and one of them used to give an empty run without a
    // word); IDMS reads none at all.
    const bool upward = modelTakesUpward(model);
    if (!upward)
        comboBox_signalDirection->setCurrentIndex(0);
    comboBox_signalDirection->setEnabled(upward);
    updatezise();
}

int ParamInput::neededHeight() const
{
    // What the shown groups need for their fields: their fixed minimums are below that, so
    // the layout squeezed a group under its fields at 450 pixels (the ignore-time field of
    // the general group was cut in half).
    int need = 0, shown = 0;
    for (int i = 0; i < verticalLayout_4->count(); ++i) {
        QWidget *w = verticalLayout_4->itemAt(i)->widget();
        if (!w || w->isHidden())
            continue;
        const int content = w->layout() ? w->layout()->totalMinimumSize().height() : w->sizeHint().height();
        need += std::min(w->maximumHeight(), std::max(w->minimumHeight(), content));
        ++shown;
    }
    const QMargins m = verticalLayout_4->contentsMargins();
    return need + std::max(0, shown - 1) * verticalLayout_4->spacing() + m.top() + m.bottom();
}

void ParamInput::updatezise()
{
    // 450 and 600 pixels, or the height the groups need when that is more (up to the
    // dialog's maximum).
    const int base = frameS3->isHidden() ? 450 : 600;
    resize(350, std::min(maximumHeight(), std::max(base, neededHeight())));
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
    // What the chosen model needs of its fields, as the engine checks it again; a
    // value that no field could hold counts as given.
    Record input = getInput();
    for (const auto &[key, value] : unheldValues_)
        input.insert(key, value);
    return stepreply::parameterProblem(input);
}

void ParamInput::showProblem(const QString &problem)
{
    label_problem->setText(problem);
    if (label_problem->isHidden()) {
        label_problem->show();
        // Room for the message without squeezing the groups, beyond the form's 600 pixels
        // if need be: held to them, the message squeezed the general group under its
        // fields while the "Advanced" group was shown.
        const int extra = label_problem->heightForWidth(width() - 24) + verticalLayout_4->spacing();
        const int target = std::max(height() + extra, neededHeight());
        if (target > maximumHeight())
            setMaximumHeight(target);
        resize(width(), target);
    }
}

void ParamInput::accept()
{
    sf_wl->interpretText();   // a length still being typed counts
    if (const QString problem = inputProblem(); !problem.isEmpty()) {
        showProblem(problem);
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
