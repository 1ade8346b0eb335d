#include "view/chat/item_chat_list_widget.h"

#include <QFile>
#include <QIcon>

#include "models/account/user_account.h"
#include "models/log/log_line.h"
#include "models/network/chat_info.h"
#include "resources/img/image_resources.h"
#include "ui_item_chat_list_widget.h"
#include "util/singleton.h"
#include "view/chat/chat_text_label.h"
#include "works/singer/chatter.h"

namespace quorvel {
namespace {

// What of a bubble's width is not text: the row's side margins, the avatar and
// the space after it.
constexpr int kChatTextInset = 40 + 30 + 10 + 40;

}  // namespace

ItemChatListWidget::ItemChatListWidget(const std::shared_ptr<ChatInfo>& info, QWidget* parent, int width)
    : QWidget(parent), ui_(std::make_unique<Ui_ItemChatListWidget>()), chat_info_(info) {
    InitImageResources();
    ui_->setupUi(this);
    if (width > 0) {
        resize(qMax(width, minimumWidth()), height());
    }
    SetChatInfo();
}

ItemChatListWidget::~ItemChatListWidget() = default;

QString ItemChatListWidget::ContentHtml(const QString& message) {
    return QStringLiteral("<p style='line-height:25px; width:100% ; white-space: pre-wrap; '>") +
           ShownMessage(message).toHtmlEscaped() + QStringLiteral("</p>");
}

QString ItemChatListWidget::ShownMessage(const QString& message) {
    if (message.size() <= kMaxShownCharacters) {
        return message;
    }
    qsizetype cut = kMaxShownCharacters;
    // Never half a character: a surrogate pair stays whole or goes.
    if (message.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return message.left(cut) + QChar(0x2026);
}

void ItemChatListWidget::SetChatInfo() {
    ui_->like_btn_->hide();
    ui_->dis_like_btn_->hide();
    if (chat_info_->isSelf) {
        ui_->parent_->setAttribute(Qt::WA_StyledBackground);
        ui_->parent_->setStyleSheet(QStringLiteral("background-color:#801C1F22;"));
        SetAvatar(chat_info_->avatar);
    } else {
        ShowLikeState();
        ConnectLikeButtons();
        LoadReplyAvatar();
    }

    ChatTextLabel* label = ui_->content_lb_;
    // Measured in the style sheet's font, before the bubble is shown.
    ensurePolished();
    label->setText(ContentHtml(chat_info_->message));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wrapped at the bubble's text width, so the height fits what shows.
    const int text_width = qMax(1, width() - kChatTextInset);
    label->FitToWidth(text_width);

    const int line_breaks = label->text().count(QLatin1Char('\n'));
    content_height_ = label->height() + kLineBreakHeight * line_breaks;
    QV_DEBUG(LOG_CAT_APP) << "chat item new line count: " << line_breaks;
    QV_DEBUG(LOG_CAT_APP) << "chat item height: " << content_height_;
}

void ItemChatListWidget::ConnectLikeButtons() {
    connect(ui_->like_btn_, &QPushButton::clicked, this, [this] { OnLikeButtonClicked(chat_info_->liked, true); });
    connect(ui_->dis_like_btn_, &QPushButton::clicked, this,
            [this] { OnLikeButtonClicked(chat_info_->disliked, false); });
}

void ItemChatListWidget::OnLikeButtonClicked(bool& mark, bool is_like) {
    if (mark) {
        mark = false;
        ShowLikeState();
        return;
    }
    // The click marks the reply as the person sees it, and a reply is liked or
    // disliked, never both: the buttons toggle by themselves, which left both
    // pressed, and a bubble made again from the reply showed neither.
    chat_info_->liked = is_like;
    chat_info_->disliked = !is_like;
    ShowLikeState();
    emit SnClickLike(is_like, chat_info_);
}

void ItemChatListWidget::ShowLikeState() {
    ui_->like_btn_->setChecked(chat_info_->liked);
    ui_->dis_like_btn_->setChecked(chat_info_->disliked);
}

void ItemChatListWidget::LoadReplyAvatar() {
    const std::shared_ptr<Chatter> chatter = Singleton<UserAccount>::Instance()->FindChatter(chat_info_->id);
    const QString path = chatter != nullptr ? UserAccount::LocalImagePath(chatter->image()) : QString();
    SetAvatar(!path.isEmpty() && QFile::exists(path) ? path : QString());
}

void ItemChatListWidget::SetAvatar(const QString& path) {
    QLabel* avatar = ui_->avatar_lb_;
    avatar->setPixmap(path.isEmpty() ? QPixmap() : QIcon(path).pixmap(avatar->size(), devicePixelRatioF()));
}

void ItemChatListWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!chat_info_->isSelf) {
        ui_->like_btn_->show();
        ui_->dis_like_btn_->show();
    }
}

void ItemChatListWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    ui_->like_btn_->hide();
    ui_->dis_like_btn_->hide();
}

}  // namespace quorvel
