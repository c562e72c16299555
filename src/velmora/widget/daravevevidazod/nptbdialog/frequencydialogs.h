#pragma once
// The set-up dialogs of the toolbox's frequency analyses (velmora.widget.daravevevidazod.
// nptbdialog.toolwindows): the power spectrum (PsdParamEditerDialog, form psdparam.ui)
// the short-time Fourier map (STFTparamEditerDialog, form stftform.ui) and the
// recurrence plot (RCplotparamEditerDialog, form rcchartform.ui).
//
// Each dialog is made for one request: getValue() runs it modally and returns its
// record, or nothing after Cancel, Escape or closing it. The titles are translated in
// the context "DaraveveVidaZodUi", the forms' texts in "Dialog", "DialogSTFT" and
// "Dialogrcplot"; the
// items that travel as values (file types, detrend and scaling names, window names)
// are never translated.
//
// "Figure" and "Result Data" never are both off: unticking the last one ticks "Figure"
// again. OK refuses, with a message under the fields naming the field, a length that is
// no positive whole number and, when files are to be written, a folder that does not
// exist. GUI thread only.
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
namespace velmora::rcchartform {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_psdparam.h"
#include "ui_rcchartform.h"
#include "ui_stftform.h"

namespace velmora::nptbdialog {

namespace detail {
struct SetupWidgets;
}

// The window names the dialogs offer: the signal kit's, "hanning" (the preset) after "hann".
QStringList frequencyWindowNames();

class PsdParamEditerDialog : public QDialog, public psdparam::Ui_Dialog {
    Q_OBJECT
public:
    explicit PsdParamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());

    std::function<QString()> existingDirectory;   // the folder chooser (tests replace it)
    QLabel *label_problem = nullptr;

    void updatestate();
    void getpath();
    // {"input", "tofigure", "tofile", "folder", "suffix", "psdparam": {"window", "nfft",
    // "detrend", "scaling"}} after OK, else nothing.
    std::optional<Record> getValue();
    Record getparm() const;
    // Empty when the record can be used, else what is wrong (naming the field).
    QString inputProblem() const;

public slots:
    void accept() override;

protected:
    bool event(QEvent *event) override;

private:
    detail::SetupWidgets widgets() const;
};

class STFTparamEditerDialog : public QDialog, public stftform::Ui_DialogSTFT {
    Q_OBJECT
public:
    explicit STFTparamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());

    std::function<QString()> existingDirectory;
    QLabel *label_problem = nullptr;

    void updatestate();
    void getpath();
    // {"input", "tofigure", "tofile", "folder", "suffix", "stftparm": {"window",
    // "nperseg", "detrend" (false for "False")}} after OK, else nothing.
    std::optional<Record> getValue();
    Record getparm() const;
    QString inputProblem() const;

public slots:
    void accept() override;

protected:
    bool event(QEvent *event) override;

private:
    detail::SetupWidgets widgets() const;
};

class RCplotparamEditerDialog : public QDialog, public rcchartform::Ui_Dialogrcplot {
    Q_OBJECT
public:
    explicit RCplotparamEditerDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());

    std::function<QString()> existingDirectory;
    QLabel *label_problem = nullptr;

    void updatestate();
    void getpath();
    // {"input", "tofigure", "tofile", "folder", "suffix", "plotparm": {"pixel" (text)}}
    // after OK, else nothing.
    std::optional<Record> getValue();
    Record getparm() const;
    QString inputProblem() const;

public slots:
    void accept() override;

protected:
    bool event(QEvent *event) override;

private:
    detail::SetupWidgets widgets() const;
};

} // namespace velmora::nptbdialog
