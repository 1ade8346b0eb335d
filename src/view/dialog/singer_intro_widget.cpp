/*
 * Fills a pop-up card from a singer and turns its play button into start and stop signals. The
 * constructor copies what it shows and keeps only the artist link, not the singer. After that
 * playing_ drives everything: TogglePlay flips and reports it, StStop clears it silently, and the
 * destructor reports a stop if it is still set.
 */
#include "view/dialog/singer_intro_widget.h"

#include <QIcon>
#include <QPixmap>

#include "resources/img/image_resources.h"
#include "ui_singer_intro_widget.h"
#include "view/util/web_link.h"
#include "works/singer/ai_singer.h"

namespace quorvel {

// A null singer is accepted: the form keeps its own texts and the link stays hidden, since
// artist_url_ is empty.
SingerIntroWidget::SingerIntroWidget(const std::shared_ptr<AISinger>& singer, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_SingerIntroWidget>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    if (singer != nullptr) {
        ui_->name->setText(singer->name());
        ui_->style->setText(singer->metadata() != nullptr ? singer->metadata()->TagsText(QLatin1Char('|')) : QString());
        ui_->describe->setText(singer->introduction());
        // An unreadable head image leaves the button without a picture.
        const QPixmap head(singer->OriginalImagePath());
        ui_->head_img_btn->setIcon(head.isNull() ? QIcon() : QIcon(head));
        artist_url_ = singer->artist_url();
    }
    ui_->jump_button->setVisible(!artist_url_.isEmpty());
    // The link keeps its right edge; a text wider than its place grows it leftwards.
    const QRect link = ui_->jump_button->geometry();
    const int needed = ui_->jump_button->sizeHint().width();
    if (needed > link.width()) {
        // QRect::right is x + width - 1, hence the + 1. A link at x 100 with width 60 that needs
        // 80 moves to x 80, and its right edge stays at 159.
        ui_->jump_button->setGeometry(link.right() + 1 - needed, link.y(), needed, link.height());
    }
    connect(ui_->play_button, &QPushButton::clicked, this, &SingerIntroWidget::TogglePlay);
    connect(ui_->jump_button, &QPushButton::clicked, this,
            [this] { OpenWebLink(QString::fromLatin1(artist_url_.toLatin1())); });
}

SingerIntroWidget::~SingerIntroWidget() {
    // The connections still stand here; QObject's destructor drops them later.
    if (playing_) {
        emit SlSingerIntroStop();
    }
}

void SingerIntroWidget::TogglePlay() {
    // State and icon change before the signal, so a slot that reads is_playing or calls StStop
    // works on the new state.
    playing_ = !playing_;
    ShowPlayIcon(playing_);
    if (playing_) {
        emit SlSingerIntroPlay();
    } else {
        emit SlSingerIntroStop();
    }
}

void SingerIntroWidget::StStop() {
    playing_ = false;
    ShowPlayIcon(false);
}

void SingerIntroWidget::ShowPlayIcon(bool playing) {
    ui_->play_button->setIcon(QIcon(playing ? QStringLiteral(":/img/dialog/red_play") : QStringLiteral(":/img/dialog/red_stop")));
    // Paints at once, not on the next event loop pass, so the icon changes before a slot starts
    // its work.
    ui_->play_button->repaint();
}

}  // namespace quorvel
