/*
 * Paints the inside of an audio pattern: the waveform once it is ready, a status text until then,
 * and the tone value on top in either case. The waveform path works out which scene pixels are
 * both audible and in view, then reuses the kept image or has a new one drawn for just those
 * columns. The kept image and its key are the state carried from one paint to the next.
 */
#include "view/track/item/audio_pattern_item.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QObject>
#include <QPainter>

#include <glog/logging.h>

#include <algorithm>

#include "view/graphics/view_mapping.h"
#include "view/track/item/audio_waveform_image.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/audio_pattern.h"

namespace quorvel {

void AudioPatternItem::PaintContent(const QRectF& body, QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                    QWidget* /*widget*/, bool /*muted*/) {
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto& pattern = static_cast<const AudioPattern&>(*this->pattern());
    if (pattern.waveform_ready()) {
        PaintWaveform(body, painter);
    } else {
        PaintNotReady(body, painter);
    }
    PaintTone(body, painter);
}

void AudioPatternItem::PaintWaveform(const QRectF& body, QPainter* painter) {
    const auto& pattern = static_cast<const AudioPattern&>(*this->pattern());
    const double ppt = PixelsPerTick();
    // Positions are cut to whole scene pixels, the unit of both the cache key and the image
    // columns. During an edit the getters return the edited position, so the waveform follows a
    // drag before it is committed.
    const int cs = static_cast<int>(GetRealPos() * ppt);
    const int ce = static_cast<int>((GetRealPos() + pattern.real_dur()) * ppt);
    const int vs = static_cast<int>(GetPlayStart() * ppt);
    const int ve = static_cast<int>(GetPlayEnd() * ppt);
    // Without a view the whole audible part counts as visible.
    int xl = vs;
    int xr = ve;
    if (const QGraphicsView* view = state()->view()) {
        xl = static_cast<int>(MapViewXToScene(view, 0));
        xr = static_cast<int>(MapViewXToScene(view, view->viewport()->width() - 1));
    }
    const int left = std::max(vs, xl);
    const int right = std::min(ve, xr);
    const int top = static_cast<int>(body.top());
    const int height = static_cast<int>(body.height());
    // The item's origin lies at its audible start, so vs is subtracted; QRect's second corner is
    // inclusive, hence the - 1. With vs 100, left 150 and right 450 the target runs from x 50 to
    // 349, the image's 300 columns unscaled.
    const QRect target(QPoint(left - vs, top), QPoint(right - vs - 1, top + height - 1));
    // The view edges are part of the key because the image holds only visible columns: scrolling
    // by a pixel calls for a new one.
    const WaveformKey key{cs, ce, vs, ve, xl, xr};
    if (key == waveform_key_ && waveform_image_ != nullptr) {
        painter->drawImage(target, *waveform_image_);
        return;
    }
    waveform_key_ = key;
    if (right <= left) {
        LOG(INFO) << "No waveform draw";
        return;
    }
    const int channels = pattern.waveform_count();
    if (channels < 1) {
        LOG(ERROR) << "Channel number: " << channels << " < 1";
        return;
    }
    if (channels > 2) {
        return;
    }
    QImage image = DrawWaveformImage(*pattern.waveform(), WaveformSpan{cs, ce, left, right}, height);
    if (image.isNull()) {
        // Samples missing or content narrower than a pixel: the key stays, nothing is drawn.
        LOG(INFO) << "No waveform draw";
        return;
    }
    // A new object replaces the old one, so a copy of the earlier pointer keeps its own picture.
    waveform_image_ = std::make_shared<QImage>(std::move(image));
    painter->drawImage(target, *waveform_image_);
}

void AudioPatternItem::PaintNotReady(const QRectF& body, QPainter* painter) const {
    const auto& pattern = static_cast<const AudioPattern&>(*this->pattern());
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::white);
    QFont font = painter->font();
    font.setPixelSize(20);
    painter->setFont(font);
    painter->setRenderHint(QPainter::TextAntialiasing);
    QString text = QObject::tr("音频数据加载中...");
    // Not loaded means the read failed; loaded without a ready waveform keeps the loading text.
    if (!pattern.is_loaded()) {
        // A stored path is often wider than the pattern: its middle gives way, so
        // the words and the file's name stay in view.
        const QString failed = QObject::tr("音频读取失败：");
        // Taken after setFont, so the widths are measured in the 20 pixel font that draws the
        // text.
        const QFontMetrics metrics = painter->fontMetrics();
        const int room = static_cast<int>(body.width()) - metrics.horizontalAdvance(failed);
        text = failed + metrics.elidedText(pattern.audio_file_path(), Qt::ElideMiddle, room);
    }
    painter->drawText(body, Qt::AlignCenter, text);
}

void AudioPatternItem::PaintTone(const QRectF& body, QPainter* painter) const {
    const float tone = static_cast<const AudioPattern&>(*this->pattern()).rising_falling_tone();
    // A tone of zero shows no number; 1.5 prints as 1.5 and 2 without decimals.
    if (tone == 0.0f) {
        return;
    }
    QFont font = painter->font();
    font.setPointSize(12);
    painter->setFont(font);
    painter->drawText(QPoint(static_cast<int>(body.right()) - 15, static_cast<int>(body.bottom()) - 8),
                      QString::number(tone, 'g', 6));
}

}  // namespace quorvel
