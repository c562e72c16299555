#pragma once
// The Simplified Chinese translation of the interface, served from the resources
// as ":/lang/zh-CN.qm", with its source as ":/lang/zh-CN.ts". The resource registers
// itself when the program starts.

namespace velmora::lang_resources {

// The path of the compiled translation.
inline constexpr const char *kChineseTranslation = ":/lang/zh-CN.qm";
inline constexpr const char *kChineseTranslationSource = ":/lang/zh-CN.ts";

// Registers / unregisters the translation resource.
void qInitResources();
void qCleanupResources();

} // namespace velmora::lang_resources
