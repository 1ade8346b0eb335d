/*
 * Copies the work's marks into snapshots and rebuilds the mark list from them.
 */
#include "view/undo/command/song/song_mark_edit_cmd.h"

namespace quorvel {

SongMarkEditCmd::SongMarkEditCmd() : SongListEditCommand(nullptr, false, false, QStringLiteral("编辑标记")) {}

SongMarkEditCmd::Entries SongMarkEditCmd::CopyList(const Work& work) const {
    return CopyEach(work.mark_count(), [&work](int i) {
        const std::shared_ptr<SongMark> mark = work.GetMark(i);
        // A new object keeps later changes to the work's mark out of the snapshot.
        return std::make_shared<SongMark>(mark->pos(), mark->text());
    });
}

void SongMarkEditCmd::Restore(Work& work, const Entries& entries) const {
    // Marks left in place would block snapshot entries at the same positions.
    work.ClearMarks();
    for (const std::shared_ptr<SongMark>& mark : entries) {
        work.AddMark(mark->pos(), mark->text());
    }
}

}  // namespace quorvel
