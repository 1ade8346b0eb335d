/*
 * Runs a guide of two cards over the dimmed editor window. ShowMarkGuide stores the button's area
 * and shows the first card, whose next signal leads to ShowAddMarkGuide; confirming that second
 * card ends the guide. Both cards are placed from `highlight_`, and `card_` holds the latest one
 * so FollowWindow can move it.
 */
#include "view/guide/mark_guide_widget.h"

#include <QPainter>

#include "models/service/track_module_service.h"
#include "util/singleton.h"
#include "view/guide/mark_guide_dialog.h"

namespace quorvel {

namespace {
// A third of a card's width.
constexpr int kMarkCardThird = 350 / 3;
}  // namespace

MarkGuideWidget::MarkGuideWidget(QWidget* parent) : GuideOverlay(parent) {}

void MarkGuideWidget::ShowMarkGuide(QRect rect) {
    show();
    raise();
    emit Singleton<TrackModuleService>::Instance()->SnForceOpenControlArea();
    highlight_ = rect;
    auto* card = new MarkGuideDialog(this, false);
    card->set_title(QStringLiteral("新增【标记轨道】"));
    card->set_body(QStringLiteral("- 点击【轨道设置】按钮"));
    PlaceCard(card, CardOffset(false));
    connect(card, &MarkGuideDialog::SlNextGuide, this, [this, card] {
        // Put away rather than closed, since EndWithCard makes a close end the whole guide.
        PutAway(card);
        ShowAddMarkGuide();
    });
    connect(card, &MarkGuideDialog::SlCloseGuide, this, &MarkGuideWidget::EndGuide);
    EndWithCard(card);
    card_ = card;
    card->show();
    update();
}

void MarkGuideWidget::ShowAddMarkGuide() {
    emit Singleton<TrackModuleService>::Instance()->SnInsertExampleMark();
    auto* card = new MarkGuideDialog(this, true);
    card->set_title(QStringLiteral("添加标记"));
    card->set_body(QStringLiteral("- 在标记轨上双击添加"));
    PlaceCard(card, CardOffset(true));
    connect(card, &MarkGuideDialog::SlNextGuide, this, &MarkGuideWidget::EndGuide);
    EndWithCard(card);
    card_ = card;
    card->show();
}

// The second card (the one-button form) sits 45 px further right and 35 px lower.
QPoint MarkGuideWidget::CardOffset(bool is_second) const {
    // A third is 350 / 3 = 116, so an area with left 300 and bottom 99 puts the first card at
    // (184, 105) and the second at (229, 140).
    const QPoint first(highlight_.left() - kMarkCardThird, highlight_.bottom() + 6);
    return is_second ? first + QPoint(45, 35) : first;
}

void MarkGuideWidget::FollowWindow() {
    // A null area keeps the last known place, so the card does not jump to the corner.
    if (const QRect fresh = GuideRect(0); !fresh.isNull()) {
        highlight_ = fresh;
    }
    if (card_ != nullptr && card_->isVisible()) {
        PlaceCard(card_, CardOffset(card_->is_one_button()));
    }
}

void MarkGuideWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(0.4);
    painter.fillRect(rect(), Qt::black);
}

MarkGuideDialog* MarkGuideWidget::current_card() const { return card_; }

}  // namespace quorvel
