#pragma once
// The start of the window previews that take <out-prefix> [--chinese]: the prefix, and
// with --chinese the interface and Qt's own texts in Chinese through `translator`.
#include "velmora/lang/lang_resources.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace velmora::test {

// The output prefix (the first argument); empty when none is given.
inline QString startPreview(QTranslator &translator)
{
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return {};
    const QString prefix = args.takeFirst();
    lang_resources::qInitResources();
    if (args.contains(u"--chinese")) {
        (void)translator.load(QString::fromLatin1(lang_resources::kChineseTranslation));
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
        QCoreApplication::installTranslator(&translator);
    }
    return prefix;
}

} // namespace velmora::test
