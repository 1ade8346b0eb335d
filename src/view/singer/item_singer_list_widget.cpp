#include "view/singer/item_singer_list_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include <glog/logging.h>

#include "models/service/track_module_service.h"
#include "resources/img/image_resources.h"
#include "ui_item_singer_list_widget.h"
#include "util/singleton.h"
#include "view/common/qv_tool_tiper.h"
#include "view/dialog/singer_intro_widget.h"
#include "view/track/singer_head_item.h"
#include "view/util/screen_util.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

const char kMakerLicence[] = "Corvane";

// The whole card's look in one sheet, parsed once for the library's list rather
// than once per child of every card. A bare rule on a part also styled the
// part's children, hence the "*" rules; the licence badge keeps its own colour.
const char kCardStyleSheet[] =
    "#avatar_widget,#avatar_widget *,#text_widget,#text_widget *,#right_widget,#right_widget *"
    "{background:transparent;}"
    "#singer_name_{font-size:14px;color:white;}"
    "#singer_styles_{font-size:10px;color:#9C9EA0;}"
    "#audition_box_::indicator{width:14px;height:14px;}"
    "#audition_box_::indicator:unchecked{image:url(:/img/singer/audition_play_default);}"
    "#audition_box_::indicator:unchecked:hover{image:url(:/img/singer/audition_play_hover);}"
    "#audition_box_::indicator:checked{image:url(:/img/singer/audition_stop_default);}"
    "#audition_box_::indicator:checked:hover{image:url(:/img/singer/audition_stop_hover);}"
    "#star_box_::indicator{width:14px;height:14px;}"
    "#star_box_::indicator:unchecked{image:url(:/img/singer/star_small_unchecked);}"
    "#star_box_::indicator:unchecked:hover{image:url(:/img/singer/star_small_hover);}"
    "#star_box_::indicator:checked{image:url(:/img/singer/star_small_checked);}"
    "#license{background-color:#101216;border-radius:2px;}"
    "#license_text{font-size:9px;color:#e9e9e9;}";

bool FromMaker(const AISinger& singer) {
    return singer.metadata() != nullptr && singer.metadata()->license_from() == QLatin1String(kMakerLicence);
}

}  // namespace

ItemSingerListWidget::ItemSingerListWidget(const std::shared_ptr<AISinger>& singer, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ItemSingerListWidget>()), singer_(singer) {
    InitImageResources();
    if (parent == nullptr) {
        setStyleSheet(CardStyleSheet());
    }
    ui_->setupUi(this);
    ui_->license_img->setVisible(FromMaker(*singer_));
    new QvToolTiper(ui_->license, LicenseTipText(*singer_), QString());
    new QvToolTiper(ui_->audition_box_, tr("歌手试听"), QString());
    ui_->singer_item_widget_->SetSinger(singer_);
}

ItemSingerListWidget::~ItemSingerListWidget() {
    // An open introduction card goes with this card and reports its stop while it
    // goes: by then this card is no longer one to report for.
    for (SingerIntroWidget* intro : findChildren<SingerIntroWidget*>()) {
        disconnect(intro, nullptr, this, nullptr);
    }
}

QString ItemSingerListWidget::CardStyleSheet() { return QString::fromLatin1(kCardStyleSheet); }

QString ItemSingerListWidget::LicenseTipText(const AISinger& singer) {
    const QString content = singer.metadata() != nullptr ? singer.metadata()->license_content() : QString();
    if (FromMaker(singer) || !content.isEmpty()) {
        return content;
    }
    return tr("用户使用该歌手创作的歌曲，非商用目的可以发布至全平台");
}

QString ItemSingerListWidget::StyleText(const AISinger& singer) {
    return singer.metadata() != nullptr ? singer.metadata()->tags().join(QStringLiteral(" | ")) : QString();
}

void ItemSingerListWidget::FillContent() {
    ui_->singer_name_->setText(singer_->name());
    ui_->singer_image_->setMargin(2);
    ui_->singer_image_->set_border_color(QColor(188, 190, 191));
    LoadAvatar();
    ui_->star_box_->setChecked(singer_->is_collected());
    connect(ui_->star_box_, &QCheckBox::stateChanged, this, &ItemSingerListWidget::OnStarBoxStateChanged);
    connect(ui_->audition_box_, &QCheckBox::stateChanged, this, &ItemSingerListWidget::OnAuditionChanged);
    ui_->singer_styles_->setText(StyleText(*singer_));
    setAttribute(Qt::WA_Hover);
}

void ItemSingerListWidget::LoadAvatar() {
    const QString path = Singleton<SingerRegistry>::Instance()->AvatarPath(singer_->id());
    const QSize size = ui_->singer_image_->size();
    const qreal ratio = devicePixelRatioF();
    // Many cards share the built-in picture, and a head image's file is named by
    // its content: a picture once drawn at a size stays right. A missing file
    // draws nothing and is not kept, so the finished download shows.
    const QString key = QStringLiteral("singer-avatar:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QIcon(path).pixmap(size, ratio);
        if (!picture.isNull()) {
            QPixmapCache::insert(key, picture);
        }
    }
    ui_->singer_image_->setPixmap(picture);
}

void ItemSingerListWidget::StopAudition() {
    ui_->audition_box_->setChecked(false);
    emit SlPlayFinished();
    update();
}

