#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "dsp/windows.h"
#include "velmora/widget/toolwidget/paraminput.h"
#include "velmora/widget/toolwidget/warningtext.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QUrl>

#include <algorithm>

namespace velmora {

QString psdparam::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

QString stftform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogSTFT", source, disambiguation);
}

QString superletsform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog_Superlets", source, disambiguation);
}

QString rcchartform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialogrcplot", source, disambiguation);
}

namespace nptbdialog {

namespace {

const char *const kHelpPage = "https://docs.scipy.org/doc/scipy/reference/generated/scipy.signal.periodogram.html";


// The window list with "hanning" preset.
void fillWindows(QComboBox *combo)
{
    combo->addItems(frequencyWindowNames());
    combo->setCurrentText(QStringLiteral("hanning"));
}

// The lists of the forms are shown translated; the record keeps the name at the chosen
// position.
QString nameAt(const QComboBox *box, const QStringList &names)
{
    return names.value(box->currentIndex(), box->currentText());
}

const QStringList kAllSuffixes{QStringLiteral(".mat"), QStringLiteral(".csv"), QStringLiteral(".npy"),
                               QStringLiteral(".xlsx")};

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

// ---- what the dialogs share ------------------------------------------------------------------

void FrequencySetupDialog::setup(const Controls &c, const QString &title, const QString &defaultsPath,
                                 std::initializer_list<QLineEdit *> wholeNumbers)
{
    c_ = c;
    setWindowModality(Qt::NonModal);
    // The title bar's help button is what enters What's-This mode, which opens the
    // periodogram's page (event() below); Qt 6 no longer gives a dialog one of its own,
    // so without it the page could not be reached.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setWindowTitle(title);
    // The title is whole in the title bar beside its icon and buttons: at the forms' fixed
    // width of 300 pixels "Recurrence Plot Analysis Setup" was elided. A wider title widens
    // the dialog, whose width stays fixed.
    constexpr int kTitleBarRoom = 130;
    const int wide =
        QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(title) + kTitleBarRoom;
    if (wide > minimumWidth()) {
        setMinimumWidth(wide);
        setMaximumWidth(std::max(maximumWidth(), wide));
        resize(std::max(width(), wide), height());
    }
    c.folder->setText(defaultsPath);
    for (QLineEdit *field : wholeNumbers) {
        field->setValidator(new QIntValidator(field));
        // The validator lets a group separator stand ("1,024"), which the record cannot
        // read: OK then refused the field as no whole number. It is dropped as typed.
        refuseGroupSeparators(field);
    }
    // The superlet orders: a group separator typed is dropped, not read as nothing.
    for (QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>())
        refuseGroupSeparators(box);
    existingDirectory = [] { return QFileDialog::getExistingDirectory(); };
    connect(c.chooser, &QToolButton::clicked, this, [this] { getpath(); });
    connect(c.figure, &QCheckBox::stateChanged, this, [this] { updatestate(); });
    connect(c.data, &QCheckBox::stateChanged, this, [this] { updatestate(); });
    label_problem = new QLabel(this);
    label_problem->setObjectName(QStringLiteral("label_problem"));
    label_problem->setWordWrap(true);
    setWarningText(label_problem, QStringLiteral("#d62728"));
    label_problem->hide();
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(box->count() - 1, label_problem);
}

void FrequencySetupDialog::updatestate()
{
    if (!c_.figure->isChecked() && !c_.data->isChecked())
        c_.figure->setChecked(true);
}

void FrequencySetupDialog::getpath()
{
    const QString chosen = existingDirectory ? existingDirectory() : QString();
    if (!chosen.isEmpty())
        c_.folder->setText(chosen);
}

std::optional<qint64> FrequencySetupDialog::wholeNumber(const QLineEdit *field)
{
    bool ok = false;
    const qint64 n = field->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString FrequencySetupDialog::lengthProblem(std::initializer_list<const QLineEdit *> fields)
{
    // Only a text that is no whole number at all is refused here: the record cannot hold
    // it. A length of 0 or below, and any folder, go into the record as they stand, and
    // the run that reads them says what it cannot use.
    for (const QLineEdit *field : fields)
        if (!wholeNumber(field))
            return QCoreApplication::translate("DaraveveVidaZodUi", "%1 must be a whole number, not \"%2\".")
                .arg(field->objectName().section(u'_', 1), field->text());
    return QString();
}

qint64 FrequencySetupDialog::readWhole(const QLineEdit *field)
{
    const std::optional<qint64> n = wholeNumber(field);
    if (!n)
        throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(field->text())));
    return *n;
}

void FrequencySetupDialog::accept()
{
    // A field that holds no whole number keeps the dialog open with the user's edits and
    // says which field it is; closing first and failing on the read would lose them and
    // show nothing.
    const QString problem = inputProblem();
    label_problem->setText(problem);
    label_problem->setVisible(!problem.isEmpty());
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    setMaximumHeight(QWIDGETSIZE_MAX);
    adjustSize();
}

std::optional<Record> FrequencySetupDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return getparm();
}

Record FrequencySetupDialog::outputs() const
{
    return Record{{QStringLiteral("input"), qint64(c_.input->currentIndex())},
                  {QStringLiteral("tofigure"), c_.figure->isChecked()},
                  {QStringLiteral("tofile"), c_.data->isChecked()},
                  {QStringLiteral("folder"), c_.folder->text()},
                  {QStringLiteral("suffix"), nameAt(c_.suffix, c_.suffixes)}};
}

