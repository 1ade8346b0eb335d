#pragma once

#include <QGraphicsItem>
#include <QRectF>
#include <array>

namespace quorvel {

// The tone picker above a rap note: the four tones and the neutral one. Open
// while the note's lyric box hosts the editor; a pick waits in the note item's
// edit copy until the next commit.
class ToneEditItem : public QGraphicsItem {
public:
    static constexpr int kNeutralTone = 5;

    explicit ToneEditItem(QGraphicsItem* parent);

    int tone() const { return tone_; }
    void SetTone(int tone);
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded);

    // Picks the cell under the scene point; a point in no cell does nothing.
    void PickAt(const QPointF& scene_pos);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // Highlighted when highlighted_tone is the cell's tone (0 highlights none).
    void PaintCell(QPainter* painter, int index, int highlighted_tone) const;

    std::array<QRectF, 5> cells_;
    int tone_ = 1;
    bool expanded_ = false;
};

}  // namespace quorvel
