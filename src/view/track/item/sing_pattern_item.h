#pragma once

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
    void PaintNotes(const QRectF& body, QPainter* painter, bool muted) const;
    void PaintRenderStrip(const QRectF& body, QPainter* painter) const;
    // The strip shows rendering progress only while the facade stands still.
    static bool ShowsRenderStrip(bool muted);

    bool layer_cached_ = true;
};

}  // namespace quorvel
