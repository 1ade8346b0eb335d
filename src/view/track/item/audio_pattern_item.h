#pragma once

#include <QImage>

#include <array>
#include <memory>

#include "view/track/item/base_pattern_item.h"

namespace quorvel {

// An audio pattern in the track view: its waveform, computed from the decoded
// samples for the part of the audible range inside the view and cached as an
// image until the pattern or the view moves.
class AudioPatternItem : public BasePatternItem {
public:
    // Content start and end, audible start and end, view left and right edge,
    // all in whole scene pixels.
    using WaveformKey = std::array<int, 6>;

    using BasePatternItem::BasePatternItem;

    const WaveformKey& waveform_key() const { return waveform_key_; }
    const std::shared_ptr<QImage>& waveform_image() const { return waveform_image_; }

protected:
    void PaintContent(const QRectF& body, QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget,
                      bool muted) override;

private:
    void PaintWaveform(const QRectF& body, QPainter* painter);
    void PaintNotReady(const QRectF& body, QPainter* painter) const;
    void PaintTone(const QRectF& body, QPainter* painter) const;

    WaveformKey waveform_key_{};
    std::shared_ptr<QImage> waveform_image_;
};

}  // namespace quorvel
