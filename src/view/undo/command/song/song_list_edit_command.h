#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "view/edit/audio/audio_control.h"
#include "models/works/current_work.h"
#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

// The snapshot commands of the song-wide lists (keys, time signatures, tempos,
// marks): the builder captures the whole list before and after the edit, and
// redo or undo rebuild the work's list from one snapshot. The snapshots hold
// copies of their own, so the work never shares an entry with a command.
template <typename Entry>
class SongListEditCommand : public QvUndoCmd {
public:
    using Entries = QList<std::shared_ptr<Entry>>;

    void undo() override {
        QUndoCommand::undo();
        Rebuild(before_);
    }
    void redo() override {
        QUndoCommand::redo();
        Rebuild(after_);
    }

    const Entries& before() const { return before_; }
    const Entries& after() const { return after_; }
    // The after capture holds the entries of the before capture: such an edit
    // is no step.
    bool Unchanged() const {
        return std::equal(before_.cbegin(), before_.cend(), after_.cbegin(), after_.cend(),
                          [this](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
                              return SameEntry(*a, *b);
                          });
    }

protected:
    SongListEditCommand(QUndoCommand* parent, bool need_reset_ai, bool need_reset_play, QString capture_prefix)
        : QvUndoCmd(parent, need_reset_ai, need_reset_play), capture_prefix_(std::move(capture_prefix)) {}

    // Copies the current work's list; the after capture also names its entries
    // in the text, a before capture alone leaves "prefix()".
    void Capture(bool is_before) {
        const std::shared_ptr<Work> work = CurrentEditedWork();
        Entries copies = work != nullptr ? CopyList(*work) : Entries();
        QStringList items;
        if (!is_before) {
            for (const std::shared_ptr<Entry>& entry : copies) {
                items << ItemText(*entry);
            }
        }
        (is_before ? before_ : after_) = std::move(copies);
        setText(capture_prefix_ + QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')'));
    }

    // Copies of the `count` entries that `copy_at` gives by index.
    template <typename CopyAt>
    static Entries CopyEach(int count, CopyAt copy_at) {
        Entries copies;
        copies.reserve(count);
        for (int i = 0; i < count; ++i) {
            copies << copy_at(i);
        }
        return copies;
    }

    virtual Entries CopyList(const Work& work) const = 0;
    virtual QString ItemText(const Entry& entry) const = 0;
    // Alike in place and in what the history names them by.
    virtual bool SameEntry(const Entry& a, const Entry& b) const {
        return a.pos() == b.pos() && ItemText(a) == ItemText(b);
    }
    // Clears the work's list and adds the entries in order; each add keeps the list
    // sorted and skips a position already taken.
    virtual void Restore(Work& work, const Entries& entries) const = 0;
    // What else follows from the changed list (engine, rap pitches, validation).
    virtual void FollowUp(Work& work) const = 0;

private:
    void Rebuild(const Entries& entries) {
        if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
            Restore(*work, entries);
            FollowUp(*work);
        }
        emit Singleton<AudioControl>::Instance()->StateChanged();
    }

    QString capture_prefix_;
    Entries before_;
    Entries after_;
};

}  // namespace quorvel
