/*
 * Shows a row of five tone cells and turns a scene point into a tone. The constructor lays the
 * cells out once, and both PickAt and PaintCell read those rectangles, so what is drawn and what
 * is picked agree. A pick goes to the owning note's edit copy and to tone_, which paint reads.
 * Cell indexes start at 0 and tones at 1.
 */
#include "view/piano/tone_edit_item.h"

#include <QPainter>

#include "util/singleton.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/note_edit_target.h"

namespace quorvel {
namespace {

constexpr double kCellWidth = 30;
constexpr double kCellHeight = 19;
constexpr double kCellPitch = 35;

}  // namespace

ToneEditItem::ToneEditItem(QGraphicsItem* parent) : QGraphicsItem(parent) {
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    // Each cell is 30 wide and starts 35 after the one before, leaving a gap of 5. The last spans
    // 140 to 170, which is the width boundingRect returns; change them together.
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
        cells_[i] = QRectF(i * kCellPitch, 0, kCellWidth, kCellHeight);
    }
}

void ToneEditItem::SetTone(int tone) {
    tone_ = tone;
    update();
}

void ToneEditItem::SetExpanded(bool expanded) {
    expanded_ = expanded;
    // The bounding rectangle is the same open or collapsed, so a repaint is enough.
    update();
}

void ToneEditItem::PickAt(const QPointF& scene_pos) {
    QGraphicsItem* owner_item = parentItem();
    NoteEditTarget* owner = NoteEditTarget::OwnerOf(this);
    if (owner_item == nullptr || owner == nullptr) {
        return;
    }
    // Takes off the parent's scene position and this item's y, which gives item coordinates while
    // the item sits at x 0 in an unscaled parent. With the parent at (100, 50) and this item at y
    // -20, scene point (140, 35) becomes (40, 5): cell 1, tone 2.
    const QPointF local = scene_pos - owner_item->scenePos() - QPointF(0, pos().y());
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
        if (cells_[i].contains(local)) {
            owner->BeginEdit();
            owner->edit_copy().tone = i + 1;
            SetTone(i + 1);
            return;
        }
    }
}

QRectF ToneEditItem::boundingRect() const {
    if (!Singleton<EditWordManager>::Instance()->IsEditMode()) {
        return QRectF();
    }
    return QRectF(0, 0, 170, kCellHeight);
}

void ToneEditItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (boundingRect().isEmpty()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    if (expanded_) {
        for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
            PaintCell(painter, i, tone_);
        }
    } else if (tone_ >= 1 && tone_ <= static_cast<int>(cells_.size())) {
        // Collapsed: only the current tone's glyph, in the first cell's place.
        painter->translate(cells_[0].topLeft() - cells_[tone_ - 1].topLeft());
        // For tone 3 the painter has moved by 0 - 70 = -70, so the cell at 70 lands at 0. A tone
        // outside 1 to 5 never gets here and leaves the collapsed picker blank.
        PaintCell(painter, tone_ - 1, 0);
    }
    painter->restore();
}

void ToneEditItem::PaintCell(QPainter* painter, int index, int highlighted_tone) const {
    const bool highlighted = highlighted_tone == index + 1;
    const QRectF cell = cells_[index];
    painter->setOpacity(0.7);
    if (highlighted) {
        painter->setPen(Qt::white);
        painter->setBrush(QColor(255, 255, 255, 200));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor("#535659"));
    }
    painter->drawRoundedRect(cell, 5, 5);

    painter->setOpacity(1.0);
    const QColor glyph = highlighted ? QColor(Qt::white) : QColor("#B2B3B4");
    painter->setPen(QPen(glyph, 2));
    painter->setBrush(glyph);
    const double cx = cell.center().x();
    const double cy = cell.center().y();
    // The strokes trace the pitch contour: level, rising, dipping, falling. Since y grows
    // downward, cy + 3 is the low end. Index 4 has no contour and is written out as text.
    switch (index) {
        case 0:
            painter->drawLine(QPointF(cx - 6, cy), QPointF(cx + 6, cy));
            break;
        case 1:
            painter->drawLine(QPointF(cx - 6, cy + 3), QPointF(cx + 6, cy - 3));
            break;
        case 2:
            painter->drawLine(QPointF(cx - 6, cy - 3), QPointF(cx, cy + 3));
            painter->drawLine(QPointF(cx, cy + 3), QPointF(cx + 6, cy - 3));
            break;
        case 3:
            painter->drawLine(QPointF(cx - 6, cy - 3), QPointF(cx + 6, cy + 3));
            break;
        default: {
            QFont font;
            font.setPixelSize(10);
            painter->setFont(font);
            painter->drawText(cell, Qt::AlignCenter, QStringLiteral("轻声"));
            break;
        }
    }
}

}  // namespace quorvel
