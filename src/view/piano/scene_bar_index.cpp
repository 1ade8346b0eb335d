#include "view/piano/scene_bar_index.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "view/piano/piano_state.h"
#include "view/piano/sing_note_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {
namespace {

// A picture of the bars larger than this (pixels) is not worth its memory.
constexpr qint64 kMostPicturePixels = 4 * 1024 * 1024;
// Below this many bars in view the fills cost less than the copy.
constexpr int kFewestBarsForPicture = 256;

}  // namespace

void SceneBarIndex::Rebuild(const PianoState& controller) {
    stale_ = false;
    picture_stale_ = true;
    validity_read_ = false;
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
            bars_.push_back({normal.left(), rect, note.get(), note->IsValid()});
        }
    }
    // The notes come sorted by start; an edit under way may have moved some.
    // Sorted, they are spared the merge sort's pass over them all at each zoom.
    const auto by_left = [](const Bar& a, const Bar& b) { return a.left < b.left; };
    if (!std::is_sorted(bars_.begin(), bars_.end(), by_left)) {
        std::stable_sort(bars_.begin(), bars_.end(), by_left);
    }
}

bool SceneBarIndex::RefreshValidity() {
    // Taken before the reads: a change while they run is read next time.
    const std::uint64_t changes = Note::validity_changes();
    if (validity_read_ && changes == validity_read_at_) {
        return false;
    }
    validity_read_ = true;
    validity_read_at_ = changes;
    bool changed = false;
    invalid_count_ = 0;
    for (Bar& bar : bars_) {
        const bool valid = bar.note->IsValid();
        changed = changed || valid != bar.valid;
        bar.valid = valid;
        invalid_count_ += valid ? 0 : 1;
    }
    return changed;
}

bool SceneBarIndex::CopiesWhole(const QPainter& painter, const QColor& colour) {
    // Translucent fills of overlapping bars blend twice, which one copy cannot
    // repeat; a scaled or shifted-by-a-fraction painter would resample it.
    const QTransform device = painter.deviceTransform();
    return colour.alpha() == 255 && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
           device.dy() == std::floor(device.dy());
}

void SceneBarIndex::DrawPicture(const QColor& colour, bool antialiased) {
    picture_stale_ = false;
    picture_colour_ = colour;
    picture_antialiased_ = antialiased;
    valid_.clear();
    QRectF bounds;
    for (const Bar& bar : bars_) {
        if (bar.valid) {
            valid_.append(bar.rect);
            bounds = bounds.united(bar.rect.normalized());
        }
    }
    const QRect area = bounds.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (valid_.isEmpty() || static_cast<qint64>(area.width()) * area.height() > kMostPicturePixels) {
        picture_ = QImage();
        return;
    }
    // A zoom draws the bars anew at each notch, mostly into a picture of the
    // same size: its memory is kept instead of being taken and touched afresh.
    if (picture_.size() != area.size()) {
        picture_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    }
    picture_.fill(Qt::transparent);
    picture_origin_ = area.topLeft();
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.translate(-picture_origin_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRects(valid_);
}

void SceneBarIndex::Paint(QPainter* painter, const QRectF& exposed, const PianoState& controller,
                          const QColor& colour) {
    from_picture_ = false;
    if (stale_) {
        Rebuild(controller);
    }
    if (bars_.empty()) {
        return;
    }
    if (RefreshValidity()) {
        picture_stale_ = true;
    }
    const auto first = std::lower_bound(bars_.begin(), bars_.end(), exposed.left() - widest_,
                                        [](const Bar& bar, double x) { return bar.left < x; });
    const auto end = std::upper_bound(first, bars_.end(), exposed.right(),
                                      [](double x, const Bar& bar) { return x < bar.left; });
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (end - first >= kFewestBarsForPicture && CopiesWhole(*painter, colour)) {
        if (picture_stale_ || picture_colour_ != colour || picture_antialiased_ != antialiased) {
            DrawPicture(colour, antialiased);
        }
        from_picture_ = !picture_.isNull();
    }
    valid_.clear();
    invalid_.clear();
    // With the picture and no faint bars, nothing of the thousands in view is
    // left to fill.
    const bool nothing_to_fill = from_picture_ && invalid_count_ == 0;
    for (auto bar = nothing_to_fill ? end : first; bar != end; ++bar) {
        // The picture holds the valid bars: only the faint ones are filled then.
        if ((!from_picture_ || !bar->valid) && bar->rect.intersects(exposed)) {
            (bar->valid ? valid_ : invalid_).append(bar->rect);
        }
    }
    painter->save();
    if (from_picture_) {
        const QRect source =
            exposed.toAlignedRect().intersected(QRect(picture_origin_, picture_.size())).translated(-picture_origin_);
        if (!source.isEmpty()) {
            painter->drawImage(QPointF(source.topLeft() + picture_origin_), picture_, source);
        }
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRects(valid_);
    }
    QColor faint = colour;
    faint.setAlphaF(0.3f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(faint);
    painter->drawRects(invalid_);
    painter->restore();
}

}  // namespace quorvel