bool FrequencySetupDialog::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpPage)));
    return QDialog::event(event);
}

// ---- PSD ------------------------------------------------------------------------------------

PsdParamEditerDialog::PsdParamEditerDialog(QWidget *parent, const QString &defaultsPath) : FrequencySetupDialog(parent)
{
    setupUi(this);
    setup({checkBox, checkBox_2, lineEdit, comboBox_input, comboBox_suffix, toolButton, kAllSuffixes},
          QCoreApplication::translate("DaraveveVidaZodUi", "PSD Analysis Setup"), defaultsPath, {lineEdit_nfft});
    fillWindows(comboBox_window);
}

QString PsdParamEditerDialog::inputProblem() const { return lengthProblem({lineEdit_nfft}); }

Record PsdParamEditerDialog::getparm() const
{
    Record r = outputs();
    r.insert(QStringLiteral("psdparam"), Record{{QStringLiteral("window"), comboBox_window->currentText()},
                                                {QStringLiteral("nfft"), readWhole(lineEdit_nfft)},
                                                {QStringLiteral("detrend"), nameAt(comboBox_detrend, {QStringLiteral("constant"), QStringLiteral("linear")})},
                                                {QStringLiteral("scaling"), nameAt(comboBox, {QStringLiteral("density"), QStringLiteral("spectrum")})}});
    return r;
}

// ---- STFT -----------------------------------------------------------------------------------

STFTparamEditerDialog::STFTparamEditerDialog(QWidget *parent, const QString &defaultsPath) : FrequencySetupDialog(parent)
{
    setupUi(this);
    setup({checkBox, checkBox_2, lineEdit, comboBox_input, comboBox_suffix, toolButton,
           {QStringLiteral(".mat"), QStringLiteral(".npy")}},
          QCoreApplication::translate("DaraveveVidaZodUi", "STFT Analysis Setup"), defaultsPath, {lineEdit_nperseg});
    fillWindows(comboBox_window);
}

QString STFTparamEditerDialog::inputProblem() const { return lengthProblem({lineEdit_nperseg}); }

Record STFTparamEditerDialog::getparm() const
{
    Record r = outputs();
    const Value detrend = comboBox_detrend->currentIndex() == 2
                              ? Value(false)
                              : Value(nameAt(comboBox_detrend, {QStringLiteral("constant"), QStringLiteral("linear")}));
    r.insert(QStringLiteral("stftparm"), Record{{QStringLiteral("window"), comboBox_window->currentText()},
                                                {QStringLiteral("nperseg"), readWhole(lineEdit_nperseg)},
                                                {QStringLiteral("detrend"), detrend}});
    return r;
}

// ---- superlets ------------------------------------------------------------------------------

SuperletsparamEditerDialog::SuperletsparamEditerDialog(QWidget *parent, const QString &defaultsPath)
    : FrequencySetupDialog(parent)
{
    setupUi(this);
    setup({checkBox, checkBox_2, lineEdit, comboBox_input, comboBox_suffix, toolButton, kAllSuffixes},
          QCoreApplication::translate("DaraveveVidaZodUi", "Superlets Analysis Setup"), defaultsPath,
          {lineEdit_ds, lineEdit_endfs});
}

QString SuperletsparamEditerDialog::inputProblem() const { return lengthProblem({lineEdit_ds, lineEdit_endfs}); }

Record SuperletsparamEditerDialog::getparm() const
{
    Record r = outputs();
    r.insert(QStringLiteral("superletsparm"), Record{{QStringLiteral("ds"), readWhole(lineEdit_ds)},
                                                     {QStringLiteral("endfs"), readWhole(lineEdit_endfs)},
                                                     {QStringLiteral("basenorm"), checkBox_basenorm->isChecked()},
                                                     {QStringLiteral("adaptive"), checkBox_adaptive->isChecked()},
                                                     {QStringLiteral("order_max"), qint64(spinBox_order_max->value())},
                                                     {QStringLiteral("order_min"), qint64(spinBox_order_min->value())},
                                                     {QStringLiteral("c_1"), qint64(spinBox_order_c1->value())}});
    return r;
}

// ---- recurrence plot ------------------------------------------------------------------------

RCplotparamEditerDialog::RCplotparamEditerDialog(QWidget *parent, const QString &defaultsPath) : FrequencySetupDialog(parent)
{
    setupUi(this);
    setup({checkBox, checkBox_2, lineEdit, comboBox_input, comboBox_suffix, toolButton,
           {QStringLiteral(".mat"), QStringLiteral(".npy")}},
          QCoreApplication::translate("DaraveveVidaZodUi", "Recurrence Plot Analysis Setup"), defaultsPath, {});
}

QString RCplotparamEditerDialog::inputProblem() const { return QString(); }

Record RCplotparamEditerDialog::getparm() const
{
    Record r = outputs();
    static const QStringList pixels{QStringLiteral("0"),    QStringLiteral("128"),  QStringLiteral("256"),
                                    QStringLiteral("512"),  QStringLiteral("1024"), QStringLiteral("2048"),
                                    QStringLiteral("4096")};
    r.insert(QStringLiteral("plotparm"), Record{{QStringLiteral("pixel"), nameAt(comboBox_window, pixels)}});
    return r;
}

} // namespace nptbdialog
} // namespace velmora
