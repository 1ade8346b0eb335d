#include "view/create/top_bar_seams.h"

#include <QWidget>

#include "view/common/volume_set_widget.h"
#include "view/create/hosted_areas.h"
#include "view/dialog/export_audio_setting_dialog.h"

namespace quorvel {

namespace {

// Without a track the fader is the master's.
QWidget* CreateMasterFader() { return new VolumeSetWidget(nullptr, nullptr, nullptr); }

void SetMasterLevel(QWidget* fader, float left, float right) {
    static_cast<VolumeSetWidget*>(fader)->SetLevel(left, right);
}

// The dialog runs its own export flow and deletes itself when closed.
void OpenExportAudioDialog(QWidget* parent, const QString& tag_path, const QString& id, const QString& result) {
    (new ExportAudioSettingDialog(tag_path, id, result, parent))->open();
}

}  // namespace

TopBarSeams& TopBarSeams::Get() {
    static TopBarSeams seams{&CreateMasterFader, &SetMasterLevel, &OpenExportAudioDialog, &hosted_areas::HasRapSinger};
    return seams;
}

}  // namespace quorvel
