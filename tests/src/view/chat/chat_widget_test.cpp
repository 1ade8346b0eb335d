#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

#include "../../core/support/core_test_support.h"
#include "chat_test_support.h"
#include "models/account/user_account.h"
#include "models/network/chat_info.h"
#include "models/network/chat_request_info.h"
#include "models/network/network_records.h"
#include "models/provider/model_provider.h"
#include "models/singer/singer_handle.h"
#include "ui_chat_widget.h"
#include "ui_item_chat_list_widget.h"
#include "util/singleton.h"
#include "view/chat/chat_presenter.h"
#include "view/chat/chat_widget.h"
#include "view/chat/item_chat_list_widget.h"
#include "view/common/qv_toast.h"
#include "works/singer/chatter.h"

namespace quorvel::test {
namespace {

std::shared_ptr<ChatInfo> Reply(const QString& message, const QString& id = QString::fromLatin1(kChatterId)) {
    auto info = std::make_shared<ChatInfo>();
    info->id = id;
    info->message = message;
    info->messageId = QStringLiteral("m1");
    return info;
}

QString ShownText(const QLabel* label) { return QTextDocumentFragment::fromHtml(label->text()).toPlainText(); }

class ChatWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureChatter();
        panel_ = std::make_unique<ChatWidget>();
        panel_->InitView();
        panel_->InitData();
        panel_->resize(400, 600);
        panel_->show();
        connect_toasts_ = QObject::connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested,
                                           [this](int level, const QString& text) { toasts_.append({level, text}); });
    }
    void TearDown() override {
        QObject::disconnect(connect_toasts_);
        panel_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ui_ChatWidget* form() const { return panel_->form(); }
    void Type(const QString& text) {
        form()->send_et_->setFocus();
        form()->send_et_->setText(text);
    }
    void Return() { QTest::keyClick(form()->send_et_, Qt::Key_Return); }
    QListWidget* list() const { return form()->list_widget_; }
    ItemChatListWidget* Bubble(int row) const { return panel_->BubbleAt(row); }

    ScopedDataRoot root_;
    std::unique_ptr<ChatWidget> panel_;
    QList<QPair<int, QString>> toasts_;
    QMetaObject::Connection connect_toasts_;
};

}  // namespace

// One line out, the panel waiting, the reply in: the states a person sees.
TEST_F(ChatWidgetTest, ASentLineWaitsForTheReplyAndRefusesAnotherUntilItComes) {
    QSignalSpy requests(Bus(), &ModelProvider::SnReqChatGetReplyByNet);
    EXPECT_EQ(form()->send_et_->placeholderText(), QStringLiteral("发送消息给Lin"));
    EXPECT_EQ(form()->title_lb_->text(), QStringLiteral("Lin"));

    Type(QStringLiteral("  ni hao  "));
    EXPECT_EQ(form()->send_et_->styleSheet(), QStringLiteral("color: white;font-size:14px;"));
    Return();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].toString(), kChatterId);
    const auto sent = requests[0][1].value<ChatRequestInfo>();
    EXPECT_EQ(sent.chatter, kChatterId);
    EXPECT_EQ(sent.text, QStringLiteral("ni hao"));
    EXPECT_TRUE(form()->send_et_->text().isEmpty());
    EXPECT_EQ(form()->send_et_->styleSheet(), QStringLiteral("color: #8E8D8D;font-size:14px;"));
    EXPECT_EQ(form()->title_lb_->text(), QStringLiteral("对方正在输入中..."));
    EXPECT_EQ(form()->send_et_->placeholderText(), QStringLiteral("Lin正在回复中，请稍候..."));
    EXPECT_FALSE(panel_->can_send());
    ASSERT_EQ(list()->count(), 1);
    EXPECT_TRUE(Bubble(0)->chat_info()->isSelf);
    EXPECT_EQ(ShownText(Bubble(0)->form()->content_lb_), QStringLiteral("ni hao"));

    // A second line while waiting stays where it was typed.
    Type(QStringLiteral("still there?"));
    Return();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(form()->send_et_->text(), QStringLiteral("still there?"));
    ASSERT_FALSE(toasts_.isEmpty());
    EXPECT_EQ(toasts_.last(), qMakePair(int(kToastError), QStringLiteral("等待回复中~")));

    // The reply comes without the chatter's id: the presenter gives it.
    const std::shared_ptr<ChatInfo> reply = Reply(QStringLiteral("你好，我是本地替身。"), QString());
    emit Bus()->SnRepChatGetReplySuccessByNet(reply);
    EXPECT_EQ(reply->id, kChatterId);
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(ShownText(Bubble(1)->form()->content_lb_), QStringLiteral("你好，我是本地替身。"));
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_TRUE(panel_->can_send());
    EXPECT_EQ(form()->title_lb_->text(), QStringLiteral("Lin"));
    EXPECT_EQ(form()->send_et_->placeholderText(), QStringLiteral("发送消息给Lin"));
}

