#include "velmora/apps/visualization/figureeditwidget/mpltool/drawpsdparam.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "dsp/windows.h"
#include "velmora/config/configparams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QIntValidator>
#include <QMessageBox>

namespace velmora::figureeditwidget {

namespace {

// The values behind the items of the two lists, whatever language the items show.
const QStringList kDetrend{"none", "default", "mean", "linear"};
const QStringList kSides{"default", "onesided", "twosided"};

QString codeOf(const QComboBox *box, const QStringList &codes)
{
    const int i = box->currentIndex();
    return codes.value(i >= 0 && i < codes.size() ? i : 0);
}

// int(text) of a field: a whole number with an optional sign, blanks around allowed.
std::optional<qint64> wholeNumber(const QLineEdit *field)
{
    bool ok = false;
    const qint64 v = field->text().trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

qint64 readWhole(const QLineEdit *field)
{
    if (const auto v = wholeNumber(field)) return *v;
    throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(field->text())));
}

constexpr const char *kPsdPage = "https://matplotlib.org/stable/api/_as_gen/matplotlib.axes.Axes.psd.html";

} // namespace

DrawPsdParam::DrawPsdParam(QWidget *parent, const Value &fs) : QDialog(parent)
{
    setupUi(this);
    // The title is translated with the rest of the catalogue.
    setWindowTitle(QCoreApplication::translate("DrawPsdParam", "PSD Parm"));
    setWindowIcon(QIcon(QStringLiteral(":/blue/psd_blue.svg")));
    setWindowModality(Qt::NonModal);
    // A dialog window with the close and help buttons only (Qt::Dialog keeps it a window
    // when it has a parent).
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    for (const std::string &name : dsp::window_names())
        comboBox_window->addItem(QString::fromStdString(name));
    comboBox_window->setCurrentText(QStringLiteral("hanning"));
    lineEdit_fs->setValidator(new QIntValidator(lineEdit_fs));
    lineEdit_nfft->setValidator(new QIntValidator(lineEdit_nfft));
    lineEdit_fs->setText(fs.asString());
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

Record DrawPsdParam::getparm() const
{
    Record r;
    r.insert(QStringLiteral("Fs"), readWhole(lineEdit_fs));
    r.insert(QStringLiteral("sides"), codeOf(comboBox_side, kSides));
    r.insert(QStringLiteral("NFFT"), readWhole(lineEdit_nfft));
    r.insert(QStringLiteral("detrend"), codeOf(comboBox_detrend, kDetrend));
    return r;
}

void DrawPsdParam::accept()
{
    // A field that reads as no whole number (empty, a lone sign, "256.0") would fail the
    // read after the dialog closed and lose the edits: OK says so and stays open. Any
    // whole number goes through as typed, zero and negative ones too.
    for (const auto &[field, caption] : {std::pair{lineEdit_fs, label}, std::pair{lineEdit_nfft, label_3}}) {
        if (!wholeNumber(field)) {
            QMessageBox::warning(this, windowTitle(),
                                 QCoreApplication::translate("DrawPsdParam", "%1 must be a whole number.")
                                     .arg(caption->text()));
            field->setFocus();
            return;
        }
    }
    QDialog::accept();
}

std::optional<Record> DrawPsdParam::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

QUrl DrawPsdParam::helpPage()
{
    QString text;
    try {
        text = configText(QStringLiteral("General"), QStringLiteral("psdhelppage")).trimmed();
    } catch (const std::exception &) {
        text.clear();   // no settings: the built-in page
    }
    // Only a web page is opened, never a local file or another scheme.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http")) return url;
    return QUrl(QString::fromLatin1(kPsdPage));
}

bool DrawPsdParam::event(QEvent *e)
{
    if (e->type() == QEvent::EnterWhatsThisMode && openUrl) openUrl(helpPage());
    return QDialog::event(e);
}

} // namespace velmora::figureeditwidget
