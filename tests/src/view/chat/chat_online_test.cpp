#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextDocumentFragment>

#include "../../core/support/core_test_support.h"
#include "../../network/network_test_support.h"
#include "models/network/chat_info.h"
#include "chat_test_support.h"
#include "ui_chat_widget.h"
#include "ui_item_chat_list_widget.h"
#include "view/chat/chat_widget.h"
#include "view/chat/item_chat_list_widget.h"

namespace quorvel::test {

// A reply of megabytes from the chat service comes in whole but shows only its
// start and "…", and the panel is ready for the next line.
TEST(ChatOnlineTest, AMegabyteReplyFromTheServiceShowsItsStart) {
    QString message;
    // Size counts UTF-16 units, so the text ends at 3,145,728 units or just over. Numbering each
    // line by the size so far keeps any two lines from being alike.
    while (message.size() < 3 * 1024 * 1024) {
        message += QStringLiteral("很长的回复，第%1段。\n").arg(message.size());
    }
    const QJsonObject reply{{"message", message},
                            {"metadata", QJsonObject{{"TraceId", "t"}, {"MessageId", "m"}, {"VtId", "v"}}}};
    StandinScope scope(Script("/chatter/chat", {QJsonObject{{"body", reply}}}));
    ASSERT_TRUE(scope.Started());
    EnsureChatter();
    ChatWidget panel;
    panel.InitView();
    panel.InitData();
    panel.resize(400, 600);
    panel.show();

    panel.form()->send_et_->setText(QStringLiteral("讲个长故事"));
    QTest::keyClick(panel.form()->send_et_, Qt::Key_Return);
    QListWidget* list = panel.form()->list_widget_;
    // Row 0 is the line just sent, row 1 the reply.
    ASSERT_TRUE(WaitUntil([list] { return list->count() == 2; }, 20000));
    auto* bubble = qobject_cast<ItemChatListWidget*>(list->itemWidget(list->item(1)));
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->chat_info()->message, message);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(bubble->form()->content_lb_->text()).toPlainText(),
              message.left(ItemChatListWidget::kMaxShownCharacters) + QChar(0x2026));
    EXPECT_TRUE(panel.can_send());
}

}  // namespace quorvel::test
