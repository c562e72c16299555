#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include "dsp/windows.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QUrl>

namespace velmora {

QString psdparam::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

QString stftform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogSTFT", source, disambiguation);
}

QString rcchartform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialogrcplot", source, disambiguation);
}

namespace nptbdialog {

namespace detail {
// What the PSD and STFT dialogs share: the output boxes, the folder chooser, the
// window list, the length field and the message line under the fields.
struct SetupWidgets {
    QDialog *dialog;
    QCheckBox *figure, *data;
    QLineEdit *folder;
    QComboBox *window;
    QLineEdit *length;
    QComboBox *input;
};
} // namespace detail

namespace {

using detail::SetupWidgets;

const char *const kHelpPage = "https://docs.scipy.org/doc/scipy/reference/generated/scipy.signal.periodogram.html";


QLabel *prepare(const SetupWidgets &w, const QString &title, const QString &defaultsPath,
                std::function<QString()> &chooser)
{
    w.dialog->setWindowModality(Qt::NonModal);
    w.dialog->setWindowTitle(title);
    w.folder->setText(defaultsPath);
    if (w.length) {
        w.window->addItems(frequencyWindowNames());
        w.window->setCurrentText(QStringLiteral("hanning"));
        w.length->setValidator(new QIntValidator(w.length));
    }
    chooser = [] { return QFileDialog::getExistingDirectory(); };
    auto *label = new QLabel(w.dialog);
    label->setObjectName(QStringLiteral("label_problem"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#d62728"));
    label->hide();
    if (auto *box = qobject_cast<QBoxLayout *>(w.dialog->layout()))
        box->insertWidget(box->count() - 1, label);
    return label;
}

void keepOneOutput(const SetupWidgets &w)
{
    if (!w.figure->isChecked() && !w.data->isChecked())
        w.figure->setChecked(true);
}

void choosePath(const SetupWidgets &w, const std::function<QString()> &chooser)
{
    const QString chosen = chooser ? chooser() : QString();
    if (!chosen.isEmpty())
        w.folder->setText(chosen);
}

// The length field as a whole number, or nothing.
std::optional<qint64> lengthOf(const QLineEdit *field)
{
    bool ok = false;
    const qint64 n = field->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString setupProblem(const SetupWidgets &w, const char *lengthName)
{
    const std::optional<qint64> n = w.length ? lengthOf(w.length) : std::optional<qint64>(1);
    if (!n || *n <= 0)
        return QCoreApplication::translate("DaraveveVidaZodUi", "%1 must be a positive whole number, not \"%2\".").arg(QLatin1String(lengthName), w.length->text());
    // A batch writes its figures into the folder; the current signal needs it for files.
    const bool writes = w.input->currentIndex() != 0 || w.data->isChecked();
    if (writes && !QFileInfo(w.folder->text()).isDir())
        return QCoreApplication::translate("DaraveveVidaZodUi", "path: the folder \"%1\" does not exist.").arg(w.folder->text());
    return QString();
}

bool refuse(QDialog *dialog, QLabel *label, const QString &problem)
{
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
    if (problem.isEmpty())
        return false;
    dialog->setMaximumHeight(QWIDGETSIZE_MAX);
    dialog->adjustSize();
    return true;
}

void openHelp(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpPage)));
}

Record outputs(const SetupWidgets &w, const QComboBox *suffix)
{
    return Record{{QStringLiteral("input"), qint64(w.input->currentIndex())},
                  {QStringLiteral("tofigure"), w.figure->isChecked()},
                  {QStringLiteral("tofile"), w.data->isChecked()},
                  {QStringLiteral("folder"), w.folder->text()},
                  {QStringLiteral("suffix"), suffix->currentText()}};
}

} // namespace

QStringList frequencyWindowNames()
{
    QStringList names;
    for (const std::string &n : dsp::window_names()) {
        names << QString::fromStdString(n);
        if (n == "hann")
            names << QStringLiteral("hanning");
    }
    return names;
}

// ---- PSD ------------------------------------------------------------------------------------

SetupWidgets PsdParamEditerDialog::widgets() const
{
    return {const_cast<PsdParamEditerDialog *>(this), checkBox, checkBox_2, lineEdit, comboBox_window, lineEdit_nfft, comboBox_input};
}

PsdParamEditerDialog::PsdParamEditerDialog(QWidget *parent, const QString &defaultsPath) : QDialog(parent)
{
    setupUi(this);
    label_problem = prepare(widgets(), QCoreApplication::translate("DaraveveVidaZodUi", "PSD Analysis Setup"), defaultsPath, existingDirectory);
    connect(toolButton, &QToolButton::clicked, this, [this] { getpath(); });
    connect(checkBox, &QCheckBox::stateChanged, this, [this] { updatestate(); });
    connect(checkBox_2, &QCheckBox::stateChanged, this, [this] { updatestate(); });
}

void PsdParamEditerDialog::updatestate() { keepOneOutput(widgets()); }
void PsdParamEditerDialog::getpath() { choosePath(widgets(), existingDirectory); }
QString PsdParamEditerDialog::inputProblem() const
{
    return setupProblem(widgets(), "nfft");
}

void PsdParamEditerDialog::accept()
{
    if (!refuse(this, label_problem, inputProblem()))
        QDialog::accept();
}

std::optional<Record> PsdParamEditerDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return getparm();
}

