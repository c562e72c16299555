/*
 * Fills a dialog form with version texts gathered at run time and at build time. The constructor
 * builds the form, adds a caption and value label for each entry of libraryVersions(), then calls
 * fillTexts() for the version line, the compiler line and the link colour. A language change runs
 * retranslateUi and then fillTexts() again, while the library grid stays as built. The dialog
 * filters its own events and closes when the pointer leaves.
 */
#include "velmora/widget/basewidget/aboutDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>

#include <Eigen/Core>
#include <blosc.h>
#include <fftw3.h>
#include <gsl/gsl_version.h>
#include <hdf5.h>
#include <matio.h>
#include <oneapi/tbb/version.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

namespace velmora {

// "12.2.0 | x" under the name "C++" gives "C++: 12.2.0"; a text starting with " |" leaves nothing
// after the colon.
QString runtimeLine(const QString &name, const QString &versionText)
{
    const qsizetype cut = versionText.indexOf(QStringLiteral(" |"));
    return name + QStringLiteral(": ") + (cut < 0 ? versionText : versionText.left(cut));
}

// Clang is tested first because it defines __GNUC__ as well and would otherwise report itself as
// GCC. Other compilers give the language standard's number, not a compiler version.
QString runtimeVersionText()
{
#if defined(__clang__)
    return QStringLiteral("Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    return QStringLiteral("C++ %1").arg(__cplusplus);
#endif
}

namespace {

QString triple(unsigned major, unsigned minor, unsigned release)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

// FFTW names itself with its version, "fftw-3.3.10-sse2-avx": the number only.
QString fftwVersion()
{
    // For "fftw-3.3.10-sse2-avx", dropping five characters leaves "3.3.10-sse2-avx", and the
    // section before the first dash is "3.3.10". Without the prefix, the text is still cut at its
    // first dash.
    QString text = QString::fromLatin1(fftw_version);
    if (text.startsWith(QStringLiteral("fftw-")))
        text = text.mid(5);
    return text.section(u'-', 0, 0);
}

// Gives the links of the document one colour (a link colour of the rich text alone
// would be the same in every theme).
void colourLinks(QTextDocument *document, const QColor &colour)
{
    QTextCursor cursor(document);
    QTextCharFormat format;
    // Only the foreground is set in this format, so merging it keeps a link's target and its other
    // character properties. A later call with another colour simply replaces the earlier one.
    format.setForeground(colour);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            // The first call drops the old selection and puts the anchor at the fragment's start;
            // the second extends the selection to its end.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
}

} // namespace

// The order here is the order on screen and also sets the numbers in the labels' object names, so
// inserting an entry shifts those after it.
QList<QPair<QString, QString>> libraryVersions()
{
    unsigned h5major = 0, h5minor = 0, h5release = 0;
    H5get_libversion(&h5major, &h5minor, &h5release);
    int matMajor = 0, matMinor = 0, matRelease = 0;
    Mat_GetLibraryVersion(&matMajor, &matMinor, &matRelease);
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("HDF5"), triple(h5major, h5minor, h5release)},
        {QStringLiteral("Blosc"), QString::fromLatin1(blosc_get_version_string())},
        {QStringLiteral("zlib"), QString::fromLatin1(zlibVersion())},
        {QStringLiteral("libzip"), QString::fromLatin1(zip_libzip_version())},
        {QStringLiteral("libxlsxwriter"), QString::fromLatin1(lxw_version())},
        {QStringLiteral("matio"), triple(unsigned(matMajor), unsigned(matMinor), unsigned(matRelease))},
        {QStringLiteral("FFTW"), fftwVersion()},
        {QStringLiteral("GSL"), QString::fromLatin1(gsl_version)},
        {QStringLiteral("TBB"), QString::fromLatin1(TBB_runtime_version())},
        {QStringLiteral("Eigen"), triple(EIGEN_WORLD_VERSION, EIGEN_MAJOR_VERSION, EIGEN_MINOR_VERSION)},
    };
}

// setupUi must come first: it creates layoutWidget and gridLayout, which the loop uses, and the
// labels fillTexts() writes to.
AboutWidget::AboutWidget(const QString &version, QWidget *parent) : QDialog(parent), version_(version)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setWindowIcon(QIcon(QStringLiteral(":/blue/about_blue.svg")));
    installEventFilter(this);

    // Library names and version numbers are not translated.
    const QList<QPair<QString, QString>> libraries = libraryVersions();
    for (int i = 0; i < libraries.size(); ++i) {
        // Each library takes two grid columns, caption then value. With three to a row, i = 4
        // gives row 1 and column 2, so its value lands in column 3.
        const int row = i / kLibrariesPerRow, column = 2 * (i % kLibrariesPerRow);
        auto *caption = new QLabel(libraries[i].first + QStringLiteral(":"), layoutWidget);
        caption->setObjectName(QStringLiteral("library_%1").arg(i));
        caption->setFixedHeight(15);
        caption->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        auto *value = new QLabel(libraries[i].second, layoutWidget);
        value->setObjectName(QStringLiteral("libraryVersion_%1").arg(i));
        QFont underlined = value->font();
        underlined.setUnderline(true);
        value->setFont(underlined);
        gridLayout->addWidget(caption, row, column);
        gridLayout->addWidget(value, row, column + 1);
    }
    fillTexts();
}

// Safe to repeat: each text is set whole from version_ and the compiler macros, and nothing is
// appended.
void AboutWidget::fillTexts()
{
    label_2->setText(QCoreApplication::translate("DialogAbout", "Version: %1").arg(version_));
    label_4->setText(runtimeLine(QStringLiteral("C++"), runtimeVersionText()));
    // The about pane is drawn on the box's background in the theme's text colour; its
    // link takes a blue that reads on that background too.
    textBrowser->ensurePolished();
    // Polishing first lets the style settle the palette before it is read. Light text implies a
    // dark background, so a lightness above 0.5 picks the paler blue.
    const bool lightText = textBrowser->palette().color(QPalette::Text).lightnessF() > 0.5;
    colourLinks(textBrowser->document(), lightText ? QColor(0x5e, 0xb1, 0xff) : QColor(0x1a, 0x5f, 0xb4));
}

void AboutWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        // Has to follow retranslateUi, which sets the form's own texts again and would overwrite
        // what is filled in here.
        fillTexts();
    }
    QDialog::changeEvent(event);
}

bool AboutWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The constructor installs the dialog as its own filter, which is how its Leave event arrives
    // here. Returning false lets the event go on to normal handling.
    if (watched == this && event->type() == QEvent::Leave)
        close();
    return false;
}

} // namespace velmora
