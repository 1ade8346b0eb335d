/*
 * Drives the login dialog end to end: the callback server it opens on localhost, the page it asks
 * the desktop to show, and the tokens it stores. Open() builds the dialog and attaches a finished
 * spy before opening it; a Peer then plays the browser over a real socket and returns the raw
 * reply. The desktop calls land in a DesktopRecorder instead of reaching the system. Stored tokens
 * live in the UserAccount singleton, so the fixture clears them before and after a test, and the
 * dialog goes before the recorder and the settings scope do.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "../../rendering_plugins/log_capture.h"
#include "../../services/services_test_support.h"
#include "models/account/user_account.h"
#include "models/network/network_urls.h"
#include "online_dialog_support.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/login_new_dialog.h"
#include "view/util/web_link.h"

namespace quorvel {
namespace {

// A browser's request to the callback port, as it arrives there.
class Peer {
public:
    // Waits for the connection to end either way: a refused port returns the socket to the
    // unconnected state, so a closed server is noticed without running into the wait's limit. Only
    // the connected state counts as success.
    explicit Peer(quint16 port) {
        connect_ok_ = false;
        socket_.connectToHost(QHostAddress::LocalHost, port);
        connect_ok_ = test::WaitUntil([this] {
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socket_.state() == QAbstractSocket::UnconnectedState;
        }) && socket_.state() == QAbstractSocket::ConnectedState;
    }
    bool connected() const { return connect_ok_; }
    // Sends the request and collects what comes back until the server closes.
    QByteArray Ask(const QByteArray& request) {
        socket_.write(request);
        // The end of the reply is the server closing the connection, not a length from the
        // headers, so a connection dropped without an answer yields an empty array. The last read
        // below takes bytes that arrived together with the close.
        test::WaitUntil([this] {
            reply_ += socket_.readAll();
            return socket_.state() == QAbstractSocket::UnconnectedState;
        });
        return reply_ + socket_.readAll();
    }
    QTcpSocket& socket() { return socket_; }

private:
    QTcpSocket socket_;
    QByteArray reply_;
    bool connect_ok_;
};

// Builds a complete request whose blank line ends the headers; the target goes in as it is, so a
// test can leave out or distort parts of the callback.
QByteArray Get(const QString& target) {
    return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nUser-Agent: test\r\n\r\n";
}

class LoginNewDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Singleton<UserAccount>::Instance()->ClearLoginTokens(); }
    // The QPointer is null if the dialog has already deleted itself, and deleting null does
    // nothing. Sending the deferred deletions last disposes of objects the dialog left to the
    // event loop before the next test starts.
    void TearDown() override {
        delete dialog_.data();
        Singleton<UserAccount>::Instance()->ClearLoginTokens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An empty port source leaves the choice of ports to the dialog. The spy comes before open()
    // so that an end during opening would be counted as well.
    void Open(LoginCallbackServer::PortSource ports = {}) {
        dialog_ = new LoginNewDialog(nullptr, std::move(ports));
        finished_ = std::make_unique<QSignalSpy>(dialog_.data(), &QDialog::finished);
        dialog_->open();
    }
    LoginCallbackServer* server() const { return dialog_->callback_server(); }
    QString Nonce() const { return server()->nonce(); }

    test::SettingsScope settings_;
    test::DesktopRecorder desktop_;
    QPointer<LoginNewDialog> dialog_;
    std::unique_ptr<QSignalSpy> finished_;
};

TEST_F(LoginNewDialogTest, RedirectWithBothTokensStoresThemAndAnswersThePage) {
    Open();
    const quint16 port = server()->port();
    // The same range as the draw in NoFreePortMeansANoticeAndNoBrowser, where 10001 +
    // bounded(55533) gives 10001 to 65533, the bound itself being excluded.
    EXPECT_GE(port, 10001);
    EXPECT_LE(port, 65533);
    EXPECT_EQ(Nonce().size(), 32);
    ASSERT_EQ(desktop_.pages.size(), 1);
    EXPECT_EQ(desktop_.pages[0], UnionLoginUrl() + QStringLiteral("?redirect=http://localhost:%1/%2/").arg(port).arg(Nonce()));
    EXPECT_EQ(server()->address(), QHostAddress(QHostAddress::LocalHost));

    Peer browser(port);
    ASSERT_TRUE(browser.connected());
    // A padded value keeps its "=" signs.
    const QByteArray reply = browser.Ask(Get(QStringLiteral("/%1/?token=A&refresh=QUJD==").arg(Nonce())));
    ASSERT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.left(80).constData();
    // The body starts four bytes on, past the blank line. The header part keeps the CRLF of its
    // last line, so the length header is found between two line ends even when it comes last.
    const qsizetype split = reply.indexOf("\r\n\r\n");
    const QByteArray page = reply.mid(split + 4);
    const QByteArray headers = reply.left(split + 2);
    EXPECT_TRUE(headers.contains("\r\nContent-length:" + QByteArray::number(page.size()) + "\r\n")) << headers.constData();
    // The page holds Chinese text, which takes three bytes a character in UTF-8 but one unit in a
    // QString. Equal sizes would mean the length check above could not tell bytes from characters.
    EXPECT_NE(page.size(), QString::fromUtf8(page).size());  // bytes, not characters
    EXPECT_TRUE(page.contains("认证成功"));

    ASSERT_EQ(finished_->size(), 1);
    EXPECT_EQ(finished_->at(0).at(0).toInt(), 1);
    UserAccount* account = Singleton<UserAccount>::Instance();
    EXPECT_EQ(account->corvane_access_token(), QStringLiteral("A"));
    EXPECT_EQ(account->corvane_refresh_token(), QStringLiteral("QUJD=="));
}

TEST_F(LoginNewDialogTest, AnythingButTheCallbackIsClosedWithoutReply) {
    Open();
    // As long as a real nonce, so the last target differs from a good callback in the nonce's
    // value alone.
    const QString other_nonce = QString(32, QLatin1Char('0'));
    const QString n = Nonce();
    // In turn: no refresh token, an empty access token, a refresh name without a value, a
    // browser's own icon request, no nonce, and another nonce.
    const QStringList targets{
        QStringLiteral("/%1/?token=A").arg(n),
        QStringLiteral("/%1/?token=&refresh=B").arg(n),
        QStringLiteral("/%1/?token=A&refresh").arg(n),
        QStringLiteral("/favicon.ico"),
        QStringLiteral("/?token=A&refresh=B"),
        QStringLiteral("/%1/?token=A&refresh=B").arg(other_nonce),
    };
    for (const QString& target : targets) {
        Peer peer(server()->port());
        ASSERT_TRUE(peer.connected());
        EXPECT_TRUE(peer.Ask(Get(target)).isEmpty()) << target.toStdString();
    }
    // Too much said: dropped before it is read as a request.
    Peer talker(server()->port());
    // One byte over the limit and without a line end, so it is the size that ends this connection.
    EXPECT_TRUE(talker.Ask(QByteArray(LoginCallbackServer::kMaxRequestBytes + 1, 'x')).isEmpty());

    // None of the refused connections may end the wait: the real browser can still come after
    // them.
    EXPECT_TRUE(finished_->isEmpty());
    EXPECT_TRUE(server()->IsListening());
    EXPECT_TRUE(Singleton<UserAccount>::Instance()->corvane_access_token().isEmpty());
}

TEST_F(LoginNewDialogTest, ASilentPeerHoldsNothingUp) {
    Open();
    Peer silent(server()->port());
    ASSERT_TRUE(silent.connected());
    // The request line is left open, and the pause lets the server take in the fragment before the
    // second peer connects. A server that handled one connection at a time would be stuck here.
    silent.socket().write("GET /");  // and then nothing
    QTest::qWait(50);
    Peer browser(server()->port());
    const QByteArray reply = browser.Ask(Get(QStringLiteral("/%1/?token=A&refresh=B").arg(Nonce())));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(finished_->size(), 1);
}

TEST_F(LoginNewDialogTest, NoFreePortMeansANoticeAndNoBrowser) {
    QTcpServer taken;
    quint16 port = 0;
    // A drawn port may be in use already, so up to 50 draws are made until this server holds one.
    for (int i = 0; i < 50 && !taken.isListening(); ++i) {
        port = quint16(10001 + QRandomGenerator::global()->bounded(55533));
        taken.listen(QHostAddress::LocalHost, port);
    }
    ASSERT_TRUE(taken.isListening());
    int draws = 0;
    // Offers the occupied port at each draw, so the attempts all fail and the count shows that the
    // dialog gives up after kListenAttempts.
    Open([&] {
        ++draws;
        return port;
    });
    EXPECT_EQ(draws, LoginCallbackServer::kListenAttempts);
    EXPECT_FALSE(server()->IsListening());
    EXPECT_TRUE(desktop_.pages.isEmpty());
    ASSERT_EQ(desktop_.toasts.size(), 1);
    EXPECT_EQ(desktop_.toasts[0], qMakePair(int(kToastError), QStringLiteral("登录失败，请重新尝试～")));
    EXPECT_TRUE(finished_->isEmpty());
}

// A desktop without an opener: no browser ever calls back, so the dialog says
// in words that the page could not be opened, keeps the address (with its
// callback) out of the toast, and stops waiting.
TEST_F(LoginNewDialogTest, WithoutAnOpenerTheFailureIsToldAndTheWaitEnds) {
    const test::ScopedPath no_opener(false);
    DialogSeams::Get().open_web_page = OpenWebLink;
    // Watched at the toast singleton, because the recorder takes over only the toast that goes
    // through DialogSeams.
    QSignalSpy toasts(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested);
    const testing::LogCapture log;
    Open();
    // Port and callback address are read while the server is still waiting; they are needed after
    // the dialog has ended.
    const quint16 port = server()->port();
    const QString callback = server()->RedirectAddress();
    ASSERT_TRUE(test::WaitUntil([&] { return !finished_->isEmpty(); }));
    EXPECT_EQ(log.Count(QStringLiteral("the system cannot open \"") + UnionLoginUrl()), 1);
    // Only lines with the opener's wording are held to this; a line from elsewhere that carries
    // the callback does not fail the test.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("the system cannot open")) && line.contains(callback))
            << "the callback stays out of the editor's own line";
    }
    EXPECT_EQ(finished_->at(0).at(0).toInt(), 0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].at(0).toInt(), kToastError);
    EXPECT_EQ(toasts[0].at(1).toString(), QStringLiteral("系统无法打开网页，请检查默认浏览器"));
    Peer late(port);
    EXPECT_FALSE(late.connected());
}

// The wait has nothing to confirm: Return neither opens the settings (the first
// button) nor ends the wait.
TEST_F(LoginNewDialogTest, ReturnNeitherOpensTheSettingsNorEndsTheWait) {
    Open();
    dialog_->activateWindow();
    QTest::keyClick(dialog_, Qt::Key_Return);
    EXPECT_TRUE(finished_->isEmpty());
    // The settings would open as a dialog below this one, so finding no child dialog shows that
    // Return did not press their button.
    EXPECT_EQ(dialog_->findChild<QDialog*>(), nullptr);
    EXPECT_TRUE(server()->port() != 0);
}

TEST_F(LoginNewDialogTest, CancelStopsListeningAndRejects) {
    Open();
    // Taken before the cancel, so the late peer can try the very port that was listening.
    const quint16 port = server()->port();
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("cancel_bt")), Qt::LeftButton);
    ASSERT_EQ(finished_->size(), 1);
    EXPECT_EQ(finished_->at(0).at(0).toInt(), 0);
    Peer late(port);
    EXPECT_FALSE(late.connected());
}

}  // namespace
}  // namespace quorvel
