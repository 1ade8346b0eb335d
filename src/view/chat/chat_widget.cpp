/*
 * Runs the chat panel: typed text passes the checks of SlEtReturnPressed to the presenter, and
 * messages come back through AddChatInfo and ShowReply as list rows. A row keeps its message,
 * while its bubble may be dropped and built again, so whatever has to last belongs in the
 * ChatInfo. can_send_ is the gate: a sent text closes it and ShowReply opens it. InitView fills
 * the name and placeholders that SetSendEnabled switches between.
 */
#include "view/chat/chat_widget.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QListWidgetItem>
#include <QScrollBar>

#include <utility>

#include "models/account/user_account.h"
#include "models/network/chat_info.h"
#include "models/singer/singer_handle.h"
#include "resources/img/image_resources.h"
#include "ui_chat_widget.h"
#include "util/singleton.h"
#include "util/style_constants.h"
#include "view/chat/chat_presenter.h"
#include "view/chat/item_chat_list_widget.h"
#include "view/common/lazy_row_widgets.h"
#include "view/common/qv_toast.h"
#include "works/singer/chatter.h"

namespace quorvel {
namespace {

const char kIdleEditStyle[] = "color: #8E8D8D;font-size:14px;";
const char kTypingEditStyle[] = "color: white;font-size:14px;";
constexpr int kSendIconSize = 20;
constexpr int kScrollStep = 100;

// A row of the list: the message its bubble is made from.
using ChatRow = ContentListRow<std::shared_ptr<ChatInfo>>;

// Empty when the account has no chatters; the title is then blank and the placeholders carry no
// name.
QString FirstChatterName() {
    const QList<std::shared_ptr<Chatter>> chatters = Singleton<UserAccount>::Instance()->chatters();
    return chatters.isEmpty() ? QString() : chatters.first()->name();
}

}  // namespace

ChatWidget::ChatWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ChatWidget>()), presenter_(nullptr) {
    InitImageResources();
    ui_->setupUi(this);
    // A bubble per row of a long chat kept every add relaying out hundreds of
    // widgets: only the rows near the view have theirs.
    bubbles_ = new LazyRowWidgets(
        ui_->list_widget_, kBubbleChrome,
        [this](QListWidgetItem* item) -> QWidget* {
            // The width comes from the size hint AddChatInfo stored, so a rebuilt bubble wraps
            // exactly where the row's height was measured. An item without a message row gets no
            // bubble.
            const ChatRow* row = ChatRow::Of(item);
            return row != nullptr ? MakeBubble(row->content(), item->sizeHint().width()) : nullptr;
        },
        LazyRowWidgets::Keep::kNearView);
    // Made once the form and the lazy rows exist. MakeBubble connects reply bubbles to it, so it
    // must be set before the first reply is added.
    presenter_ = new ChatPresenter(this, this);
    presenter_->InitSn();
}

ChatWidget::~ChatWidget() = default;

// Meant to run once: a second call would connect the slots again, and one press of Return would
// then run SlEtReturnPressed twice.
void ChatWidget::InitView() {
    chatter_name_ = FirstChatterName();
    normal_placeholder_ = tr("发送消息给") + chatter_name_;
    waiting_placeholder_ = chatter_name_ + tr("正在回复中，请稍候...");
    ui_->title_lb_->setText(chatter_name_);
    ui_->send_et_->setStyleSheet(QLatin1String(kIdleEditStyle));
    ui_->send_et_->setPlaceholderText(normal_placeholder_);
    ui_->send_lb_->setPixmap(
        QIcon(QStringLiteral(":/img/tips/edit_send")).pixmap(QSize(kSendIconSize, kSendIconSize), devicePixelRatioF()));
    // A label has no click signal, so its presses are caught in eventFilter and treated like
    // Return.
    ui_->send_lb_->installEventFilter(this);

    QListWidget* list = ui_->list_widget_;
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->verticalScrollBar()->setStyleSheet(vertical_scroll_bar_style);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Per pixel, the single step below means 100 pixels; per item it would count rows and jump
    // over whole bubbles.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(kScrollStep);

    connect(ui_->send_et_, &QLineEdit::textChanged, this, &ChatWidget::SlEtTextChanged);
    connect(ui_->send_et_, &QLineEdit::returnPressed, this, &ChatWidget::SlEtReturnPressed);
    connect(Singleton<SingerHandle>::Instance(), &SingerHandle::SnPreparedChatterAvatarSuccess, this,
            &ChatWidget::SlPreparedChatterAvatarSuccess);
}

