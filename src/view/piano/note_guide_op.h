#pragma once

#include <QList>
#include <QObject>

#include <memory>

namespace quorvel {

class Note;
class PianoState;

// The piano roll's side of the beginner guide: a demo melody at 65 BPM with one
// note missing, the rectangle where that note belongs, and its insertion.
class NoteGuideOp : public QObject {
    Q_OBJECT
public:
    static constexpr float kGuideBpm = 65.0f;
    static constexpr char kGuideTrackName[] = "Brisel";
    // Where the highlight stands off the guide note's place in the view.
    static constexpr int kRectOffsetX = 83 - 3;
    static constexpr int kRectOffsetY = 18;

    explicit NoteGuideOp(PianoState* state);

    // The melody as built once; each run adds copies of it.
    const QList<std::shared_ptr<Note>>& demo_notes() const { return demo_notes_; }
    // The guide note inserted last, null before the first insertion.
    std::shared_ptr<Note> GuideNote() const { return inserted_guide_note_; }

public slots:
    void StartGuide();
    void InsertGuideNote();

private:
    // The demo on the open work's only, untouched track; false when it is no such work.
    bool FillUntouchedWork();
    void FillNewTrack();
    void ShowGuideRect();

    PianoState* state_;
    QList<std::shared_ptr<Note>> demo_notes_;
    std::shared_ptr<Note> guide_note_;
    std::shared_ptr<Note> inserted_guide_note_;
};

}  // namespace quorvel
