#pragma once

#include <QString>

#include <memory>

#include "models/network/network_records.h"
#include "view/chat/chat_contract.h"

namespace quorvel {

// Sends the user's lines to the account's first chatter and hands the replies
// and like results to the panel.
class ChatPresenter : public ChatContract::PresenterInterface {
    Q_OBJECT
public:
    // Reads the first chatter's id from the account (empty without chatters).
    ChatPresenter(ChatContract::ViewInterface* view, QObject* parent = nullptr);

    void LoadData() override {}
    void InitSn() override;
    // The user's bubble, then the request for the chatter's reply.
    void SendMessage(const QString& text) override;
    void ClickLike(const std::shared_ptr<ChatInfo>& info, bool is_like) override;

    const QString& chatter_id() const { return chatter_id_; }

public slots:
    void SlChatReplyFail(QString tips);
    void SlChatReplySuccess(std::shared_ptr<quorvel::ChatInfo> info);
    // The first show of the dock inserts no greeting.
    void SlInsertFirstShowChatMessage() {}

private:
    QString chatter_id_;
    ChatContract::ViewInterface* view_;
};

}  // namespace quorvel
