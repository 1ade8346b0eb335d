/*
 * Paints a card background in layers: panel, picture, then corner ribbon with its label. SetSinger
 * and the hover handlers only change state and ask for a repaint; paintEvent does the drawing and
 * stops early when the singer, its metadata or a labelled first status is absent. BackgroundPath
 * remembers the picture's path between paints.
 */
#include "view/singer/item_singer_list_bg.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include "util/singleton.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

ItemSingerListBg::ItemSingerListBg(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void ItemSingerListBg::SetSinger(const std::shared_ptr<AISinger>& singer) {
    singer_ = singer;
    // Forces a new lookup even if the new singer has the same background id as the last.
    background_found_ = false;
    update();
}

const QString& ItemSingerListBg::BackgroundPath() {
    // Needs a singer with metadata; paintEvent checks both before calling. The background id only
    // tells when to look again, while the lookup itself goes by the singer's own id. An empty
    // result is remembered too.
    const QString id = singer_->metadata()->track_background_id();
    if (!background_found_ || id != background_id_) {
        background_id_ = id;
        background_path_ = Singleton<SingerRegistry>::Instance()->BackgroundImagePath(singer_->id());
        background_found_ = true;
    }
    return background_path_;
}

void ItemSingerListBg::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor edge(QStringLiteral("#5B5D60"));
    painter.setPen(QPen(edge, 1));
    painter.setBrush(hovered_ ? edge : QColor(QStringLiteral("#3F4244")));
    painter.drawRoundedRect(rect(), 4, 4, Qt::AbsoluteSize);
    if (singer_ == nullptr || singer_->metadata() == nullptr) {
        return;
    }
    const QString& background = BackgroundPath();
    if (!background.isEmpty()) {
        // Read once, not on every paint of every card, like the avatars. A missing
        // file is not kept, so the finished download shows.
        const QString key = QStringLiteral("singer-track-bg:") + background;
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture) && picture.load(background)) {
            QPixmapCache::insert(key, picture);
        }
        if (!picture.isNull()) {
            painter.drawPixmap(QRect(6, 0, width() - 6, height()), picture);
        }
    }
    const auto& statuses = singer_->metadata()->statuses();
    if (statuses.isEmpty() || statuses.first()->label().isEmpty()) {
        return;
    }
    const auto& status = statuses.first();
    // A triangle over the top left corner, its tip rounded by 4 to match the panel's corner
    // radius.
    QPainterPath ribbon(QPointF(0, 31));
    ribbon.lineTo(31, 0);
    ribbon.lineTo(4, 0);
    ribbon.quadTo(0, 0, 0, 4);
    ribbon.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(ribbon, QColor(status->background_color()));
    // Turns about the widget's top left corner, after the ribbon is filled, so only the label
    // tilts. The label rectangle's centre (3, 14) lands near (11, 9), inside the ribbon.
    painter.rotate(-40);
    painter.setPen(QPen(QColor(status->color()), 1));
    painter.setBrush(Qt::NoBrush);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(QRect(-7, 0, 20, 28), Qt::AlignCenter, status->label());
}

void ItemSingerListBg::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void ItemSingerListBg::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}

}  // namespace quorvel
