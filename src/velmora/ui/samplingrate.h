#pragma once
// The question for the sampling rate of a raw sample file, which records none: the
// rate offered (the last one given, else the reader's default) can be taken or
// replaced. Only a positive whole number of samples per second is taken; any other
// entry is said in the dialog, which stays open. GUI thread only.
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class SamplingRateDialog;
}

namespace velmora {

class SamplingRateDialog : public QDialog {
    Q_OBJECT
public:
    SamplingRateDialog(const QString &file, qint64 offered, QWidget *parent = nullptr);
    ~SamplingRateDialog() override;

    // Runs the dialog modally: the rate given, or nothing when cancelled.
    std::optional<qint64> getValue();
    // The rate an entry names: a positive whole number of samples per second, written
    // as a number ("250000", "2.5e5"); nothing for anything else.
    static std::optional<qint64> parseRate(const QString &text);

    // The rate entered so far, when it is one.
    std::optional<qint64> rate() const;

public slots:
    // Closes with the rate when the entry is one; otherwise says why and stays.
    void accept() override;

private:
    std::unique_ptr<Ui::SamplingRateDialog> ui;
};

} // namespace velmora
