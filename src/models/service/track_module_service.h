/*
 * Carries requests and notices from other parts of the editor to the track view, as signals only.
 * The hub has no slots and no state, so an emission reaches whatever is connected at that moment
 * and is lost if nothing is. Tracks and patterns travel as shared pointers, so a receiver works on
 * the sender's object, not on a copy.
 */
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "models/service/model_types.h"

class QUndoCommand;

namespace quorvel {

// The track view's hub.
class TrackModuleService : public QObject {
    Q_OBJECT
signals:
    void SnCreateNewSingerTrackByMenu(bool is_rap, QString singer = QString());
    void SnCreateNewAudioTrackByMenu();
    void SnRefreshControlAreaTrack();
    void SnSwitchPatternSelectedByPianoUndoCmd(std::shared_ptr<quorvel::SingPattern> pattern);
    void SnPianoSoloChanged(std::shared_ptr<quorvel::Track> track);
    void SnCreatePatternByMidiRecord(std::shared_ptr<quorvel::SingTrack> track,
                                     std::shared_ptr<quorvel::SingPattern> pattern);
    void SnChangePatternGeometryByMidiRecord(QUndoCommand* parent_cmd, std::shared_ptr<quorvel::SingPattern> pattern,
                                             int start, int end);
    void SnTrackSwitchSinger(std::shared_ptr<quorvel::Track> track);
    void SnMaterialImportMidiOrAudio(QString path, QString type, QString title, float bpm);
    void SnMaterialGuideOp(bool is_add);
    // The two lists are bare pointers with separate lengths: a queued connection would carry just
    // the addresses, so the arrays must outlive the last receiver.
    void SnA2MTask(QString midi_path, const float* pitch_list, int size, const float* consonant_list,
                   int consonant_size, std::shared_ptr<quorvel::AudioPattern> pattern);
    void SnSyncTrack(std::shared_ptr<quorvel::Track> track);
    void SnWaveSplit(QString bgm_path);
    void SnForceOpenControlArea();
    void SnInsertExampleMark();
};

}  // namespace quorvel
