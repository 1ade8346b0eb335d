/*
 * Draws a track's avatar over its state colour, or a ring and a short text in the avatar's place
 * while a drop hint is set. SetTrack stores the track and loads its picture at once, while the
 * other setters store one value and call update(), leaving the drawing to paintEvent. A singer
 * avatar that becomes ready later is picked up through a signal.
 */
#include "view/track/singer_head_label.h"

#include <QPainter>

#include "models/singer/singer_handle.h"
#include "util/singleton.h"
#include "view/track/image_utils.h"
#include "works/bean/sing_track.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

const SingTrack* AsSinging(const std::shared_ptr<Track>& track) {
    // Null covers both a missing track and one of another type, so callers need a single test; the
    // type check is what makes the static_cast valid.
    return track != nullptr && track->type() == Track::kSing ? static_cast<const SingTrack*>(track.get()) : nullptr;
}

}  // namespace

SingerHeadLabel::SingerHeadLabel(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    connect(Singleton<SingerHandle>::Instance(), &SingerHandle::SnPreparedSingerAvatarSuccess, this,
            [this](const QString& singer_id) {
                const SingTrack* sing = AsSinging(track_);
                // The signal names whichever singer was prepared, so labels showing another singer
                // skip the reload.
                if (sing != nullptr && sing->ai_singer_id() == singer_id) {
                    LoadAvatar();
                }
            });
}

QString SingerHeadLabel::AvatarFile(const std::shared_ptr<Track>& track) {
    if (const SingTrack* sing = AsSinging(track)) {
        return Singleton<SingerRegistry>::Instance()->AvatarPath(sing->ai_singer_id());
    }
    return QStringLiteral(":/img/track/audio_head");
}

void SingerHeadLabel::SetTrack(std::shared_ptr<Track> track) {
    track_ = std::move(track);
    LoadAvatar();
}

void SingerHeadLabel::LoadAvatar() { setPixmap(ImageUtils::GetIconPixmap(AvatarFile(track_))); }

void SingerHeadLabel::SetDropHint(int hint) {
    drop_hint_ = hint;
    update();
}

void SingerHeadLabel::SetSelected(bool selected) {
    look_.selected = selected;
    update();
}

void SingerHeadLabel::SetRecording(bool recording) {
    look_.recording = recording;
    update();
}

void SingerHeadLabel::SetHovered(bool hovered) {
    look_.hovered = hovered;
    update();
}

void SingerHeadLabel::SetColor(const QString& colour) {
    look_.colour = colour;
    update();
}

void SingerHeadLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel::paintEvent opens its own, since a
        // widget takes only one active painter at a time.
        QPainter painter(this);
        look_.Paint(painter, rect());
    }
    if (drop_hint_ == kNoHint) {
        QLabel::paintEvent(event);
        return;
    }
    if (track_ == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(QColor(track_->color()), 2));
    // At 32 x 32 the corners are (1, 1) and (30, 30), which leaves room for the outer half of the
    // 2-pixel pen.
    painter.drawEllipse(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    static const QString kTexts[] = {QString(), QStringLiteral("替换\n歌手"), QStringLiteral("下方\n插入"),
                                     QStringLiteral("上方\n插入")};
    // The clamp keeps the index inside the table: a hint of 7 draws the last text, -1 the empty
    // one.
    painter.drawText(rect(), Qt::AlignCenter, kTexts[std::clamp(drop_hint_, 0, 3)]);
}

}  // namespace quorvel
