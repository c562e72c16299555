#pragma once
// The Simplified Chinese translation of the interface, served from the resources
// as ":/lang/zh-CN.qm", with its source as ":/lang/zh-CN.ts". The resource registers
// itself when the program starts.

#include <QString>

namespace velmora::lang_resources {

// The path of the compiled translation.
inline constexpr const char *kChineseTranslation = ":/lang/zh-CN.qm";
inline constexpr const char *kChineseTranslationSource = ":/lang/zh-CN.ts";

// Qt's own texts (standard buttons of message boxes, the file dialog, ...) in the
// language `locale` ("zh_CN"), from Qt's translation qtbase_<locale>.qm in Qt's
// translations folder; an empty locale takes them back to English. The translator is
// installed beside the program's own. Returns false (and leaves Qt's texts English)
// when Qt has no translation for the locale.
bool useQtTranslation(const QString &locale);
// The folder Qt's translations are read from.
QString qtTranslationsFolder();

// Registers / unregisters the translation resource.
void qInitResources();
void qCleanupResources();

} // namespace velmora::lang_resources
