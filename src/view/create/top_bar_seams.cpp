#include "view/create/top_bar_seams.h"

#include <QWidget>

#include "view/common/volume_set_widget.h"

namespace quorvel {

namespace {

// Without a track the fader is the master's.
QWidget* CreateMasterFader() { return new VolumeSetWidget(nullptr, nullptr, nullptr); }

void SetMasterLevel(QWidget* fader, float left, float right) {
    static_cast<VolumeSetWidget*>(fader)->SetLevel(left, right);
}

// Until the audio export dialog exists nothing opens.
void OpenExportAudioDialog(QWidget*, const QString&, const QString&, const QString&) {}

// Until the singer catalogue exists no singer raps.
bool HasRapSinger() { return false; }

}  // namespace

TopBarSeams& TopBarSeams::Get() {
    static TopBarSeams seams{&CreateMasterFader, &SetMasterLevel, &OpenExportAudioDialog, &HasRapSinger};
    return seams;
}

}  // namespace quorvel
