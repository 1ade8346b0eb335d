#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <memory>

class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QPainter;

namespace quorvel {

class Note;
class PianoState;
class SingPattern;
class Vibrato;
struct VibratoShape;

// The vibrato tool: one note at a time gets a sine wave shaped by handles over
// it. Every drag is one "编辑颤音" command; leaving the note writes the wave into
// the pitch curve ("提交颤音").
class VibratoLayer : public QObject {
    Q_OBJECT
public:
    enum VibratoHandle : int {
        kAttack = 0,
        kRelease = 1,
        kStartEdge = 2,
        kEndEdge = 3,
        kBody = 4,
        kAmplitude = 5,
        kFrequency = 6,
        kPhase = 7,
        kNoHandle = 8,
    };
    static constexpr int kNoteTolerance = 20;

    VibratoLayer(QGraphicsScene* scene, PianoState* controller);

    void OnMousePress(QGraphicsSceneMouseEvent* event);
    void OnMouseMove(QGraphicsSceneMouseEvent* event);
    void OnMouseRelease(QGraphicsSceneMouseEvent* event);
    void Paint(QPainter* painter);
    void Commit();
    QString HandleText() const;

    const std::shared_ptr<Note>& note() const { return note_; }
    int hit_handle() const { return hit_handle_; }
    // The scene position of a handle of the note being edited (centre of its hit area).
    QPointF HandlePos(int handle) const;

private:
    // The values a commit replaced, so that committing the same note again
    // builds on them instead of stacking a second wave on the first.
    struct CommitRecord {
        std::weak_ptr<Note> note;
        std::weak_ptr<SingPattern> pattern;
        int start = 0;
        QList<float> base;
        QList<float> written;
    };

    bool Shows() const;
    void RefreshHitRects();
    void Drag(const QPointF& p);
    void Hover(const QPointF& p);
    int TickAt(double x) const;
    double ValueAt(double y) const;
    double BaseAt(const QList<float>& pitch, int index, int key) const;

    QGraphicsScene* scene_;
    PianoState* controller_;
    std::shared_ptr<Note> note_;
    // The pattern `note_` was picked in: its vibrato goes into that pattern's
    // curve, whichever pattern the roll shows when it is committed.
    std::shared_ptr<SingPattern> note_pattern_;
    QRectF attack_rect_, release_rect_, amplitude_rect_, frequency_rect_, phase_rect_, start_rect_, end_rect_,
        body_rect_;
    QPointF press_pos_;
    std::shared_ptr<Vibrato> press_vibrato_;
    int hit_handle_ = kNoHandle;
    bool is_dragging_ = false;
    QHash<const Note*, CommitRecord> commits_;
};

}  // namespace quorvel
