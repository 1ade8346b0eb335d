#pragma once

#include <QRectF>
#include <QVector>

#include <vector>

class QPainter;
class QColor;

namespace quorvel {

class Note;
class PianoState;

// The bars the piano scene fills for its notes (SingNoteItem::PaintSceneBars),
// kept sorted by their left edge, so a paint visits only the bars its exposed
// rectangle touches instead of asking every note. An item changing what the
// scene paints for it marks the index stale; the next paint rebuilds it once.
// A note's validity is read at each paint: the pattern's validation changes it
// without telling the items.
class SceneBarIndex {
public:
    void MarkStale() { stale_ = true; }

    // Fills the bars within `exposed` (scene coordinates, the painter's) in the
    // colour, the invalid ones faint, as one fill call for each.
    void Paint(QPainter* painter, const QRectF& exposed, const PianoState& controller, const QColor& colour);

private:
    struct Bar {
        double left;  // of the normalised rectangle
        QRectF rect;
        const Note* note;
    };
    void Rebuild(const PianoState& controller);

    // The widest bar: one touching x starts after x minus this.
    double widest_ = 0.0;
    bool stale_ = true;
    std::vector<Bar> bars_;
    // The fill lists keep their room from frame to frame.
    QVector<QRectF> valid_;
    QVector<QRectF> invalid_;
};

}  // namespace quorvel