void ItemSingerListWidget::SetAuditionPlaying(bool play) {
    if (ui_->audition_box_->isChecked() == play) {
        // Nothing for the toggle to change: the request still goes out (a play
        // starts the sample again).
        emit PlayStatus(this, play);
    } else {
        ui_->audition_box_->setChecked(play);  // reports through the toggle
    }
}

void ItemSingerListWidget::OnStarBoxStateChanged(int state) {
    if (state == Qt::Checked) {
        singer_->set_is_collected(true);
    } else if (state == Qt::Unchecked) {
        singer_->set_is_collected(false);
    }
    emit SnSingerItemCollectStateChange(singer_->id());
}

void ItemSingerListWidget::OnAuditionChanged(int state) {
    if (state == Qt::Checked) {
        emit PlayStatus(this, true);
    } else if (state == Qt::Unchecked) {
        emit PlayStatus(this, false);
    }
}

void ItemSingerListWidget::ShowSingerIntroDialog() {
    if (!intro_pending_) {
        return;
    }
    intro_pending_ = false;
    auto* intro = new SingerIntroWidget(singer_, this);
    connect(intro, &SingerIntroWidget::SlSingerIntroPlay, this, [this] { SetAuditionPlaying(true); });
    connect(intro, &SingerIntroWidget::SlSingerIntroStop, this, [this] { SetAuditionPlaying(false); });
    connect(this, &ItemSingerListWidget::SlPlayFinished, intro, &SingerIntroWidget::StStop);
    // A stop from the card's own toggle shows on the introduction card too.
    connect(ui_->audition_box_, &QCheckBox::toggled, intro, [intro](bool on) {
        if (!on) {
            intro->StStop();
        }
    });
    // Beside the click, not under it: the second click of a slow double click
    // must land on this card, which the open card hands it back to.
    intro->installEventFilter(this);
    // Farther off than a double click may stray.
    const int gap = std::max(kIntroGap, QApplication::styleHints()->mouseDoubleClickDistance() + 1);
    const QPoint click = click_position_.toPoint();
    QPoint at = click + QPoint(gap, gap);
    if (const QWidget* window = Singleton<ScreenUtil>::Instance()->ReferenceWindow()) {
        if (at.y() + intro->height() > window->y() + window->height()) {
            at.setY(click.y() - gap - intro->height());
        }
    }
    intro->move(at);
    intro->show();
}

void ItemSingerListWidget::mousePressEvent(QMouseEvent* event) {
    LOG(INFO) << "quorvel::ItemSingerListWidget::mousePressEvent";
    press_position_ = QPointF();
    if (event->button() == Qt::LeftButton) {
        press_position_ = event->position();
    }
    QWidget::mousePressEvent(event);
}

void ItemSingerListWidget::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (press_position_.isNull()) {
        return;
    }
    const QPoint moved = event->position().toPoint() - press_position_.toPoint();
    if (moved.manhattanLength() <= QApplication::startDragDistance()) {
        return;
    }
    press_position_ = QPointF();
    StartDrag(event->position().toPoint());
}

void ItemSingerListWidget::StartDrag(const QPoint& at) {
    auto* drag = new QDrag(this);
    const qreal ratio = devicePixelRatioF();
    const AvatarIcon* avatar = ui_->singer_image_;
    QPixmap image = avatar->pixmap().scaled(static_cast<int>(avatar->width() * ratio),
                                            static_cast<int>(avatar->height() * ratio), Qt::IgnoreAspectRatio,
                                            Qt::FastTransformation);
    image.setDevicePixelRatio(ratio);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(at.x() - avatar->width() / 2, at.y() - 20));
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(SingerHeadItem::kSingerMime), singer_->id().toUtf8());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void ItemSingerListWidget::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (press_position_.isNull()) {
        return;
    }
    press_position_ = QPointF();
    click_position_ = event->globalPosition();
    intro_pending_ = true;
    QTimer::singleShot(kIntroDelayMs, this, &ItemSingerListWidget::ShowSingerIntroDialog);
}

void ItemSingerListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not the base handler, which takes the double click for a press: the release
    // after it would open the introduction card after all. That release finds no
    // press either way, also when the second press came before this event.
    event->accept();
    AddTrack();
}

bool ItemSingerListWidget::eventFilter(QObject* watched, QEvent* event) {
    // While the introduction card is open it takes every click as a pop-up does;
    // the second click of a double click on this card is still this card's.
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<SingerIntroWidget*>(watched) != nullptr) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && rect().contains(mapFromGlobal(click->globalPosition()).toPoint())) {
            AddTrack();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ItemSingerListWidget::AddTrack() {
    press_position_ = QPointF();
    intro_pending_ = false;
    // The first click of the double click may have opened the introduction card.
    for (SingerIntroWidget* intro : findChildren<SingerIntroWidget*>()) {
        intro->close();
    }
    // A singer who only raps gets a rap track: a singing track could not use the voice.
    const bool rap = singer_->is_rap() && !singer_->is_singing();
    emit Singleton<TrackModuleService>::Instance()->SnCreateNewSingerTrackByMenu(rap, singer_->id());
}

void ItemSingerListWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    QToolTip::hideText();
}

}  // namespace quorvel
