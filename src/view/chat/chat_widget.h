#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

#include "view/chat/chat_contract.h"

namespace quorvel {

class ChatPresenter;
class ItemChatListWidget;
class Ui_ChatWidget;

// The chat dock: the user's lines and the account's first chatter's replies as
// bubbles, and the input line. While a reply is pending the panel refuses to
// send and shows that the chatter is typing.
class ChatWidget : public QWidget, public ChatContract::ViewInterface {
    Q_OBJECT
public:
    // The height a bubble's row adds to its text.
    static constexpr int kBubbleChrome = 55;

    explicit ChatWidget(QWidget* parent = nullptr);
    ~ChatWidget() override;

    void InitView() override;
    void InitData() override {}
    void AddChatInfo(const std::shared_ptr<ChatInfo>& info) override;
    void ShowReply(const std::shared_ptr<ChatInfo>& info) override;
    void SetSendEnabled(bool enabled) override;
    void UpdateLikeState(const std::shared_ptr<ChatInfo>& info) override;
    void NotifyLikeFail(const QString& text) override;

    bool can_send() const { return can_send_; }
    ChatPresenter* presenter() const { return presenter_; }
    Ui_ChatWidget* form() const { return ui_.get(); }

public slots:
    void SlEtTextChanged();
    void SlEtReturnPressed();
    void SlPreparedChatterAvatarSuccess(QString chatter_id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_ChatWidget> ui_;
    ChatPresenter* presenter_;
    QString chatter_name_;
    QString normal_placeholder_;
    QString waiting_placeholder_;
    QHash<const ChatInfo*, ItemChatListWidget*> reply_bubbles_;
    bool can_send_ = true;
};

}  // namespace quorvel
