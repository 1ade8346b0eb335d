#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <memory>

#include "works/bean/pattern_id.h"

namespace quorvel {

class Pattern;
class SingPattern;
class Work;

// What a render reads of a work, copied on the GUI thread so the rendering
// thread never reads patterns the editor is changing. The copies keep the
// originals' PatternIDs and note identities, because every rendering cache is
// keyed by them.
class WorkSnapshot {
public:
    struct PatternEntry {
        std::shared_ptr<SingPattern> copy;  // is_dirty holds the original's flag at copy time
        std::weak_ptr<SingPattern> source;
        QString track_singer_id;
    };

    // Call on the thread that edits the work. With clear_dirty the originals'
    // dirty flags are cleared as they are copied, so any edit made afterwards
    // marks its pattern again for the next request.
    static std::shared_ptr<const WorkSnapshot> Take(const std::shared_ptr<Work>& work, bool clear_dirty);

    // A work holding only the tempo, time-signature and key lists.
    const std::shared_ptr<Work>& timing() const { return timing_; }
    // Every sing pattern, in track order and then pattern order.
    const QList<PatternEntry>& patterns() const { return patterns_; }
    const PatternEntry* Find(const PatternID& id) const;
    // The singer of a singing track, empty for a track the snapshot does not hold.
    QString TrackSingerId(std::int64_t track_id) const;
    // Marks dirty again the originals that Take cleared: the render they were
    // copied for did not take place.
    void RestoreDirty() const;

private:
    WorkSnapshot() = default;

    std::shared_ptr<Work> timing_;
    QList<PatternEntry> patterns_;
    bool cleared_dirty_ = false;
};

using WorkSnapshotPtr = std::shared_ptr<const WorkSnapshot>;

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::WorkSnapshotPtr)
