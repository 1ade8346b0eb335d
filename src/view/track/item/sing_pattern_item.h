#pragma once

#include <QtGlobal>

#include <vector>

#include "view/track/item/base_pattern_item.h"

namespace quorvel {

// A singing pattern in the track view; a double click opens it in the piano roll
// at the clicked time and pitch.
class SingPatternItem : public BasePatternItem {
public:
    using BasePatternItem::BasePatternItem;

    // The pitch a click at item height y points at: between the pattern's lowest
    // and highest key, or over the whole key range without notes.
    double PitchAt(double y) const;

    // Whether the item is drawn from a cached picture (on unless a test
    // compares with direct painting).
    void set_layer_cached(bool cached) { layer_cached_ = cached; }

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void PaintContent(const QRectF& body, QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget,
                      bool muted) override;
    bool ContentKey(const QRectF& body, bool muted, quint64* key) const override;

private:
    // The notes as the miniature draws them, read once per version of the
    // pattern: a zoom draws every miniature shown anew, and reading the notes,
    // each an object of its own, cost as much as drawing them.
    struct MiniatureNote {
        int start;
        int end;
        int key;
    };
    struct Miniature {
        quint64 identity = 0;
        quint64 version = 0;
        bool read = false;
        bool rap = false;
        // The lowest and highest key shown.
        int lo = 0;
        int hi = 0;
        std::vector<MiniatureNote> notes;
    };
    // Any thread drawing the item's picture, one at a time.
    const Miniature& MiniatureNotes() const;
    void PaintNotes(const QRectF& body, QPainter* painter, bool muted) const;
    void PaintRenderStrip(const QRectF& body, QPainter* painter) const;
    // The strip shows rendering progress only while the facade stands still.
    static bool ShowsRenderStrip(bool muted);

    bool layer_cached_ = true;
    mutable Miniature miniature_;
};

}  // namespace quorvel
