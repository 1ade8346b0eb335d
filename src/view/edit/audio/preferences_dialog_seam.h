#pragma once

#include <functional>

class QDialog;

namespace quorvel {

// How the audio facade opens the preferences dialog after a device failure. The
// dialog belongs to the dialogs area, which fills this in when it exists; until
// then nothing opens.
struct PreferencesDialogSeam {
    static constexpr int kGeneralTab = 0;
    static constexpr int kDevicesTab = 1;

    // Builds the dialog without parent on the given tab; null when none can be made.
    std::function<QDialog*(int tab)> create_dialog;

    static PreferencesDialogSeam& Get();
};

}  // namespace quorvel
