/*
 * Hooks six sets of compiled-in images into Qt's resource system; the function-local static runs
 * the registration on the first call only, even when several threads call at once.
 */
#include "resources/img/image_resources.h"

#include <QtCore/qglobal.h>

// The macro must be used outside any namespace.
static void RegisterEditorImages() {
    Q_INIT_RESOURCE(chat_images);
    Q_INIT_RESOURCE(editor_images);
    Q_INIT_RESOURCE(params_images);
    Q_INIT_RESOURCE(dialog_icons);
    Q_INIT_RESOURCE(task_images);
    Q_INIT_RESOURCE(guide_images);
}

namespace quorvel {

void InitImageResources() {
    static const bool registered = [] {
        RegisterEditorImages();
        return true;
    }();
    (void)registered;
}

}  // namespace quorvel
