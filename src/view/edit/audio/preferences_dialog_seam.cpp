#include "view/edit/audio/preferences_dialog_seam.h"

#include "view/dialog/preferences_setting_dialog.h"

namespace quorvel {

PreferencesDialogSeam& PreferencesDialogSeam::Get() {
    static PreferencesDialogSeam seam{[](int tab) -> QDialog* {
        return new PreferencesSettingDialog(nullptr, tab == PreferencesDialogSeam::kDevicesTab);
    }};
    return seam;
}

}  // namespace quorvel
