/*
 * Drives the QR login dialog and the user agreement dialog without a server, and checks QR images
 * by size and by reading them back with zbarimg. For the login dialog the test plays the other end
 * of the bus: requests are written down as short strings, and the test emits the replies that take
 * the dialog from loading through polling to an outcome. An injected clock and a 20 ms poll
 * interval let expiry happen without a real wait. The agreement dialog is worked through its
 * button and check box, and its finished signal tells the result.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_loading1.h"
#include "view/dialog/user_agreement_dialog.h"
#include "view/login/login_dialog.h"
#include "view/login/login_dialog_presenter.h"
#include "view/login/qr_code_image.h"

namespace quorvel {
namespace {


// The text zbarimg reads from the image, or empty (also when it is missing).
QString Decoded(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    // A quiet zone and some size, as a camera would see the code on screen.
    QImage framed(image.width() * 4 + 32, image.height() * 4 + 32, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, so the margin must be painted before the code is copied
    // in.
    framed.fill(Qt::white);
    // Fast transformation repeats pixels instead of blending them, so the module edges stay sharp.
    const QImage big = image.scaled(image.width() * 4, image.height() * 4, Qt::KeepAspectRatio, Qt::FastTransformation);
    // The offset of 16 centres the enlarged code: 37 pixels become 148 in a frame of 180, which
    // leaves 16 on each side.
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            framed.setPixel(x + 16, y + 16, big.pixel(x, y));
        }
    }
    framed.save(path);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(10000);
    // The reader ends its raw output with a line break, which would spoil the comparison with the
    // link.
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}

// At one pixel per module, version 5 is 37 wide and version 6 is 41. The expected sizes fit the
// highest error correction level, where version 5 holds 44 bytes and version 40, the largest,
// holds 1273. So 45 bytes need the next version, and the 1308 bytes of the long link fit nowhere.
TEST(QrCodeImageTest, VersionFiveWhenItFitsLargerWhenNotNoneWhenTooLong) {
    const QString link44 = QStringLiteral("https://127.0.0.1:52714/q/0123456789abcdef01");
    ASSERT_EQ(link44.toLatin1().size(), 44);
    const QImage code = QrCodeImage(link44);
    EXPECT_EQ(code.size(), QSize(37, 37));
    const QString link45 = link44 + QLatin1Char('x');
    ASSERT_EQ(link45.toLatin1().size(), 45);
    const QImage larger = QrCodeImage(link45);
    EXPECT_EQ(larger.size(), QSize(41, 41));
    EXPECT_TRUE(QrCodeImage(QString(1300, QLatin1Char('a')).prepend(QStringLiteral("https://"))).isNull());
    // Skipping returns from the test at once, so the size checks stand before it and run without
    // the reader too.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    EXPECT_EQ(Decoded(code), link44);
    EXPECT_EQ(Decoded(larger), link45);
}

// The dialog as the start page opens it, with its requests recorded on the bus
// and the replies sent by the test.
class LoginDialogTest : public ::testing::Test {
protected:
    LoginDialogTest() {
        // Connected before the dialog exists, because its first request goes out during
        // construction of the fixture. The lambdas have no context object, so the handles are kept
        // for the destructor to disconnect.
        connections_ = {
            QObject::connect(Bus(), &ModelProvider::SnReqCorvaneLoginAnonymousByNet,
                             [this] { requests_.append(QStringLiteral("anonymous")); }),
            QObject::connect(Bus(), &ModelProvider::SnReqCorvaneGetQRCodeByNet,
                             [this](const QString& token) { requests_.append(QStringLiteral("key ") + token); }),
            QObject::connect(Bus(), &ModelProvider::SnReqCorvaneQueryQRResultByNet,
                             [this](const QString& token, const QString& key) {
                                 requests_.append(QStringLiteral("poll %1 %2").arg(token, key));
                             }),
        };
        dialog_ = new LoginDialog();
        finished_ = std::make_unique<QSignalSpy>(dialog_, &QDialog::finished);
        // Clock and interval go in before InitData, so they are in place by the time a code
        // arrives and polling starts.
        dialog_->presenter()->SetClock([this] { return now_; });
        dialog_->presenter()->SetPollInterval(20);
        dialog_->InitView();
        dialog_->InitData();
        dialog_->open();
    }
    // The recorders capture this; left connected, a later signal on the bus would reach a
    // destroyed fixture. The QPointer is null if the dialog is already gone, and deleting null
    // does nothing.
    ~LoginDialogTest() override {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        finished_.reset();
        delete dialog_.data();
    }
    // Anonymous token and a code shown: polling.
    void ShowCode() {
        // The first reply makes the dialog ask for a code with the token "tmp"; the second brings
        // the link to draw and the key to poll with.
        emit Bus()->SnRepCorvaneLoginAnonymousSuccessByNet(QStringLiteral("tmp"));
        emit Bus()->SnRepCorvaneGetQRCodeSuccessByNet(QStringLiteral("https://127.0.0.1:1/q/0123456789abcdef"),
                                                      QStringLiteral("0123456789abcdef"));
    }
    int Polls() const { return static_cast<int>(requests_.filter(QStringLiteral("poll ")).size()); }
    void PressRefresh(Qt::MouseButton button) {
        QTest::mousePress(dialog_->refresh_icon(), button, {}, QPoint(20, 20));
    }

    // Stands still until a test moves it, so a slow run can't pass the deadline by chance.
    QDateTime now_ = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    QPointer<LoginDialog> dialog_;
    std::unique_ptr<QSignalSpy> finished_;
    QStringList requests_;
    QList<QMetaObject::Connection> connections_;
};

TEST_F(LoginDialogTest, LoadsThenShowsTheCodeAndPollsUntilConfirmed) {
    EXPECT_EQ(requests_, QStringList{"anonymous"});
    EXPECT_TRUE(dialog_->overlay()->isVisible());
    EXPECT_TRUE(dialog_->spinner()->isVisible());
    EXPECT_EQ(dialog_->tips_label()->text(), "二维码加载中");
    ShowCode();
    EXPECT_EQ(requests_.value(1), "key tmp");
    EXPECT_FALSE(dialog_->overlay()->isVisible());
    EXPECT_EQ(dialog_->qr_label()->pixmap().size(), QSize(100, 100));
    // Two polls, not one, show that the timer repeats.
    ASSERT_TRUE(test::WaitUntil([this] { return Polls() >= 2; }));
    EXPECT_EQ(requests_.filter("poll ").value(0), "poll tmp 0123456789abcdef");
    // None of these answers ends the polling or the dialog.
    for (const int code : {801, 802, 805}) {
        emit Bus()->SnRepCorvaneQueryQRResultSuccessByNet(QString(), code);
    }
    EXPECT_TRUE(dialog_->presenter()->IsPolling());
    // Past the deadline, before the next tick: an 803 still counts; later answers do not.
    now_ = now_.addSecs(301);
    emit Bus()->SnRepCorvaneQueryQRResultSuccessByNet(QString(), 803);
    // The repeated 803 must not finish the dialog again, hence the count of exactly one below.
    emit Bus()->SnRepCorvaneQueryQRResultSuccessByNet(QString(), 803);
    ASSERT_EQ(finished_->count(), 1);
    EXPECT_EQ(finished_->first().first().toInt(), 1);
}

TEST_F(LoginDialogTest, ExpiryStopsPollingAndTheRefreshIconAsksForANewCodeWithTheHeldToken) {
    // 0 stands for the deadline passing.
    for (const int code : {800, 804, 0}) {
        SCOPED_TRACE(code);
        // Each round starts again from a shown code, which also brings the dialog out of the
        // loading state the previous refresh left.
        ShowCode();
        if (code == 0) {
            now_ = now_.addSecs(301);
        } else {
            emit Bus()->SnRepCorvaneQueryQRResultSuccessByNet(QString(), code);
        }
        // An expired deadline is noticed at a poll tick and not when the clock moves, so the test
        // has to wait here.
        ASSERT_TRUE(test::WaitUntil([this] { return !dialog_->presenter()->IsPolling(); }));
        EXPECT_EQ(dialog_->tips_label()->text(), "二维码已失效，请轻触刷新后重试");
        EXPECT_TRUE(dialog_->refresh_icon()->isVisible());
        const int polls = Polls();
        // The condition can't come true, so this simply runs the event loop for 80 ms, four poll
        // intervals in which a stray poll would show.
        test::WaitUntil([] { return false; }, 80);
        EXPECT_EQ(Polls(), polls);

        requests_.clear();
        PressRefresh(Qt::RightButton);
        EXPECT_TRUE(requests_.isEmpty());
        PressRefresh(Qt::LeftButton);
        // No second "anonymous" appears: the refresh reuses the token from the earlier reply.
        EXPECT_EQ(requests_, QStringList{"key tmp"});
        EXPECT_EQ(dialog_->tips_label()->text(), "二维码加载中");
    }
    EXPECT_EQ(finished_->count(), 0);
}

TEST_F(LoginDialogTest, FailedRequestSaysSoAndCloseButtonsEndWithZero) {
    emit Bus()->SnRepRefreshCorvaneQRFail(QStringLiteral("获取失败，请稍后重试: 500"));
    // The label shows the dialog's own wording, not the text that came with the failure.
    EXPECT_EQ(dialog_->tips_label()->text(), "获取二维码失败，请轻触刷新后重试");
    EXPECT_TRUE(dialog_->refresh_icon()->isVisible());
    // A link too long for any code: the failed state, no polling.
    emit Bus()->SnRepCorvaneGetQRCodeSuccessByNet(QString(1300, QLatin1Char('a')), QStringLiteral("k"));
    EXPECT_EQ(dialog_->tips_label()->text(), "获取二维码失败，请轻触刷新后重试");
    EXPECT_FALSE(dialog_->presenter()->IsPolling());

    // A good reply after the failures brings the dialog back to polling, so the close button is
    // tried on a running one.
    ShowCode();
    ASSERT_TRUE(test::WaitUntil([this] { return Polls() >= 1; }));
    QSignalSpy phone(dialog_.data(), &LoginDialog::PhoneLoginButtonClicked);
    QTest::mouseClick(dialog_->findChild<QPushButton*>("close_bt"), Qt::LeftButton);
    ASSERT_EQ(finished_->count(), 1);
    EXPECT_EQ(finished_->first().first().toInt(), 0);
    EXPECT_FALSE(dialog_->presenter()->IsPolling());
    // Closing must not be taken for the choice to log in by phone.
    EXPECT_EQ(phone.count(), 0);
}

TEST(UserAgreementDialogTest, AcceptsOnlyWhenTickedAndTheButtonFollowsTheBox) {
    auto* dialog = new UserAgreementDialog();
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->show();
    auto* post = dialog->findChild<QPushButton*>("post_bt");
    auto* box = dialog->findChild<QCheckBox*>("agree_cb");
    EXPECT_EQ(post->text(), "同意并继续");
    EXPECT_EQ(box->text(), "我已阅读并同意");
    // With the box unticked, a click on the button leaves the dialog open.
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 0);
    // Ticking and unticking makes the box emit a change each way, which the button's enabled state
    // has to follow.
    box->setChecked(true);
    box->setChecked(false);
    EXPECT_FALSE(post->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(post->isEnabled());
    QTest::mouseClick(post, Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
}

// Return agrees once the box is ticked, from the box where Space ticked it; unticked it does nothing.
TEST(UserAgreementDialogTest, ReturnAgreesOnlyWhenTicked) {
    auto* dialog = new UserAgreementDialog();
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->show();
    auto* box = dialog->findChild<QCheckBox*>("agree_cb");
    box->setFocus();
    // The key goes to the box and not to the button, so this checks that Return works from where
    // the focus is.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
}

}  // namespace
}  // namespace quorvel
