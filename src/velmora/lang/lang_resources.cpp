/*
 * Switches Qt's own texts between languages through a single translator, and registers or drops
 * the compiled-in translation resources, which does nothing in a build without
 * VELMORA_HAS_TRANSLATION.
 */
#include "velmora/lang/lang_resources.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QtGlobal>

VELMORA_LOGGER("velmora.lang")

#ifdef VELMORA_HAS_TRANSLATION
// Q_INIT_RESOURCE must be used outside any namespace.
static void initLang()
{
    Q_INIT_RESOURCE(velmora_lang);
    Q_INIT_RESOURCE(velmora_lang_source);
}
static void cleanupLang()
{
    Q_CLEANUP_RESOURCE(velmora_lang_source);
    Q_CLEANUP_RESOURCE(velmora_lang);
}
#else
static void initLang() {}
static void cleanupLang() {}
#endif

namespace velmora::lang_resources {

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool useQtTranslation(const QString &locale)
{
    // One translator for the process, owned by the application object.
    static QPointer<QTranslator> qtTranslator;
    // Taken out before anything else, so an empty locale or a failed load leaves no earlier
    // language installed.
    if (qtTranslator)
        QCoreApplication::removeTranslator(qtTranslator);
    if (locale.isEmpty())
        return true;
    // The pointer turns null when the application object deletes the translator, so a later
    // application gets a new one.
    if (!qtTranslator)
        qtTranslator = new QTranslator(QCoreApplication::instance());
    // For "zh_CN" Qt tries qtbase_zh_CN.qm first, then less specific names such as qtbase_zh.qm.
    if (!qtTranslator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder())) {
        qCWarning(logger).noquote() << "no Qt translation for" << locale << "in" << qtTranslationsFolder();
        return false;
    }
    QCoreApplication::installTranslator(qtTranslator);
    return true;
}

void qInitResources() { initLang(); }
void qCleanupResources() { cleanupLang(); }

} // namespace velmora::lang_resources
