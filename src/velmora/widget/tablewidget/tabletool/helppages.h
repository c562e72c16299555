#pragma once
// The web pages the table window's dialogs open on entering What's This mode, each under
// a key of the settings' [General] section: "replacehelppage" (find and replace),
// "mergehelppage" (concatenate and merge), "reshapehelppage" (pivot and unpivot).
#include <QString>
#include <QUrl>

namespace velmora {

// The page of the setting when it holds an http or https address, else the data-frame
// library's page for that key.
QUrl tableHelpPage(const QString &key);

} // namespace velmora
