#pragma once

#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

struct ChatInfo;

// The chat panel and its presenter, which talks to the chat service through the
// model provider.
namespace ChatContract {

class ViewInterface : public BaseViewInterface {
public:
    // A bubble at the end of the list, scrolled into view.
    virtual void AddChatInfo(const std::shared_ptr<ChatInfo>& info) = 0;
    // The chatter's answer: its bubble, and the panel ready again.
    virtual void ShowReply(const std::shared_ptr<ChatInfo>& info) = 0;
    // Ready to send (true) or waiting for a reply (false).
    virtual void SetSendEnabled(bool enabled) = 0;
    virtual void UpdateLikeState(const std::shared_ptr<ChatInfo>& info) = 0;
    virtual void NotifyLikeFail(const QString& text) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
    virtual void SendMessage(const QString& text) = 0;
    virtual void ClickLike(const std::shared_ptr<ChatInfo>& info, bool is_like) = 0;
};

}  // namespace ChatContract
}  // namespace quorvel