// The answer gives the keys back to the input line, unless the person took
// them elsewhere in the window while waiting; a failed answer alike.
TEST_F(ChatWidgetTest, TheAnswerLeavesTheKeysWhereThePersonTookThemMeanwhile) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* lyrics = new QLineEdit(&window);
    layout->addWidget(lyrics);
    panel_->setParent(&window);
    layout->addWidget(panel_.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::function<void()> answers[] = {
        [] { emit Bus()->SnRepChatGetReplySuccessByNet(Reply(QStringLiteral("好"))); },
        [] { emit Bus()->SnRepChatGetReplyFailByNet(QStringLiteral("对方回复超时，请稍后重试~")); },
    };
    for (const auto& answer : answers) {
        Type(QStringLiteral("waiting still"));
        Return();
        answer();
        EXPECT_TRUE(form()->send_et_->hasFocus());

        Type(QStringLiteral("then lyrics"));
        Return();
        lyrics->setFocus();
        answer();
        EXPECT_TRUE(lyrics->hasFocus());
        EXPECT_TRUE(panel_->can_send());
    }
    panel_->setParent(nullptr);
}

// Nothing, or blanks alone, is no message; a click on the send icon is a Return.
TEST_F(ChatWidgetTest, EmptyAndBlankLinesAreRefusedAndTheSendIconSends) {
    QSignalSpy requests(Bus(), &ModelProvider::SnReqChatGetReplyByNet);
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\t ")}) {
        Type(text);
        Return();
        EXPECT_EQ(requests.count(), 0) << qPrintable(text);
        ASSERT_FALSE(toasts_.isEmpty());
        EXPECT_EQ(toasts_.last(), qMakePair(int(kToastError), QStringLiteral("发送内容不能为空哦")));
        EXPECT_TRUE(panel_->can_send());
    }
    EXPECT_EQ(list()->count(), 0);

    Type(QStringLiteral("hi"));
    QTest::mouseClick(form()->send_lb_, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_FALSE(panel_->can_send());
}

// A failed reply shows its text and leaves the panel ready, the user's bubble in place.
TEST_F(ChatWidgetTest, AFailedReplyShowsItsTextAndThePanelIsReadyAgain) {
    QSignalSpy requests(Bus(), &ModelProvider::SnReqChatGetReplyByNet);
    Type(QStringLiteral("hello"));
    Return();
    emit Bus()->SnRepChatGetReplyFailByNet(QStringLiteral("对方回复超时，请稍后重试~"));
    ASSERT_FALSE(toasts_.isEmpty());
    EXPECT_EQ(toasts_.last(), qMakePair(int(kToastError), QStringLiteral("对方回复超时，请稍后重试~")));
    EXPECT_TRUE(panel_->can_send());
    EXPECT_EQ(form()->title_lb_->text(), QStringLiteral("Lin"));
    EXPECT_EQ(list()->count(), 1);
    Type(QStringLiteral("again"));
    Return();
    EXPECT_EQ(requests.count(), 2);
}

// Text shows as written, markup included, with its line breaks; each break adds
// to the bubble's row.
TEST_F(ChatWidgetTest, MessagesShowAsWrittenAndLineBreaksAddToTheRowHeight) {
    struct Case {
        QString message;
        int line_breaks;
    };
    const Case cases[] = {
        {QStringLiteral("a < b"), 0},
        {QStringLiteral("<b>bold?</b> & <img src=x>"), 0},
        {QStringLiteral("one\ntwo\nthree"), 2},
    };
    int row = 0;
    for (const Case& c : cases) {
        emit Bus()->SnRepChatGetReplySuccessByNet(Reply(c.message));
        ItemChatListWidget* bubble = Bubble(row);
        ASSERT_NE(bubble, nullptr);
        const QLabel* label = bubble->form()->content_lb_;
        EXPECT_EQ(ShownText(label), c.message);
        const int expected = label->height() + ItemChatListWidget::kLineBreakHeight * c.line_breaks;
        EXPECT_EQ(bubble->content_height(), expected) << qPrintable(c.message);
        EXPECT_EQ(list()->item(row)->sizeHint().height(), expected + ChatWidget::kBubbleChrome);
        ++row;
    }
    // Two line breaks: the label's height + 50 + 55.
    const QLabel* three_lines = Bubble(2)->form()->content_lb_;
    EXPECT_EQ(list()->item(2)->sizeHint().height(), three_lines->height() + 50 + 55);
    // The lines are laid out one under another, not run together.
    EXPECT_GT(three_lines->height(), Bubble(0)->form()->content_lb_->height());
}

