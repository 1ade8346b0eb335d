/*
 * Passes a view's toast and loading calls on to process-wide singletons, keeping nothing per view.
 */
#include "view/common/base_view_interface.h"

#include "util/singleton.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"

namespace quorvel {

void BaseViewInterface::ShowToast(const QString& text, int level) {
    // Show takes the level first, the reverse of ShowToast.
    Singleton<QvToast>::Instance()->Show(level, text);
}

void BaseViewInterface::ShowLoading() {
    Singleton<QvLoading>::Instance()->Start();
}

void BaseViewInterface::HideLoading() {
    Singleton<QvLoading>::Instance()->Finish();
}

}  // namespace quorvel
