/*
 * Loads Qt's own catalogue and installs it on the application, deleting the translator again when
 * loading fails.
 */
#include "view/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "models/log/log_line.h"

namespace quorvel {

bool QtTranslations::Install(QCoreApplication* application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Installing does not take ownership, and the translator must outlive this call, so the
    // application is its parent.
    auto* translator = new QTranslator(application);
    if (!translator->load(QString::fromLatin1(kCatalogue), folder)) {
        QV_WARNING(LOG_CAT_APP) << "no " << kCatalogue << " in " << folder << ": Qt's texts stay English";
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace quorvel