// A long reply shows its start and "…": the whole text would hold the window
// while it is laid out. A cut never splits a character in two.
TEST_F(ChatWidgetTest, ALongReplyShowsItsStartAndAnEllipsis) {
    constexpr int kMax = ItemChatListWidget::kMaxShownCharacters;
    const QString line = QStringLiteral("今天的副歌从C大调开始。\n");
    QString long_text;
    while (long_text.size() < 3 * kMax) {
        long_text += line;
    }
    // A musical note (two UTF-16 units) across the limit.
    const QString pair_across = QString(kMax - 1, QLatin1Char('a')) + QString::fromUtf8("\U0001D11E") + QStringLiteral("bc");
    struct Case {
        QString message;
        QString shown;
    };
    const Case cases[] = {
        {QString(kMax, QLatin1Char('x')), QString(kMax, QLatin1Char('x'))},
        {QString(kMax + 1, QLatin1Char('x')), QString(kMax, QLatin1Char('x')) + QChar(0x2026)},
        {long_text, long_text.left(kMax) + QChar(0x2026)},
        {pair_across, QString(kMax - 1, QLatin1Char('a')) + QChar(0x2026)},
    };
    int row = 0;
    for (const Case& c : cases) {
        emit Bus()->SnRepChatGetReplySuccessByNet(Reply(c.message));
        ItemChatListWidget* bubble = Bubble(row++);
        ASSERT_NE(bubble, nullptr);
        const QLabel* label = bubble->form()->content_lb_;
        EXPECT_EQ(ShownText(label), c.shown) << c.message.size();
        // The row is as tall as the text it shows.
        EXPECT_EQ(bubble->content_height(),
                  label->height() + ItemChatListWidget::kLineBreakHeight * c.shown.count(QLatin1Char('\n')));
    }
    // The reply itself keeps every character.
    EXPECT_EQ(Bubble(2)->chat_info()->message, long_text);
}

// A long chat keeps bubbles only near the view; one scrolled back to is made
// again as it was, with the like marks the service gave meanwhile.
TEST_F(ChatWidgetTest, BubblesFarFromTheViewGoAndComeBackAsTheyWere) {
    const std::shared_ptr<ChatInfo> first = Reply(QStringLiteral("第一句\n第二行"));
    emit Bus()->SnRepChatGetReplySuccessByNet(first);
    const int first_height = Bubble(0)->content_height();
    for (int n = 1; n < 60; ++n) {
        emit Bus()->SnRepChatGetReplySuccessByNet(Reply(QStringLiteral("回复 %1").arg(n)));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list()->itemWidget(list()->item(0)), nullptr);
    EXPECT_LT(list()->viewport()->findChildren<ItemChatListWidget*>().size(), 30);

    first->liked = true;
    emit Bus()->SnRepChatLikeReplySuccessByNet(first);
    list()->scrollToTop();
    auto* again = qobject_cast<ItemChatListWidget*>(list()->itemWidget(list()->item(0)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ShownText(again->form()->content_lb_), first->message);
    EXPECT_EQ(again->content_height(), first_height);
    EXPECT_EQ(again->geometry(), list()->visualItemRect(list()->item(0)));
    EXPECT_TRUE(again->form()->like_btn_->isChecked());
    QSignalSpy likes(Bus(), &ModelProvider::SnReqChatLikeByNet);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(again, &enter);
    QTest::mouseClick(again->form()->dis_like_btn_, Qt::LeftButton);
    EXPECT_EQ(likes.count(), 1);
}

// Likes: a marked reply is only cleared; an unmarked one asks the service, and
// the service's answer sets the buttons. The buttons show over replies only.
TEST_F(ChatWidgetTest, LikeButtonsClearAMarkOrAskTheServiceAndShowOverRepliesOnly) {
    QSignalSpy likes(Bus(), &ModelProvider::SnReqChatLikeByNet);
    const std::shared_ptr<ChatInfo> liked = Reply(QStringLiteral("liked"));
    liked->liked = true;
    emit Bus()->SnRepChatGetReplySuccessByNet(liked);
    ItemChatListWidget* bubble = Bubble(0);
    QPushButton* like = bubble->form()->like_btn_;
    QPushButton* dislike = bubble->form()->dis_like_btn_;
    EXPECT_TRUE(like->isChecked());
    EXPECT_TRUE(like->isHidden());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(bubble, &enter);
    EXPECT_FALSE(like->isHidden());
    EXPECT_FALSE(dislike->isHidden());

    QTest::mouseClick(like, Qt::LeftButton);
    EXPECT_EQ(likes.count(), 0);
    EXPECT_FALSE(liked->liked);
    EXPECT_FALSE(like->isChecked());

    QTest::mouseClick(dislike, Qt::LeftButton);
    ASSERT_EQ(likes.count(), 1);
    EXPECT_EQ(likes[0][0].value<std::shared_ptr<ChatInfo>>(), liked);
    EXPECT_FALSE(likes[0][1].toBool());

    // The service's answer is what the buttons show.
    liked->disliked = true;
    dislike->setChecked(false);
    emit Bus()->SnRepChatLikeReplySuccessByNet(liked);
    EXPECT_TRUE(dislike->isChecked());
    EXPECT_FALSE(like->isChecked());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bubble, &leave);
    EXPECT_TRUE(like->isHidden());

    emit Bus()->SnRepChatLikeReplyFailByNet(QStringLiteral("点赞失败"));
    ASSERT_FALSE(toasts_.isEmpty());
    EXPECT_EQ(toasts_.last(), qMakePair(int(kToastError), QStringLiteral("点赞失败")));

    // The user's own bubble never shows them.
    Type(QStringLiteral("mine"));
    Return();
    ItemChatListWidget* own = Bubble(1);
    QCoreApplication::sendEvent(own, &enter);
    EXPECT_TRUE(own->form()->like_btn_->isHidden());
}