Record PsdParamEditerDialog::getparm() const
{
    Record r = outputs(widgets(), comboBox_suffix);
    r.insert(QStringLiteral("psdparam"), Record{{QStringLiteral("window"), comboBox_window->currentText()},
                                                {QStringLiteral("nfft"), lengthOf(lineEdit_nfft).value_or(0)},
                                                {QStringLiteral("detrend"), comboBox_detrend->currentText()},
                                                {QStringLiteral("scaling"), comboBox->currentText()}});
    return r;
}

bool PsdParamEditerDialog::event(QEvent *event)
{
    openHelp(event);
    return QDialog::event(event);
}

// ---- STFT -----------------------------------------------------------------------------------

SetupWidgets STFTparamEditerDialog::widgets() const
{
    return {const_cast<STFTparamEditerDialog *>(this), checkBox, checkBox_2, lineEdit, comboBox_window, lineEdit_nperseg, comboBox_input};
}

STFTparamEditerDialog::STFTparamEditerDialog(QWidget *parent, const QString &defaultsPath) : QDialog(parent)
{
    setupUi(this);
    label_problem = prepare(widgets(), QCoreApplication::translate("DaraveveVidaZodUi", "STFT Analysis Setup"), defaultsPath, existingDirectory);
    connect(toolButton, &QToolButton::clicked, this, [this] { getpath(); });
    connect(checkBox, &QCheckBox::stateChanged, this, [this] { updatestate(); });
    connect(checkBox_2, &QCheckBox::stateChanged, this, [this] { updatestate(); });
}

void STFTparamEditerDialog::updatestate() { keepOneOutput(widgets()); }
void STFTparamEditerDialog::getpath() { choosePath(widgets(), existingDirectory); }
QString STFTparamEditerDialog::inputProblem() const
{
    return setupProblem(widgets(), "nperseg");
}

void STFTparamEditerDialog::accept()
{
    if (!refuse(this, label_problem, inputProblem()))
        QDialog::accept();
}

std::optional<Record> STFTparamEditerDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return getparm();
}

Record STFTparamEditerDialog::getparm() const
{
    Record r = outputs(widgets(), comboBox_suffix);
    const Value detrend = comboBox_detrend->currentIndex() == 2 ? Value(false) : Value(comboBox_detrend->currentText());
    r.insert(QStringLiteral("stftparm"), Record{{QStringLiteral("window"), comboBox_window->currentText()},
                                                {QStringLiteral("nperseg"), lengthOf(lineEdit_nperseg).value_or(0)},
                                                {QStringLiteral("detrend"), detrend}});
    return r;
}

bool STFTparamEditerDialog::event(QEvent *event)
{
    openHelp(event);
    return QDialog::event(event);
}

// ---- recurrence plot ----------------------------------------------------------------------

SetupWidgets RCplotparamEditerDialog::widgets() const
{
    return {const_cast<RCplotparamEditerDialog *>(this), checkBox, checkBox_2, lineEdit, comboBox_window, nullptr, comboBox_input};
}

RCplotparamEditerDialog::RCplotparamEditerDialog(QWidget *parent, const QString &defaultsPath) : QDialog(parent)
{
    setupUi(this);
    label_problem = prepare(widgets(), QCoreApplication::translate("DaraveveVidaZodUi", "Recurrence Plot Analysis Setup"),
                            defaultsPath, existingDirectory);
    connect(toolButton, &QToolButton::clicked, this, [this] { getpath(); });
    connect(checkBox, &QCheckBox::stateChanged, this, [this] { updatestate(); });
    connect(checkBox_2, &QCheckBox::stateChanged, this, [this] { updatestate(); });
}

void RCplotparamEditerDialog::updatestate() { keepOneOutput(widgets()); }
void RCplotparamEditerDialog::getpath() { choosePath(widgets(), existingDirectory); }
QString RCplotparamEditerDialog::inputProblem() const { return setupProblem(widgets(), "pixel"); }

void RCplotparamEditerDialog::accept()
{
    if (!refuse(this, label_problem, inputProblem()))
        QDialog::accept();
}

std::optional<Record> RCplotparamEditerDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return getparm();
}

Record RCplotparamEditerDialog::getparm() const
{
    Record r = outputs(widgets(), comboBox_suffix);
    r.insert(QStringLiteral("plotparm"), Record{{QStringLiteral("pixel"), comboBox_window->currentText()}});
    return r;
}

bool RCplotparamEditerDialog::event(QEvent *event)
{
    openHelp(event);
    return QDialog::event(event);
}

} // namespace nptbdialog
} // namespace velmora
