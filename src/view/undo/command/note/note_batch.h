#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <utility>

namespace quorvel {

// A scope in which many notes change at once (a paste, a delete, a quantize).
// Work that each change would repeat for the whole pattern or the whole roll,
// re-sorting and validating the pattern, repainting, reacting to the selection,
// is kept once per key and run when the outermost scope ends, so a change of n
// notes costs n steps, not n times the pattern. GUI thread only.
class NoteBatch {
public:
    NoteBatch();
    ~NoteBatch();
    NoteBatch(const NoteBatch&) = delete;
    NoteBatch& operator=(const NoteBatch&) = delete;

    // Inside a scope: keeps the first work given for key and answers true; it
    // runs when the outermost scope ends, in the order the keys came. Outside
    // any scope: answers false and keeps nothing, the caller works now. A work
    // for a key already kept is not even wrapped: a paste of thousands of notes
    // asks once per note and allocates once.
    template <typename Work>
    static bool Defer(const void* key, Work&& work) {
        if (!InScope()) {
            return false;
        }
        if (!IsKept(key)) {
            Keep(key, std::function<void()>(std::forward<Work>(work)));
        }
        return true;
    }

    // Whether a notice about key, one that only the last of a run of equal ones
    // changes nothing after, must be given now: outside any scope always;
    // inside, only when key differs from the one asked last in the scope. A
    // paste of thousands of notes of one pattern tells it once, and a scope
    // that goes from one pattern to another and back still tells each turn.
    static bool IsNewInRun(const void* key);

private:
    static bool InScope();
    static bool IsKept(const void* key);
    static void Keep(const void* key, std::function<void()> work);
};

// The parent of the commands of one many-note edit: its redo and undo run
// the children inside a NoteBatch.
class NoteBatchCmd : public QUndoCommand {
public:
    explicit NoteBatchCmd(const QString& text = QString(), QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent) {}

    void redo() override;
    void undo() override;
};

}  // namespace quorvel
