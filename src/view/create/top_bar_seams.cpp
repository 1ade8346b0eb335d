#include "view/create/top_bar_seams.h"

#include <QWidget>

namespace quorvel {

namespace {

// Until the master fader exists the slot holds an empty widget of its size.
QWidget* CreateMasterFader() { return new QWidget(); }

void SetMasterLevel(QWidget*, float, float) {}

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
