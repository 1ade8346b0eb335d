#pragma once

#include <QObject>

#include <memory>

namespace quorvel {

class Pattern;
class Track;

// What the track and pattern commands need of the track view's controller: its
// signals to the header column and the scene operations that follow the model.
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

signals:
    void SnTrackParamsUpdate(std::shared_ptr<quorvel::Track> track);
    void AddSingerToList(int index, std::shared_ptr<quorvel::Track> track);
    void RemoveSingerToList(int index, std::shared_ptr<quorvel::Track> track);
    void SnChangeTrackSingerIndex(int before, int after);
    void SnSelectedTrackIndexChanged();
};

}  // namespace quorvel
