#include "view/track/item/sing_pattern_item.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

namespace {

constexpr double kContentMargin = 4.0;

}  // namespace

double SingPatternItem::PitchAt(double y) const {
    const double f = std::max(y - kContentMargin, 0.0) / (boundingRect().height() - 2 * kContentMargin);
    const auto& notes = std::static_pointer_cast<SingPattern>(pattern())->notes();
    if (notes.isEmpty()) {
        return 127.0 * (1.0 - f);
    }
    int lo = 127;
    int hi = 0;
    for (const std::shared_ptr<Note>& note : notes) {
        lo = std::min(lo, note->key_index());
        hi = std::max(hi, note->key_index());
    }
    return lo + (hi - lo) * (1.0 - f);
}

void SingPatternItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    BasePatternItem::mouseDoubleClickEvent(event);
    const int tick = static_cast<int>(event->scenePos().x() / PixelsPerTick());
    emit Singleton<PianoModuleService>::Instance()->JumpPatternViewPort(tick, PitchAt(event->pos().y()));
}

void SingPatternItem::PaintContent(QPainter* painter, const QRectF& rect) {
    const auto pattern = std::static_pointer_cast<SingPattern>(this->pattern());
    if (pattern->notes().isEmpty()) {
        return;
    }
    // Notes as short bars between the lowest and highest key, from the audible start.
    int lo = 127;
    int hi = 0;
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        lo = std::min(lo, note->key_index());
        hi = std::max(hi, note->key_index());
    }
    const double top = rect.top() + 18;
    const double span = std::max(rect.height() - 24, 1.0);
    const double rows = std::max(hi - lo, 1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 170));
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        const double x = (note->start() - GetPlayPos()) * PixelsPerTick();
        const double y = top + (hi - note->key_index()) / rows * (span - 2);
        painter->drawRect(QRectF(x, y, std::max(note->width() * PixelsPerTick(), 1.0), 2));
    }
}

}  // namespace quorvel
