/*
 * Asks for a sampling rate and refuses to accept an entry that is none. The constructor fills in
 * the offered rate, accept() checks the field through rate() and parseRate(), and getValue() reads
 * the same field again after the modal loop.
 */
#include "velmora/ui/samplingrate.h"

#include "ui_samplingrate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace velmora {

namespace {
// Rates beyond this are no longer whole numbers in a double.
constexpr double kLargestRate = 9007199254740992.0;   // 2^53
} // namespace

SamplingRateDialog::SamplingRateDialog(const QString &file, qint64 offered, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SamplingRateDialog>())
{
    ui->setupUi(this);
    ui->label_file->setText(QFileInfo(file).fileName());
    ui->label_file->setToolTip(file);
    ui->lineEdit_fs->setText(QString::number(offered));
    ui->lineEdit_fs->selectAll();
    ui->label_error->hide();
    // A new entry clears what was said about the last one.
    connect(ui->lineEdit_fs, &QLineEdit::textEdited, this, [this] { ui->label_error->hide(); });
}

// Defaulted here, where ui_samplingrate.h makes the form type complete, as unique_ptr's deleter
// requires.
SamplingRateDialog::~SamplingRateDialog() = default;

std::optional<qint64> SamplingRateDialog::parseRate(const QString &text)
{
    bool ok = false;
    const QString entry = text.trimmed();
    // The C locale goes first, so "1.000" gives 1 whatever the user's locale; only a failed parse
    // tries the user's own notation.
    double value = QLocale::c().toDouble(entry, &ok);
    if (!ok)
        value = QLocale().toDouble(entry, &ok);
    // "0.5", "-3" and "inf" give nothing, while 2^53 itself passes. The upper bound also keeps the
    // cast to qint64 in range.
    if (!ok || !std::isfinite(value) || value <= 0 || value > kLargestRate || std::floor(value) != value)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> SamplingRateDialog::rate() const { return parseRate(ui->lineEdit_fs->text()); }

void SamplingRateDialog::accept()
{
    if (!rate()) {
        ui->label_error->setText(
            QCoreApplication::translate("SamplingRateDialog", "\"%1\" is no sampling rate: enter a positive whole number "
                                                              "of samples per second, such as 500000.")
                .arg(ui->lineEdit_fs->text().trimmed()));
        ui->label_error->show();
        ui->lineEdit_fs->setFocus();
        ui->lineEdit_fs->selectAll();
        return;
    }
    QDialog::accept();
}

std::optional<qint64> SamplingRateDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return rate();
}

} // namespace velmora
