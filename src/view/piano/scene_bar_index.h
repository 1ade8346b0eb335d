#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QVector>

#include <cstdint>
#include <vector>

class QPainter;

namespace quorvel {

class Note;
class PianoState;

// The bars the piano scene fills for its notes (SingNoteItem::PaintSceneBars),
// kept sorted by their left edge, so a paint visits only the bars its exposed
// rectangle touches instead of asking every note. An item changing what the
// scene paints for it marks the index stale; the next paint rebuilds it once.
// The pattern's validation changes a note's validity without telling the
// items: a paint reads the validities again whenever any note's has changed.
//
// Zoomed out, thousands of bars lie in view and each fill has its cost: the
// valid bars, opaque, are drawn once into a picture in scene pixels and copied
// from it while nothing changes; an opaque fill leaves the same pixels wherever
// it is drawn whole, so the copy shows exactly what the fills would.
class SceneBarIndex {
public:
    void MarkStale() { stale_ = true; }

    // Fills the bars within `exposed` (scene coordinates, the painter's) in the
    // colour, the invalid ones faint.
    void Paint(QPainter* painter, const QRectF& exposed, const PianoState& controller, const QColor& colour);

    // Whether the last paint copied the valid bars from the picture.
    bool painted_from_picture() const { return from_picture_; }

private:
    struct Bar {
        double left;  // of the normalised rectangle
        QRectF rect;
        const Note* note;
        bool valid;
    };
    void Rebuild(const PianoState& controller);
    // Reads each note's validity, counting the invalid, when a note's validity
    // may have changed since the last read; true when one did.
    bool RefreshValidity();
    // Whether the painter maps scene pixels onto whole device pixels as they are.
    static bool CopiesWhole(const QPainter& painter, const QColor& colour);
    void DrawPicture(const QColor& colour, bool antialiased);

    // The widest bar: one touching x starts after x minus this.
    double widest_ = 0.0;
    bool stale_ = true;
    std::vector<Bar> bars_;
    int invalid_count_ = 0;
    // Note::validity_changes() at the last read; none made since a rebuild.
    std::uint64_t validity_read_at_ = 0;
    bool validity_read_ = false;
    // The fill lists keep their room from frame to frame.
    QVector<QRectF> valid_;
    QVector<QRectF> invalid_;
    // The valid bars, drawn from picture_origin_ (scene pixels) on.
    QImage picture_;
    QPoint picture_origin_;
    QColor picture_colour_;
    bool picture_antialiased_ = false;
    bool picture_stale_ = true;
    bool from_picture_ = false;
};

}  // namespace quorvel
