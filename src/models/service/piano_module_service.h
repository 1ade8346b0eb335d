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
};

}  // namespace quorvel
