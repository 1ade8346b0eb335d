#include "view/util/web_link.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {

bool OpenWebLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QV_DEBUG(LOG_CAT_APP) << "web link refused: " << RedactUrl(address);
        return false;
    }
    return OpenWithSystem(url, address);
}

bool OpenWithSystem(const QUrl& url, const QString& shown) {
    if (QDesktopServices::openUrl(url)) {
        return true;
    }
    // A file is named by its path, which the person can go to. A page's
    // address may carry what only its caller should read (the browser login's
    // callback address): the log names it redacted, the toast in words.
    const bool file = url.isLocalFile();
    QV_WARNING(LOG_CAT_APP) << "the system cannot open " << (file ? shown : RedactUrl(url.toString()));
    Singleton<QvToast>::Instance()->Show(kToastError, file ? CannotOpenText(shown) : CannotOpenPageText());
    return false;
}

QString CannotOpenText(const QString& shown) {
    return QCoreApplication::translate("quorvel::WebLink", "系统无法打开：%1").arg(shown);
}

QString CannotOpenPageText() {
    return QCoreApplication::translate("quorvel::WebLink", "系统无法打开网页，请检查默认浏览器");
}

}  // namespace quorvel
