/*
 * Resolves a help key in two steps, first the user's setting and then a built-in table, so a
 * settings failure is only logged and the lookup carries on.
 */
#include "velmora/widget/tablewidget/tabletool/helppages.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/config/configparams.h"

#include <QHash>

VELMORA_LOGGER("velmora.widget.tablewidget.tabletool.helppages")

namespace velmora {

QUrl tableHelpPage(const QString &key)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("replacehelppage"), QStringLiteral("https://pandas.pydata.org/docs/reference/api/pandas.Series.replace.html")},
        {QStringLiteral("mergehelppage"), QStringLiteral("https://pandas.pydata.org/docs/user_guide/merging.html")},
        {QStringLiteral("reshapehelppage"), QStringLiteral("https://pandas.pydata.org/docs/user_guide/reshaping.html")},
    };
    QString text;
    try {
        // If this throws, text stays empty and the table below decides.
        text = configText(QStringLiteral("General"), key).trimmed();
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << "settings unavailable:" << errorText(e);
    }
    // Only a web page is opened, never a local file or another scheme.
    const QUrl url(text, QUrl::StrictMode);
    // An address typed without a scheme, such as "pandas.pydata.org", parses as a relative path
    // with an empty scheme and so falls through to the table.
    if (!text.isEmpty() && url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http")) return url;
    // A key missing from the table gives an empty QUrl.
    return QUrl(pages.value(key));
}

} // namespace velmora
