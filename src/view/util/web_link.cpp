#include "view/util/web_link.h"

#include <QDesktopServices>
#include <QUrl>

#include "models/log/log_line.h"

namespace quorvel {

bool OpenWebLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QV_DEBUG(LOG_CAT_APP) << "web link refused: " << address;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace quorvel
