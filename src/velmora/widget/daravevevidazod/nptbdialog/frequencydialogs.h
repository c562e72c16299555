#pragma once
// The set-up dialogs of the toolbox's frequency analyses (velmora.widget.daravevevidazod.
// nptbdialog.toolwindows): the power spectrum (PsdParamEditerDialog, form psdparam.ui)
// the short-time Fourier map (STFTparamEditerDialog, form stftform.ui), the superlet
// map (SuperletsparamEditerDialog, form superletsform.ui) and the recurrence plot
// (RCplotparamEditerDialog, form rcchartform.ui).
//
// Each dialog is made for one request: getValue() runs it modally and returns its
// record, or nothing after Cancel, Escape or closing it. The titles are translated in
// the context "DaraveveVidaZodUi", the forms' texts in "Dialog", "DialogSTFT",
// "Dialog_Superlets" and "Dialogrcplot". The lists whose items travel as values (file
// types, detrend and scaling names, the recurrence plot's pixel sizes) show their items
// through the translator and are read by position; the window names are never
// translated.
//
// "Figure" and "Result Data" never are both off: unticking the last one ticks "Figure"
// again. A number field whose text is no whole number (the validator lets it be empty or
// a lone sign) keeps the dialog open on OK, with a message under the fields naming the
// field and the user's edits kept, where reading it after the dialog closed would fail
// and lose them. Every other value, a length of 0 or below or a folder that is missing
// included, goes into the record as it stands: the run that reads it says what it cannot
// use. GUI thread only.
#include "core/record.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace velmora::psdparam {
QString formText(const char *source, const char *disambiguation);
}
namespace velmora::stftform {
QString formText(const char *source, const char *disambiguation);
}
namespace velmora::superletsform {
QString formText(const char *source, const char *disambiguation);
}
namespace velmora::rcchartform {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_psdparam.h"
#include "ui_rcchartform.h"
#include "ui_stftform.h"
#include "ui_superletsform.h"

namespace velmora::nptbdialog {

// The window names the dialogs offer: the signal kit's, "hanning" (the preset) after "hann".
QStringList frequencyWindowNames();

// What the four set-up dialogs share: the output boxes, the folder chooser, the message
// line under the fields, the help page, and getValue. A dialog calls setup() once its
// form is built.
class FrequencySetupDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    std::function<QString()> existingDirectory;   // the folder chooser (tests replace it)
    QLabel *label_problem = nullptr;

    void updatestate();
    void getpath();
    // The record after OK, else nothing.
    std::optional<Record> getValue();
    virtual Record getparm() const = 0;
    // Empty when the record can be built, else which field holds no whole number.
    virtual QString inputProblem() const = 0;

public slots:
    void accept() override;

protected:
    struct Controls {
        QCheckBox *figure, *data;
        QLineEdit *folder;
        QComboBox *input, *suffix;
        QToolButton *chooser;
        QStringList suffixes;   // the file types in the order of the suffix list
    };
    // Title, folder, validators, connections and the message line.
    void setup(const Controls &c, const QString &title, const QString &defaultsPath,
               std::initializer_list<QLineEdit *> wholeNumbers);
    // The five output keys.
    Record outputs() const;
    // A whole number of a field, or nothing.
    static std::optional<qint64> wholeNumber(const QLineEdit *field);
    // A field's whole number; a text that is none fails with a ValueError.
    static qint64 readWhole(const QLineEdit *field);
    // The message for the first of the fields whose text is no whole number, else empty.
    static QString lengthProblem(std::initializer_list<const QLineEdit *> fields);
    bool event(QEvent *event) override;

private:
    Controls c_{};
};

class PsdParamEditerDialog : public FrequencySetupDialog, public psdparam::Ui_Dialog {
    Q_OBJECT
public:
    explicit PsdParamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());
    // {"input", "tofigure", "tofile", "folder", "suffix", "psdparam": {"window", "nfft",
    // "detrend", "scaling"}}.
    Record getparm() const override;
    QString inputProblem() const override;
};

class STFTparamEditerDialog : public FrequencySetupDialog, public stftform::Ui_DialogSTFT {
    Q_OBJECT
public:
    explicit STFTparamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());
    // {..., "stftparm": {"window", "nperseg", "detrend" (false for "False")}}.
    Record getparm() const override;
    QString inputProblem() const override;
};

class SuperletsparamEditerDialog : public FrequencySetupDialog, public superletsform::Ui_Dialog_Superlets {
    Q_OBJECT
public:
    explicit SuperletsparamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());
    // {..., "superletsparm": {"ds", "endfs", "basenorm", "adaptive", "order_max",
    // "order_min", "c_1"}}.
    Record getparm() const override;
    QString inputProblem() const override;
};

class RCplotparamEditerDialog : public FrequencySetupDialog, public rcchartform::Ui_Dialogrcplot {
    Q_OBJECT
public:
    explicit RCplotparamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());
    // {..., "plotparm": {"pixel" (text)}}.
    Record getparm() const override;
    QString inputProblem() const override;
};

} // namespace velmora::nptbdialog
