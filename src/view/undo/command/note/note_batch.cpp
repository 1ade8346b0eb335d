/*
 * One static PendingWork stands behind every NoteBatch object: constructors and destructors only
 * move its depth, and the destructor that brings depth to 0 empties the state and then runs the
 * kept works. Defer reaches it through InScope, IsKept and Keep.
 */
#include "view/undo/command/note/note_batch.h"

#include <QList>
#include <QSet>

#include <optional>
#include <utility>

namespace quorvel {
namespace {

struct PendingWork {
    int depth = 0;
    QSet<const void*> keys;
    QList<std::function<void()>> works;
    std::optional<const void*> last_in_run;
};

PendingWork& Pending() {
    static PendingWork pending;
    return pending;
}

}  // namespace

NoteBatch::NoteBatch() { ++Pending().depth; }

NoteBatch::~NoteBatch() {
    PendingWork& pending = Pending();
    if (--pending.depth > 0) {
        return;
    }
    // Taken first: a deferred work that changes notes again runs its own
    // follow-up at once, outside any scope.
    const QList<std::function<void()>> works = std::exchange(pending.works, {});
    // Cleared before the works run, so a batch opened inside one of them can keep the same key
    // again.
    pending.keys.clear();
    pending.last_in_run.reset();
    for (const std::function<void()>& work : works) {
        work();
    }
}

bool NoteBatch::InScope() { return Pending().depth > 0; }

bool NoteBatch::IsKept(const void* key) { return Pending().keys.contains(key); }

bool NoteBatch::IsNewInRun(const void* key) {
    PendingWork& pending = Pending();
    if (pending.depth == 0) {
        return true;
    }
    // Asked for keys A, A, B, A in one scope, this answers true, false, true, true; the empty
    // optional makes even a null first key count as new.
    return std::exchange(pending.last_in_run, key) != key;
}

void NoteBatch::Keep(const void* key, std::function<void()> work) {
    PendingWork& pending = Pending();
    pending.keys.insert(key);
    pending.works.append(std::move(work));
}

void NoteBatchCmd::redo() {
    NoteBatch batch;
    QUndoCommand::redo();
}

void NoteBatchCmd::undo() {
    NoteBatch batch;
    QUndoCommand::undo();
}

}  // namespace quorvel
