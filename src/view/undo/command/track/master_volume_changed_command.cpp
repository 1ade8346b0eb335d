/*
 * Writes the old or new master volume into the work being edited, tells the engine, then repaints
 * the fader.
 */
#include "view/undo/command/track/master_volume_changed_command.h"

#include <QWidget>

#include "view/edit/audio/audio_bridge.h"
#include "models/works/current_work.h"

namespace quorvel {

MasterVolumeChangedCommand::MasterVolumeChangedCommand(QWidget* volume_widget)
    : ValueUndoCmd(nullptr, false, false), volume_widget_(volume_widget) {}

void MasterVolumeChangedCommand::Apply(const float& volume) {
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->master().set_volume(volume);
        Singleton<AudioBridge>::Instance()->ModifyMasterVolume();
    }
    // The repaint needs no open work, but the widget is not owned and must outlive the command.
    if (volume_widget_ != nullptr) {
        volume_widget_->update();
    }
}

}  // namespace quorvel
