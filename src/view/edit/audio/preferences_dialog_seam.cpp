/*
 * Hands every caller the same seam, made on the first call.
 */
#include "view/edit/audio/preferences_dialog_seam.h"

namespace quorvel {

PreferencesDialogSeam& PreferencesDialogSeam::Get() {
    static PreferencesDialogSeam seam;
    return seam;
}

}  // namespace quorvel
