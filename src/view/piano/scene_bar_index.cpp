#include "view/piano/scene_bar_index.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

#include "view/piano/piano_state.h"
#include "view/piano/sing_note_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

void SceneBarIndex::Rebuild(const PianoState& controller) {
    stale_ = false;
    bars_.clear();
    widest_ = 0.0;
    const std::shared_ptr<SingPattern> pattern = controller.CurrentPattern();
    if (pattern == nullptr) {
        return;
    }
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        const SingNoteItem* item = controller.ItemOf(note.get());
        if (item != nullptr && item->painted_by_scene()) {
            const QRectF rect = item->BodyRect().translated(item->pos());
            const QRectF normal = rect.normalized();
            widest_ = std::max(widest_, normal.width());
            bars_.push_back({normal.left(), rect, note.get()});
        }
    }
    // The notes come sorted by start; an edit under way may have moved some.
    std::stable_sort(bars_.begin(), bars_.end(), [](const Bar& a, const Bar& b) { return a.left < b.left; });
}

void SceneBarIndex::Paint(QPainter* painter, const QRectF& exposed, const PianoState& controller,
                          const QColor& colour) {
    if (stale_) {
        Rebuild(controller);
    }
    if (bars_.empty()) {
        return;
    }
    valid_.clear();
    invalid_.clear();
    const auto first = std::lower_bound(bars_.begin(), bars_.end(), exposed.left() - widest_,
                                        [](const Bar& bar, double x) { return bar.left < x; });
    for (auto bar = first; bar != bars_.end() && bar->left <= exposed.right(); ++bar) {
        if (bar->rect.intersects(exposed)) {
            (bar->note->IsValid() ? valid_ : invalid_).append(bar->rect);
        }
    }
    if (valid_.isEmpty() && invalid_.isEmpty()) {
        return;
    }
    QColor fill = colour;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRects(valid_);
    fill.setAlphaF(0.3f);
    painter->setBrush(fill);
    painter->drawRects(invalid_);
    painter->restore();
}

}  // namespace quorvel
