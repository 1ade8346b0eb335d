#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <variant>

#include "util/singleton.h"

namespace quorvel {

class CurveContainer;
class Note;
class NoteClipTarget;
class Pattern;
class Track;
class TrackStateInterface;

// What the clipboard holds, and which editing area has the keyboard focus.
enum ClipContentType : int { kClipNone = 0, kClipTracks = 1, kClipPatterns = 2, kClipNotes = 3 };
// The Edit operations routed to the focused area.
enum ClipOperate : int {
    kClipCut = 0,
    kClipCopy = 1,
    kClipPaste = 2,
    kClipClone = 3,
    kClipDelete = 4,
    kClipSplit = 5,
    kClipSelectAll = 6,
    kClipDeselect = 7
};

// Copied notes with the curves under them, from the first note's start.
struct NoteClip {
    QList<std::shared_ptr<Note>> notes;
    std::shared_ptr<CurveContainer> curves;
};

// The editor's own clipboard for tracks, patterns and notes (Singleton): it keeps
// detached deep copies, never touching the system clipboard, routes the Edit
// operations to the focused area and answers which of them are possible now.
// The areas' controllers do the work and call the copy, paste and split
// operations back. GUI thread only.
class QvClipBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTrackCount = 30;
    // A split keeps a quarter note on each side.
    static constexpr int kSplitMargin = 480;

    using Content = std::variant<QList<std::shared_ptr<Track>>, QList<std::shared_ptr<Pattern>>, NoteClip>;
    using Probe = std::function<bool()>;

    QvClipBoard();
    ~QvClipBoard() override;

    int content_type() const { return content_type_; }
    int focus_type() const { return focus_; }
    void set_focus_type(int type);
    const Content& content() const { return content_; }

    void SetTrackSelectionProbe(Probe probe) { track_probe_ = std::move(probe); }
    void SetPatternSelectionProbe(Probe probe) { pattern_probe_ = std::move(probe); }
    void SetNoteSelectionProbe(Probe probe) { note_probe_ = std::move(probe); }

    bool CanCopy() const;
    bool CanSplit() const;
    bool CanPaste() const;

    void CopyTracks(const QList<std::shared_ptr<Track>>& tracks);
    void CopyPatterns(const QList<std::shared_ptr<Pattern>>& patterns);
    // The piano roll's copy: the notes of the target's pattern with their curves.
    void CopyNotes(const QList<std::shared_ptr<Note>>& notes, const NoteClipTarget& target);

    bool PasteTracks(TrackStateInterface* controller);
    bool PastePatterns(TrackStateInterface* controller, bool is_clone);
    bool SplitPatterns(TrackStateInterface* controller);
    bool PasteNotes(NoteClipTarget* target, bool is_clone);
    bool SplitNotes(NoteClipTarget* target);

    // Around a clone, so the user's clip is the same afterwards.
    void SaveContent();
    void RestoreContent();

    // The playhead as a tick of the current work.
    static int PlayheadTick();

signals:
    void RefreshOperateCanUse();
    void ExcuteOperate(int focus, int operate);
    void FocusChanged(int type);

public slots:
    void Cut();
    void Copy();
    void Paste();
    void Clone();
    void Delete();
    void Split();
    void SelectAll();
    void DeSelect();

private:
    static bool Ask(const Probe& probe) { return probe && probe(); }
    bool EditingAllowed() const;

    int content_type_ = kClipNone;
    int focus_ = kClipNone;
    Content content_;
    QList<std::pair<int, Content>> history_;
    Probe track_probe_;
    Probe pattern_probe_;
    Probe note_probe_;
};

// The process's clipboard of notes and patterns.
inline QvClipBoard* ClipBoard() { return Singleton<QvClipBoard>::Instance(); }

}  // namespace quorvel
