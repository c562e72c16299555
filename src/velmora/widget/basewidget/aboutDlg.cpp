#include "velmora/widget/basewidget/aboutDlg.h"

#include "velmora/_version.h"

#include <QEvent>
#include <QIcon>
#include <QtGlobal>

namespace velmora {

QString runtimeLine(const QString &name, const QString &versionText)
{
    const qsizetype cut = versionText.indexOf(QStringLiteral(" |"));
    return name + QStringLiteral(": ") + (cut < 0 ? versionText : versionText.left(cut));
}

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

QString libraryVersion(const QString &library)
{
    if (library == u"Qt")
        return QString::fromLatin1(qVersion());
    return get_versions();
}

AboutWidget::AboutWidget(const QString &version, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setWindowIcon(QIcon(QStringLiteral(":/blue/about_blue.svg")));
    label_2->setText(QStringLiteral("Version: %1").arg(version));
    installEventFilter(this);
    label_4->setText(runtimeLine(QStringLiteral("C++"), runtimeVersionText()));
    label_11->setText(libraryVersion(QStringLiteral("matplotlib")));
    label_12->setText(libraryVersion(QStringLiteral("Qt")));
    label_14->setText(libraryVersion(QStringLiteral("Numpy")));
    label_15->setText(libraryVersion(QStringLiteral("Sklearn")));
    label_13->setText(libraryVersion(QStringLiteral("Pandas")));
    label_16->setText(libraryVersion(QStringLiteral("Scipy")));
}

bool AboutWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Leave)
        close();
    return false;
}

} // namespace velmora
