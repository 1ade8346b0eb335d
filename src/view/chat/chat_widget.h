#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "view/chat/chat_contract.h"

namespace quorvel {

class ChatPresenter;
class ItemChatListWidget;
class LazyRowWidgets;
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

    // The bubble of a row, made now when it has none: bubbles are made as their
    // rows come near the view and let go when they are far from it.
    ItemChatListWidget* BubbleAt(int row) const;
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
    ItemChatListWidget* MakeBubble(const std::shared_ptr<ChatInfo>& info, int width);
    // The bubble of each row near the view, with its message.
    template <typename Visit>
    void ForEachBubble(Visit visit) const;

    std::unique_ptr<Ui_ChatWidget> ui_;
    ChatPresenter* presenter_;
    QString chatter_name_;
    QString normal_placeholder_;
    QString waiting_placeholder_;
    LazyRowWidgets* bubbles_ = nullptr;
    bool can_send_ = true;
};

}  // namespace quorvel
