#pragma once

#include <QObject>

#include <memory>

#include "models/service/model_types.h"

namespace quorvel {

// The piano roll's hub.
class PianoModuleService : public QObject {
    Q_OBJECT
signals:
    void SetScrollBarBottomMargin(int margin);
    void SwitchPattern(std::shared_ptr<quorvel::SingTrack> track, std::shared_ptr<quorvel::SingPattern> pattern);
    void UpdatePattern(std::shared_ptr<quorvel::SingPattern> pattern);
    void ExpandWorksDurationWhenNeed();
    void JumpPatternViewPort(int pos, double pitch);
    void TrackSoloChanged(std::shared_ptr<quorvel::Track> track);
    void StartNoteGuide();
    void InsertGuideNote();
    void NoteGuideShowEditLyric();
    void SnMaterialGuideOp(bool is_add);
    // The work is about to be written: what the roll still holds open (a vibrato
    // being shaped, a lyric being typed) goes into the work first.
    void FinishOpenEdits();
};

}  // namespace quorvel
