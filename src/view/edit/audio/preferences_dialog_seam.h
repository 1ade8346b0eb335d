#pragma once

#include <functional>

class QDialog;

namespace quorvel {

// How the audio facade (after a device failure) and the app menu open the
// preferences dialog; the program's root gives the real one, tests put fakes in.
struct PreferencesDialogSeam {
    static constexpr int kGeneralTab = 0;
    static constexpr int kDevicesTab = 1;

    // Builds the dialog without parent on the given tab; null when none can be made.
    std::function<QDialog*(int tab)> create_dialog;

    static PreferencesDialogSeam& Get();
};

}  // namespace quorvel
