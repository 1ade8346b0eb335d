#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "models/network/network_records.h"

namespace quorvel {

struct ChatInfo;
class Ui_ItemChatListWidget;

// One bubble of the chat: the speaker's avatar and the message as text. A reply
// shows its like and dislike buttons while the pointer is over it.
class ItemChatListWidget : public QWidget {
    Q_OBJECT
public:
    // The extra height of each line break in a message (the label measures the
    // paragraph's first line height only once).
    static constexpr int kLineBreakHeight = 25;
    // The most of a message a bubble shows. Laying out a reply of megabytes
    // held the window for half a minute; past this the text is cut with "…".
    static constexpr int kMaxShownCharacters = 10000;

    // `width` is the width the text wraps in (0: the form's width).
    explicit ItemChatListWidget(const std::shared_ptr<ChatInfo>& info, QWidget* parent = nullptr, int width = 0);
    ~ItemChatListWidget() override;

    // The message as the label's rich text: at most kMaxShownCharacters of it,
    // escaped, so it shows as written, inside the paragraph that keeps its line
    // breaks.
    static QString ContentHtml(const QString& message);
    // What of the message is shown: all of it, or its start and "…".
    static QString ShownMessage(const QString& message);

    // Looks for the reply's chatter avatar again (it may have arrived since).
    void LoadReplyAvatar();
    // The buttons' checked states from the reply's flags.
    void ShowLikeState();

    const std::shared_ptr<ChatInfo>& chat_info() const { return chat_info_; }
    int content_height() const { return content_height_; }
    Ui_ItemChatListWidget* form() const { return ui_.get(); }

signals:
    void SnClickLike(bool is_like, std::shared_ptr<quorvel::ChatInfo> chat_info_);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetChatInfo();
    void ConnectLikeButtons();
    // A marked button only clears its mark; an unmarked one takes the mark,
    // clears the other and asks the service.
    void OnLikeButtonClicked(bool& mark, bool is_like);
    void SetAvatar(const QString& path);

    std::unique_ptr<Ui_ItemChatListWidget> ui_;
    std::shared_ptr<ChatInfo> chat_info_;
    int content_height_ = 0;
};

}  // namespace quorvel
