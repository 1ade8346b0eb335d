/*
 * Carries chat messages and likes from the panel to the network side and the answers back.
 * Requests leave as signals on the model provider, and the outcome arrives later through the
 * connections made in InitSn, so that must run before the first message is sent. The chatter id
 * picked at construction goes with each request.
 */
#include "view/chat/chat_presenter.h"

#include "models/account/user_account.h"
#include "models/network/chat_info.h"
#include "models/network/chat_request_info.h"
#include "models/provider/model_provider.h"
#include "models/service/chat_module_service.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "works/singer/chatter.h"

namespace quorvel {
namespace {

// An account without chatters gives a null string, since first() must not be called on an empty
// list.
QString FirstChatterId() {
    const QList<std::shared_ptr<Chatter>> chatters = Singleton<UserAccount>::Instance()->chatters();
    return chatters.isEmpty() ? QString() : chatters.first()->id();
}

}  // namespace

ChatPresenter::ChatPresenter(ChatContract::ViewInterface* view, QObject* parent)
    : ChatContract::PresenterInterface(parent), chatter_id_(FirstChatterId()), view_(view) {}

// Call once per presenter: a second call would double the connections, and each reply would then
// be handled twice.
void ChatPresenter::InitSn() {
    ModelProvider* bus = Bus();
    connect(bus, &ModelProvider::SnRepChatGetReplySuccessByNet, this, &ChatPresenter::SlChatReplySuccess);
    connect(bus, &ModelProvider::SnRepChatGetReplyFailByNet, this, &ChatPresenter::SlChatReplyFail);
    connect(bus, &ModelProvider::SnRepChatLikeReplySuccessByNet, this,
            [this](const std::shared_ptr<ChatInfo>& info) { view_->UpdateLikeState(info); });
    connect(bus, &ModelProvider::SnRepChatLikeReplyFailByNet, this,
            [this](const QString& text) { view_->NotifyLikeFail(text); });
    connect(Singleton<ChatModuleService>::Instance(), &ChatModuleService::SnInsertFirstShowChatMessage, this,
            &ChatPresenter::SlInsertFirstShowChatMessage);
}

void ChatPresenter::SendMessage(const QString& text) {
    auto info = std::make_shared<ChatInfo>();
    info->avatar = Singleton<UserAccount>::Instance()->GetAvatarImagePath();
    info->message = text;
    info->isSelf = true;
    // The user's own bubble is added before the request goes out, so it stands above the reply.
    view_->AddChatInfo(info);
    emit Bus()->SnReqChatGetReplyByNet(chatter_id_, ChatRequestInfo{chatter_id_, text});
}

void ChatPresenter::ClickLike(const std::shared_ptr<ChatInfo>& info, bool is_like) {
    emit Bus()->SnReqChatLikeByNet(info, is_like);
}

void ChatPresenter::SlChatReplyFail(QString tips) {
    view_->ShowToast(tips, kToastError);
    // No reply bubble follows a failure, so sending is enabled again here; on success that is left
    // to ShowReply.
    view_->SetSendEnabled(true);
}

void ChatPresenter::SlChatReplySuccess(std::shared_ptr<ChatInfo> info) {
    if (info == nullptr) {
        return;
    }
    info->id = chatter_id_;
    view_->ShowReply(info);
}

}  // namespace quorvel
