#include "velmora/widget/toolwidget/psdparam.h"
#include "velmora/widget/toolwidget/warningtext.h"

#include "core/errors.h"
#include "dsp/windows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

QString psdText(const char *text) { return QCoreApplication::translate("VlmPsdParam", text); }

} // namespace

VlmPsdParam::VlmPsdParam(double fs, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(psdText("PSD Setup"));
    // The shortest text that reads back as the rate: 17 digits showed 0.1 as
    // "0.10000000000000001".
    lineEdit_fs->setText(QString::number(fs, 'g', QLocale::FloatingPointShortest));
    for (const std::string &n : dsp::window_names())
        comboBox_window->addItem(QString::fromStdString(n));
    comboBox_window->setCurrentText(QStringLiteral("hann"));
    // The form keeps its fixed height; the message takes the button box's row when shown.
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    setWarningText(message, QStringLiteral("rgb(200, 0, 0)"));
    message->setWordWrap(true);
    message->hide();
    verticalLayout->insertWidget(1, message);
}

std::optional<Record> VlmPsdParam::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return getparm();
}

Record VlmPsdParam::getparm() const
{
    bool ok = false;
    const double fs = lineEdit_fs->text().trimmed().toDouble(&ok);
    if (!ok || !(fs > 0) || !std::isfinite(fs))
        throw ValueError(psdText("Sample Frequency: %1 is not a positive number.").arg(lineEdit_fs->text()));
    const qint64 nfft = lineEdit_nfft->text().trimmed().toLongLong(&ok);
    if (!ok || nfft <= 0)
        throw ValueError(psdText("nfft: %1 is not a positive whole number.").arg(lineEdit_nfft->text()));
    // "default" and "mean" both take the mean out, as the periodogram does by default.
    static const char *const detrends[] = {"none", "constant", "constant", "linear"};
    return Record{{QStringLiteral("fs"), fs},
                  {QStringLiteral("window"), comboBox_window->currentText()},
                  {QStringLiteral("nfft"), nfft},
                  {QStringLiteral("detrend"), QString::fromLatin1(detrends[std::max(0, comboBox_detrend->currentIndex())])},
                  {QStringLiteral("return_onesided"), comboBox_side->currentIndex() != 2},
                  // By position: the shown text is translated ("密度"), and the periodogram
                  // takes only its own names.
                  {QStringLiteral("scaling"), comboBox->currentIndex() == 1 ? QStringLiteral("spectrum")
                                                                             : QStringLiteral("density")}};
}

void VlmPsdParam::accept()
{
    try {
        getparm();
    } catch (const Error &e) {
        message->setText(e.message());
        message->show();
        return;
    }
    message->hide();
    QDialog::accept();
}

} // namespace velmora