bool ChatWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->send_lb_ && event->type() == QEvent::MouseButtonPress) {
        SlEtReturnPressed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ChatWidget::SlEtTextChanged() {
    ui_->send_et_->setStyleSheet(QLatin1String(ui_->send_et_->text().isEmpty() ? kIdleEditStyle : kTypingEditStyle));
}

void ChatWidget::SlEtReturnPressed() {
    const QString text = ui_->send_et_->text().trimmed();
    // Blanks alone are no message either.
    if (text.isEmpty()) {
        ShowToast(tr("发送内容不能为空哦"), kToastError);
        return;
    }
    if (!can_send_) {
        ShowToast(tr("等待回复中~"), kToastError);
        return;
    }
    // Both refusals above return before this, so a refused text stays in the field.
    presenter_->SendMessage(text);
    // Emptied so that the waiting placeholder set next can show; text is a copy of its own.
    ui_->send_et_->clear();
    SetSendEnabled(false);
}

// Switches title, placeholder, focus and gate together. The field is not disabled: the user can go
// on typing while a reply is pending, and only sending is refused.
void ChatWidget::SetSendEnabled(bool enabled) {
    ui_->title_lb_->setText(enabled ? chatter_name_ : tr("对方正在输入中..."));
    ui_->send_et_->setPlaceholderText(enabled ? normal_placeholder_ : waiting_placeholder_);
    if (enabled) {
        // The answer comes whenever the service sends it: keys the person took
        // elsewhere meanwhile, to type lyrics say, stay where they are.
        const QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus == this || isAncestorOf(focus)) {
            ui_->send_et_->setFocus();
        }
    } else {
        ui_->send_et_->clearFocus();
    }
    can_send_ = enabled;
}

ItemChatListWidget* ChatWidget::MakeBubble(const std::shared_ptr<ChatInfo>& info, int width) {
    // Made inside the viewport that shows it: it is measured in the look it is
    // shown with, and its text is not laid out again when its row takes it.
    auto* bubble = new ItemChatListWidget(info, ui_->list_widget_->viewport(), width);
    if (!info->isSelf) {
        // With the presenter as context, the connection ends when either it or the bubble is
        // destroyed.
        connect(bubble, &ItemChatListWidget::SnClickLike, presenter_,
                [this](bool is_like, const std::shared_ptr<ChatInfo>& liked) { presenter_->ClickLike(liked, is_like); });
    }
    return bubble;
}

void ChatWidget::AddChatInfo(const std::shared_ptr<ChatInfo>& info) {
    QListWidget* list = ui_->list_widget_;
    auto* item = new ChatRow(info);
    // Built now: its height is the row's.
    ItemChatListWidget* bubble = MakeBubble(info, list->viewport()->width());
    // The hint holds the width as well, which the lazy maker reads back. A content height of 100
    // gives a row of 155.
    item->setSizeHint(QSize(bubble->width(), bubble->content_height() + kBubbleChrome));
    list->addItem(item);
    // The item must be in the list before it can take a widget, and the list then owns the bubble.
    list->setItemWidget(item, bubble);
    list->setCurrentRow(list->count() - 1);
}

void ChatWidget::ShowReply(const std::shared_ptr<ChatInfo>& info) {
    AddChatInfo(info);
    SetSendEnabled(true);
}

ItemChatListWidget* ChatWidget::BubbleAt(int row) const {
    return bubbles_ != nullptr ? qobject_cast<ItemChatListWidget*>(bubbles_->RowWidget(ui_->list_widget_->item(row)))
                               : nullptr;
}

// Asks the list for widgets that exist instead of calling BubbleAt, which would build a bubble for
// every row of a long chat.
template <typename Visit>
void ChatWidget::ForEachBubble(Visit visit) const {
    const QListWidget* list = ui_->list_widget_;
    for (int row = 0; row < list->count(); ++row) {
        if (auto* bubble = qobject_cast<ItemChatListWidget*>(list->itemWidget(list->item(row)))) {
            visit(bubble);
        }
    }
}

void ChatWidget::UpdateLikeState(const std::shared_ptr<ChatInfo>& info) {
    if (info == nullptr) {
        return;
    }
    // A bubble made later reads the marks from the message itself.
    ForEachBubble([&info](ItemChatListWidget* bubble) {
        // Compared by pointer, since a bubble shares the message it was made from; two replies
        // with equal text stay apart.
        if (bubble->chat_info() == info) {
            bubble->ShowLikeState();
        }
    });
}

void ChatWidget::NotifyLikeFail(const QString& text) { ShowToast(text, kToastError); }

void ChatWidget::SlPreparedChatterAvatarSuccess(QString chatter_id) {
    ForEachBubble([&chatter_id](ItemChatListWidget* bubble) {
        // The user's own lines are passed over, because their avatar comes from the message and
        // not from a chatter.
        if (!bubble->chat_info()->isSelf && bubble->chat_info()->id == chatter_id) {
            bubble->LoadReplyAvatar();
        }
    });
}

}  // namespace quorvel
