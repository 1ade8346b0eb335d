#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QUndoCommand;

namespace quorvel {

class Pattern;
class PatternEditInterface;
class Track;

// What the track and pattern commands need of the track view's controller: its
// signals to the header column and the scene operations that follow the model.
// The clipboard builds its track and pattern pastes and its split on the rest.
// The controller outlives every command that holds it.
class TrackStateInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrackStateInterface() override = default;

    // Adds or removes the track's row and pattern items and lays the view out again.
    virtual void SyncTrackToScene(const std::shared_ptr<Track>& track, bool is_delete) = 0;
    virtual void SyncPatternToScene(const std::shared_ptr<Track>& track, const std::shared_ptr<Pattern>& pattern,
                                    bool is_delete, bool need_select) = 0;
    // Repaints the pattern's item; a singing pattern is refreshed in the piano roll too.
    virtual void RefreshPatternItem(const std::shared_ptr<Pattern>& pattern) = 0;
    // Deselects, removes and deletes the pattern's item when there is one.
    virtual void RemovePatternItem(const std::shared_ptr<Pattern>& pattern) = 0;
    virtual void RepaintScene() = 0;

    // Rows of the selected tracks, in the order they were selected; may hold rows
    // past the last track.
    virtual QList<int>& selected_track_indexes() = 0;
    // Track building blocks: under cmd when given (nothing pushed), else pushed at
    // once; index -1 appends. No track limit is checked here.
    virtual std::shared_ptr<Track> CreateNewSingTrack(bool is_rap, QString singer = QString(),
                                                      QUndoCommand* cmd = nullptr, int index = -1) = 0;
    virtual std::shared_ptr<Track> CreateNewAudioTrack(QUndoCommand* cmd = nullptr, int index = -1) = 0;
    // Turns the open edit copies of the pattern items into children of parent
    // (a new parent when null) and pushes it when it has any.
    virtual void CommitPatternEdits(bool with_texts, QUndoCommand* parent = nullptr) = 0;
    // Lengthens the work when end lies past it.
    virtual void ExpandWorksDurationWhenNeed(int end) = 0;
    // The selected pattern items in creation order, and clearing that selection.
    virtual QList<PatternEditInterface*> SelectedPatternEdits() const = 0;
    virtual void ClearPatternSelection() = 0;

signals:
    void SnTrackParamsUpdate(std::shared_ptr<quorvel::Track> track);
    void AddSingerToList(int index, std::shared_ptr<quorvel::Track> track);
    void RemoveSingerToList(int index, std::shared_ptr<quorvel::Track> track);
    void SnChangeTrackSingerIndex(int before, int after);
    void SnSelectedTrackIndexChanged();
};

}  // namespace quorvel
