#pragma once

#include "view/dialog/dialog_seams.h"

namespace quorvel {

// Plain stand-ins for the track view's import and pitch-shift dialogs, so the
// editor can import and shift before their own dialogs exist: the same answers
// through the same callbacks, in standard Qt widgets.
void OpenImportMidiStandIn(QWidget* parent, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                           DialogSeams::MidiImportConfirmed confirmed);
void OpenImportBgmStandIn(QWidget* parent, std::function<void(int result)> finished);
void OpenRisingFallingToneStandIn(QWidget* parent, float current, std::function<void(int tone)> changed);

}  // namespace quorvel
