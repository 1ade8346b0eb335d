#pragma once

#include "view/track/item/base_pattern_item.h"

namespace quorvel {

// An audio pattern in the track view.
class AudioPatternItem : public BasePatternItem {
public:
    using BasePatternItem::BasePatternItem;

protected:
    // The waveform comes with the pattern painting; until then the body only.
    void PaintContent(QPainter* painter, const QRectF& rect) override;
};

}  // namespace quorvel
