#include "velmora/lang/lang_resources.h"

#include <QtGlobal>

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

void qInitResources() { initLang(); }
void qCleanupResources() { cleanupLang(); }

} // namespace velmora::lang_resources
