#include "view/track/item/audio_pattern_item.h"

namespace quorvel {

void AudioPatternItem::PaintContent(QPainter* /*painter*/, const QRectF& /*rect*/) {}

}  // namespace quorvel
