/*
 * Offers the image formats the engine can write, saves figures with refusals translated for the
 * user, and provides a dialog for choosing where to save. writeFigureImage gathers the options and
 * goes through saveFigureImage, which sends the engine's ValueErrors through the translation. The
 * dialog itself writes nothing: it emits saveSignal with the chosen settings, and whoever receives
 * it does the saving.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/figure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>

#include <algorithm>

namespace velmora::figureeditwidget {

const std::vector<std::pair<QString, QString>> &figureFileTypes()
{
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const std::vector<std::pair<QString, QString>> table = [] {
        // The usual names of the formats; those the engine does not write are left out.
        const std::vector<std::pair<QString, QString>> known = {
            {"eps", "Encapsulated Postscript"},   {"jpeg", "Joint Photographic Experts Group"},
            {"jpg", "Joint Photographic Experts Group"}, {"pdf", "Portable Document Format"},
            {"png", "Portable Network Graphics"}, {"ps", "Postscript"},
            {"raw", "Raw RGBA bitmap"},           {"rgba", "Raw RGBA bitmap"},
            {"svg", "Scalable Vector Graphics"},  {"tif", "Tagged Image File Format"},
            {"tiff", "Tagged Image File Format"}, {"webp", "WebP Image Format"},
        };
        // Maps an alternative extension to the name looked up among the supported formats. The
        // entry keeps its own extension, so when the engine supports "jpg" both "jpeg" and "jpg"
        // are offered.
        auto engineName = [](QString e) {
            if (e == u"jpeg") return QStringLiteral("jpg");
            if (e == u"tif") return QStringLiteral("tiff");
            if (e == u"rgba") return QStringLiteral("raw");
            return e;
        };
        const QStringList supported = plot::Figure::supported_formats();
        std::vector<std::pair<QString, QString>> out;
        for (const auto &e : known)
            if (supported.contains(engineName(e.first))) out.push_back(e);
        // Pairs sort by extension first, and the dialogs show them in this order.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return table;
}

void writeFigureImage(plot::Figure &fig, const QString &fname, const QString &format, double dpi, bool transparent,
                      const Record &metadata)
{
    Record kw{{QStringLiteral("dpi"), dpi}, {QStringLiteral("transparent"), transparent}, {QStringLiteral("format"), format}};
    // Without metadata the key is left out rather than passed as an empty record.
    if (!metadata.empty()) kw.insert(QStringLiteral("metadata"), metadata);
    // The engine writes the image aside and renames it over the old one in one step,
    // and its errors name fname. (A working file of its own here had the engine name
    // that one, hidden, in its errors: "cannot write \".x.png.28666.z5wpdg.part\"".)
    saveFigureImage(fig, fname, kw);
}

// Translates the known refusals and returns other text unchanged. The patterns are anchored at
// both ends and must match the engine's wording exactly; if that wording changes, the message
// falls back to English. "Not enough memory for an image of 20000x30000 pixels" yields 20000 and
// 30000 for %1 and %2.
QString imageRefusalText(const QString &text)
{
    // The engine says these in English only; they reach the user in a box.
    static const QRegularExpression webp(QStringLiteral(
        "^Image size of (\\d+)x(\\d+) pixels is too large for WebP\\. It must be at most 16383 pixels in each direction\\.$"));
    static const QRegularExpression raster(QStringLiteral(
        "^Image size of (\\d+)x(\\d+) pixels is too large\\. It must be less than 2\\^16 in each direction\\.$"));
    // An image larger than the memory at hand is said so too.
    static const QRegularExpression memory(QStringLiteral("^Not enough memory for an image of (\\d+)x(\\d+) pixels$"));
    if (const QRegularExpressionMatch m = webp.match(text); m.hasMatch())
        return QCoreApplication::translate("FigureStore", "Image size of %1x%2 pixels is too large for WebP. It must be at most 16383 pixels in each direction.")
            .arg(m.captured(1), m.captured(2));
    if (const QRegularExpressionMatch m = raster.match(text); m.hasMatch())
        return QCoreApplication::translate("FigureStore", "Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.")
            .arg(m.captured(1), m.captured(2));
    if (const QRegularExpressionMatch m = memory.match(text); m.hasMatch())
        return QCoreApplication::translate("FigureStore", "Not enough memory for an image of %1x%2 pixels")
            .arg(m.captured(1), m.captured(2));
    return text;
}

// Call this only from inside a catch block: the bare throw passes on the exception being handled
// and would end the program if there were none. It is reached when the text did not change, which
// includes a known refusal with no translation loaded, and keeps the original exception object.
void rethrowImageRefusal(const ValueError &e)
{
    const QString said = imageRefusalText(e.message());
    if (said != e.message()) throw ValueError(said);
    throw;
}

void saveFigureImage(plot::Figure &fig, const QString &path, const Record &kw)
{
    // Only ValueError is reworded; other exceptions reach the caller as the engine threw them.
    try {
        fig.savefig(path, kw);
    } catch (const ValueError &e) {
        rethrowImageRefusal(e);
    }
}

FigureStore::FigureStore(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::WindowModal);
    connect(pbt_path, &QPushButton::clicked, this, &FigureStore::getpath);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &FigureStore::acceptnew);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &FigureStore::rejectnew);
    QStringList items;
    // format and items are filled together so that a position in the visible list finds its
    // extension in getfigformat.
    for (const auto &[ext, description] : figureFileTypes()) {
        format << QStringLiteral(".") + ext;
        items << description + QStringLiteral(" (*.") + ext + QStringLiteral(")");
    }
    figformat->addItems(items);
}

void FigureStore::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslateUi(this);
    QDialog::changeEvent(event);
}

// Sets the name, folder and transparency for a new use of the dialog; the format and resolution
// stay as they were last chosen.
void FigureStore::init(const QString &filename, const QString &folder)
{
    fn->setText(filename);
    path->setText(folder);
    alpha->setChecked(true);
}

void FigureStore::getpath()
{
    // A cancelled choice keeps the folder shown.
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), path->text());
    if (!dir.isEmpty()) path->setText(dir);
}

QString FigureStore::getfigformat() const
{
    const int i = figformat->currentIndex();
    return i >= 0 && i < format.size() ? format[i] : QString();
}

Record FigureStore::getsaveparm() const
{
    // The name is empty only when folder and file name are both empty. Otherwise the parts are
    // joined: "/tmp", "fig1" and ".png" give "/tmp/fig1.png". The record has no separate format
    // key, so the extension is what carries the choice.
    const QString name = path->text().isEmpty() && fn->text().isEmpty()
                             ? QString()
                             : path->text() + QStringLiteral("/") + fn->text() + getfigformat();
    return Record{{QStringLiteral("fname"), name},
                  {QStringLiteral("dpi"), dpi->value()},
                  {QStringLiteral("transparent"), alpha->isChecked()}};
}

void FigureStore::acceptnew()
{
    logging::printLine(QStringLiteral("accept"));
    // Cleared before the signal so that an earlier refusal does not count. The flag is read right
    // after the emit, so a receiver must run directly, not queued, and set it before returning to
    // keep the dialog open with its entries.
    refused_ = false;
    emit saveSignal(true, getsaveparm());
    if (refused_) return;
    close();
}

void FigureStore::rejectnew()
{
    logging::printLine(QStringLiteral("cancel"));
    // The settings are sent on cancel too, so a receiver must look at the flag before using them.
    emit saveSignal(false, getsaveparm());
    close();
}

} // namespace velmora::figureeditwidget
