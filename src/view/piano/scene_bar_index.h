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
// The bars are kept in ticks and rows, as their notes lie, and scaled at each
// paint: a zoom rebuilds nothing, and the items of the bars need not move for
// the bars to show where their notes now lie.
//
// Zoomed out, thousands of bars lie in view and each fill has its cost: the
// valid bars, opaque, are drawn into a picture in scene pixels and copied from
// it while nothing changes; an opaque fill leaves the same pixels wherever it
// is drawn whole, so the copy shows exactly what the fills would. A paint at a
// new zoom fills them straight: the picture pays only from the second paint
// running that shows the same.
class SceneBarIndex {
public:
    void MarkStale() { stale_ = true; }

    // Whether every bar the scene fills is still slim at `tick_pixels`, so that
    // none would paint itself at that zoom.
    bool StaySlimAt(double tick_pixels, const PianoState& controller);

    // Fills the bars within `exposed` (scene coordinates, the painter's) in the
    // colour, the invalid ones faint.
    void Paint(QPainter* painter, const QRectF& exposed, const PianoState& controller, const QColor& colour);

    // Whether the last paint copied the valid bars from the picture.
    bool painted_from_picture() const { return from_picture_; }

private:
    struct Bar {
        int left;  // tick of the bar's left edge, whichever way its length runs
        int start;  // tick, the pattern's place included
        int length;
        int pitch;
        const Note* note;
        bool valid;
        // The body as its item shows it at the scale given.
        QRectF RectAt(double tick_pixels, double row_height) const {
            return QRectF(start * tick_pixels, (127 - pitch) * row_height, length * tick_pixels, row_height);
        }
    };
    void Rebuild(const PianoState& controller);
    // Reads each note's validity, counting the invalid, when a note's validity
    // may have changed since the last read; true when one did.
    bool RefreshValidity();
    // Whether the painter maps scene pixels onto whole device pixels as they are.
    static bool CopiesWhole(const QPainter& painter, const QColor& colour);
    // What a picture of the valid bars is drawn from: the bars and their
    // validity as they stood (a count of their changes), the scale, the fill.
    struct PictureKey {
        int bars_version = -1;
        double tick_pixels = 0.0;
        double row_height = 0.0;
        QColor colour;
        bool antialiased = false;
        bool operator==(const PictureKey& other) const {
            return bars_version == other.bars_version && tick_pixels == other.tick_pixels &&
                   row_height == other.row_height && colour == other.colour && antialiased == other.antialiased;
        }
    };
    void DrawPicture(const PictureKey& key);

    // The widest and the longest bar (ticks): one touching x starts after x
    // minus the widest.
    int widest_ = 0;
    int longest_ = 0;
    bool stale_ = true;
    std::vector<Bar> bars_;
    int bars_version_ = 0;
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
    PictureKey picture_key_;
    // What the last paint that could copy from the picture would have drawn
    // into it.
    PictureKey last_key_;
    // Whether this paint fills straight instead: one at a new zoom.
    bool FillsBeforePicture(const PictureKey& key);
    bool from_picture_ = false;
};

}  // namespace quorvel