// A like and a dislike of one reply never show together: a click marks the reply
// as it asks the service, takes the other mark away, and a bubble made again
// shows the same.
TEST_F(ChatWidgetTest, ALikeTakesTheDislikeAwayAndTheMarksStayWithTheReply) {
    QSignalSpy likes(Bus(), &ModelProvider::SnReqChatLikeByNet);
    const std::shared_ptr<ChatInfo> reply = Reply(QStringLiteral("hi"));
    emit Bus()->SnRepChatGetReplySuccessByNet(reply);
    ItemChatListWidget* bubble = Bubble(0);
    QPushButton* like = bubble->form()->like_btn_;
    QPushButton* dislike = bubble->form()->dis_like_btn_;
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(bubble, &enter);

    QTest::mouseClick(like, Qt::LeftButton);
    ASSERT_EQ(likes.count(), 1);
    EXPECT_TRUE(likes[0][1].toBool());
    EXPECT_TRUE(reply->liked);
    EXPECT_TRUE(like->isChecked());
    EXPECT_FALSE(dislike->isChecked());

    QTest::mouseClick(dislike, Qt::LeftButton);
    ASSERT_EQ(likes.count(), 2);
    EXPECT_FALSE(likes[1][1].toBool());
    EXPECT_TRUE(reply->disliked);
    EXPECT_FALSE(reply->liked);
    EXPECT_TRUE(dislike->isChecked());
    EXPECT_FALSE(like->isChecked());

    // The bubble made anew from the reply shows what the person left.
    ItemChatListWidget again(reply, list()->viewport(), list()->viewport()->width());
    EXPECT_TRUE(again.form()->dis_like_btn_->isChecked());
    EXPECT_FALSE(again.form()->like_btn_->isChecked());

    // Clearing the mark sends nothing and leaves both buttons up.
    QTest::mouseClick(dislike, Qt::LeftButton);
    EXPECT_EQ(likes.count(), 2);
    EXPECT_FALSE(reply->disliked);
    EXPECT_FALSE(dislike->isChecked());
    EXPECT_FALSE(like->isChecked());
}

// A reply's avatar is the chatter's picture once it is on disk; an unknown
// chatter has none.
TEST_F(ChatWidgetTest, TheReplyAvatarFollowsThePictureOnDisk) {
    const QString picture = UserAccount::LocalImagePath(QString::fromLatin1(kChatterImage));
    QFile::remove(picture);
    emit Bus()->SnRepChatGetReplySuccessByNet(Reply(QStringLiteral("first")));
    ItemChatListWidget* known = Bubble(0);
    EXPECT_TRUE(known->form()->avatar_lb_->pixmap().isNull());

    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::cyan);
    ASSERT_TRUE(image.save(picture, "PNG"));
    emit Singleton<SingerHandle>::Instance()->SnPreparedChatterAvatarSuccess(QString::fromLatin1(kChatterId));
    EXPECT_FALSE(known->form()->avatar_lb_->pixmap().isNull());

    // A later reply finds it at once; a reply whose chatter the account lacks has none.
    emit Bus()->SnRepChatGetReplySuccessByNet(Reply(QStringLiteral("second")));
    EXPECT_FALSE(Bubble(1)->form()->avatar_lb_->pixmap().isNull());
    ItemChatListWidget stranger(Reply(QStringLiteral("who?"), QStringLiteral("nobody")));
    EXPECT_TRUE(stranger.form()->avatar_lb_->pixmap().isNull());
    QFile::remove(picture);
}

}  // namespace quorvel::test
