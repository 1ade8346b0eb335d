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
    PlaceCard(card, QPoint(highlight_.left() - kMarkCardThird, highlight_.bottom() + 6));
    connect(card, &MarkGuideDialog::SlNextGuide, this, [this, card] {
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
    PlaceCard(card, QPoint(highlight_.left() - kMarkCardThird + 45, highlight_.bottom() + 41));
    connect(card, &MarkGuideDialog::SlNextGuide, this, &MarkGuideWidget::EndGuide);
    EndWithCard(card);
    card_ = card;
    card->show();
}

void MarkGuideWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(0.4);
    painter.fillRect(rect(), Qt::black);
}

MarkGuideDialog* MarkGuideWidget::current_card() const { return card_; }

}  // namespace quorvel
