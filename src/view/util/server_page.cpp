/*
 * Joins a server address from the settings with optional query items and leaves it to OpenWebLink
 * to accept or refuse the result.
 */
#include "view/util/server_page.h"

#include <QUrl>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/util/web_link.h"

namespace quorvel {

bool OpenServerPage(const char* key, const QUrlQuery& query) {
    const QString address = Singleton<ModelProvider>::Instance()->GetStringSetting("server", key, QString()).trimmed();
    if (address.isEmpty()) {
        return false;
    }
    QUrl url(address);
    if (!query.isEmpty()) {
        // Starts from the query already in the address, so its items stay; a key present in both
        // appears twice, since addQueryItem does not replace.
        QUrlQuery merged(url);
        for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
            merged.addQueryItem(item.first, item.second);
        }
        url.setQuery(merged);
    }
    return OpenWebLink(url.toString(QUrl::FullyEncoded));
}

}  // namespace quorvel
