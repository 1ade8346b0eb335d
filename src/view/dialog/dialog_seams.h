#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

// Dialogs that other areas open before the dialog itself is built. An empty
// entry means the dialog does not exist yet; callers then do without it.
struct DialogSeams {
    // Runs the MIDI export dialog modally; calls `on_result` with the chosen file
    // name (without suffix) and folder when the user confirms.
    std::function<void(const std::function<void(const QString& file_name, const QString& save_path)>& on_result)>
        run_export_midi_dialog;
    // Shows the manual tempo-tapping dialog modeless over `parent`.
    std::function<void(QWidget* parent)> show_manual_speed_test_dialog;

    static DialogSeams& Get();
};

}  // namespace quorvel
