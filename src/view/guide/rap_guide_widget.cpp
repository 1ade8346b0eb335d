/*
 * Shows five cards in turn, each placed by a lit area of the dimmed overlay. ShowPage records the
 * page's area, builds the card and connects its next signal either to the following page or, on
 * the last one, to Finish. Every ending goes through Finish, which does its work once and
 * withdraws what the pages switched on in the track and piano services. `highlight_` and `card_`
 * describe the current page for painting and for following the window.
 */
#include "view/guide/rap_guide_widget.h"

#include <QPainter>

#include "models/service/piano_module_service.h"
#include "models/service/track_module_service.h"
#include "util/singleton.h"
#include "view/guide/rap_guide_dialog.h"

namespace quorvel {

namespace {

constexpr int kRapCardWidth = 350;
constexpr int kRapCardHeight = 200;
constexpr int kRapCardThird = kRapCardWidth / 3;
constexpr int kStandardPointer = -1;
constexpr int kMaterialPointer = 300;

struct RapPage {
    const char* title;
    const char* body;
    int pointer;
};

// Page n is entry n - 1; the last value is the pointer direction handed to the card.
const RapPage kRapPages[] = {
    {"新增说唱歌手", "双击选择，或拖拽头像进入已创建的说唱轨", 2},
    {"新增【说唱轨】",
     "· 点击「+」可选择新增说唱轨，或通过双击说唱歌手头像创建说唱轨\n· 说唱歌手仅可拖入说唱轨", 3},
    {"说唱可选【节奏】或【自由】模式",
     "· 节奏模式下，歌手将根据音符的节奏进行演唱\n· 自由模式下，歌手将根据音符的节奏和音高进行演唱", 1},
    {"新增【音高趋势】调节工具", "· 在说唱轨中打开参数调节视窗，可调节音高趋势", 3},
    {"新增【素材库】",
     "· 内置伴奏与节奏型\n· 下载后可双击选择或拖拽到相应轨道\n· 伴奏可拖拽至伴奏轨\n· 节奏型可拖拽至说唱轨", 3},
};

}  // namespace

RapGuideWidget::RapGuideWidget(QWidget* parent) : GuideOverlay(parent) { setAttribute(Qt::WA_DeleteOnClose); }

void RapGuideWidget::StartGuide() {
    show();
    raise();
    ShowPage(1);
}

// Reads `highlight_`, so the page's area must be stored before this is called.
QPoint RapGuideWidget::PageOffset(int page) const {
    const QRect& h = highlight_;
    const int first_width = GuideRect(0).width();
    switch (page) {
    case 1:
        // An area at (10, 100) of 60 x 40 has its right edge at 69, which puts the card at (75,
        // 80).
        return QPoint(h.right() + 6, h.top() - h.height() / 2);
    case 2:
        return QPoint(h.left() - kRapCardThird, h.bottom() + 6);
    case 3:
        // With an area 800 wide and a first area 60 wide, x is 400 - 116 + 60 - 1 - 124 = 219;
        // page 4 swaps the -124 for +101 and gets 444.
        return QPoint(h.width() / 2 - kRapCardThird + first_width - 1 - 124, h.top() - kRapCardHeight);
    case 4:
        return QPoint(h.width() / 2 - kRapCardThird + first_width - 1 + 101, h.top() + 35);
    default:
        return QPoint(h.left() + 2 * h.width() - kRapCardWidth, h.height() + 10);
    }
}

void RapGuideWidget::ShowPage(int page) {
    const RapPage& text = kRapPages[page - 1];
    highlight_ = GuideRect(page - 1);
    QString title = QString::fromUtf8(text.title);
    if (page == 1) {
        title += QStringLiteral("【%1】").arg(rap_singer_name_);
    }
    is_material_page_ = page == RapGuideDialog::kPages;
    const QPoint offset = PageOffset(page);
    const int pointer_position = page == RapGuideDialog::kPages ? kMaterialPointer : kStandardPointer;
    auto* card = new RapGuideDialog(title, QString::fromUtf8(text.body), text.pointer, this, page, pointer_position);
    PlaceCard(card, offset);
    if (page == RapGuideDialog::kPages) {
        // Finish takes no argument, so Qt drops the page number the signal carries.
        connect(card, &RapGuideDialog::NextGuide, this, &RapGuideWidget::Finish);
    } else {
        connect(card, &RapGuideDialog::NextGuide, this, [this, card](int next_page) {
            PutAway(card);
            ShowPage(next_page);
        });
        connect(card, &RapGuideDialog::CloseGuide, this, &RapGuideWidget::Finish);
    }
    EndWithCard(card);
    card_ = card;
    card->show();
    update();
    // Pages 2 and 4 each switch something on in a service; Finish sends false to both, whichever
    // pages were reached.
    if (page == 2) {
        emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(true);
    } else if (page == 4) {
        emit Singleton<PianoModuleService>::Instance()->SnMaterialGuideOp(true);
    }
}

void RapGuideWidget::FollowWindow() {
    if (is_finished_ || card_ == nullptr || !card_->isVisible()) {
        return;
    }
    highlight_ = GuideRect(card_->page() - 1);
    PlaceCard(card_, PageOffset(card_->page()));
}

void RapGuideWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The last page lights two areas, the button and the library, while `highlight_` holds only
    // the first of them for placing the card.
    const QList<QRect> lit = is_material_page_ ? QList<QRect>{GuideRect(4), GuideRect(5)} : QList<QRect>{highlight_};
    painter.drawImage(0, 0, DimmedImage(lit));
}

void RapGuideWidget::Finish() {
    if (is_finished_) {
        return;
    }
    // Set before anything else, so a call that comes back here while the cards are hidden or the
    // signals run returns at once.
    is_finished_ = true;
    PutAwayCards();
    emit Singleton<TrackModuleService>::Instance()->SnMaterialGuideOp(false);
    emit Singleton<PianoModuleService>::Instance()->SnMaterialGuideOp(false);
    close();
}

RapGuideDialog* RapGuideWidget::current_card() const { return card_; }

}  // namespace quorvel
