#include "view/edit/audio/preferences_dialog_seam.h"

namespace quorvel {

PreferencesDialogSeam& PreferencesDialogSeam::Get() {
    static PreferencesDialogSeam seam{[](int) -> QDialog* { return nullptr; }};
    return seam;
}

}  // namespace quorvel
