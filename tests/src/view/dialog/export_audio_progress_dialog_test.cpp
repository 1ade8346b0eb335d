/*
 * Tests the small strip that reports an export's progress and offers to cancel it. State numbers
 * choose its text and whether the cancel label shows, and progress reports bring it back after its
 * close button hid it. Cancelling sends an interrupt request and keeps the strip hidden until
 * state 0 begins the next export. During state 3, when files are written, neither Escape nor
 * closing the window may cancel.
 */
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "view/dialog/export_audio_progress_dialog.h"

namespace quorvel {
namespace {

class ExportAudioProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.show();
        // The owner is the strip's parent and deletes it, so the fixture keeps a plain pointer and
        // has no teardown.
        strip = new ExportAudioProgressDialog(&owner);
    }
    QWidget* CancelLabel() const { return strip->findChild<QLabel*>(QStringLiteral("shut_down_label")); }

    QDialog owner;
    ExportAudioProgressDialog* strip = nullptr;
};

TEST_F(ExportAudioProgressDialogTest, StatesShowTheirTextsAndWritingHidesTheCancel) {
    EXPECT_TRUE(strip->isHidden());
    struct Row {
        int state;
        const char* text;
        bool cancel_shown;
    };
    // One strip goes through the rows in order, so state 9, a number without a text, also shows
    // that the cancel label returns after state 3 hid it.
    for (const Row row : {Row{0, "正在准备导出......", true}, Row{1, "正在导出（0%）", true},
                          Row{2, "导出失败，请重新尝试", true}, Row{3, "导出完成,文件写入中...请稍等", false},
                          Row{9, "", true}}) {
        SCOPED_TRACE(row.state);
        strip->SetState(row.state);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_EQ(test::LabelText(strip, "tips_content_label"), QString::fromUtf8(row.text));
        EXPECT_EQ(CancelLabel()->isVisible(), row.cancel_shown);
    }
    // Progress truncates; the close button only hides until the next report.
    strip->SetState(1);
    // 0.999 * 100 is 99.9, and the cast cuts it to 99, so 100% isn't shown early.
    strip->SetProgress(static_cast<int>(0.999 * 100));
    EXPECT_EQ(test::LabelText(strip, "tips_content_label"), QStringLiteral("正在导出（99%）"));
    QTest::mouseClick(strip->findChild<QPushButton*>(QStringLiteral("close_bt")), Qt::LeftButton);
    EXPECT_TRUE(strip->isHidden());
    strip->SetProgress(50);
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(ExportAudioProgressDialogTest, PlacesItselfAtThreeQuartersOfTheScreenHeight) {
    // The expected point fits a strip centred at three quarters of the height: (1920 - 157) / 2 is
    // 881 after truncation, and 1040 * 3 / 4 - 40 / 2 is 760.
    EXPECT_EQ(ExportAudioProgressDialog::PlaceOn({1920, 1040}, {157, 40}), QPoint(881, 760));
    strip->SetState(0);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(strip->pos(), ExportAudioProgressDialog::PlaceOn(area.size(), strip->sizeHint()));
}

TEST_F(ExportAudioProgressDialogTest, CancelInterruptsRenderingAndKeepsTheStripHiddenUntilTheNextExport) {
    test::ExportBus bus;
    strip->SetState(1);
    // Only the left button cancels; this click must send no request.
    QTest::mouseClick(CancelLabel(), Qt::RightButton);
    EXPECT_TRUE(bus.requests.isEmpty());
    QTest::mouseClick(CancelLabel(), Qt::LeftButton);
    ASSERT_EQ(bus.requests.size(), 1);
    EXPECT_EQ(bus.requests.first().type, 4);
    EXPECT_EQ(bus.requests.first().params.value(QStringLiteral("wr_error_code")), QVariant(1));
    EXPECT_TRUE(strip->IsCanceled());
    EXPECT_TRUE(strip->isHidden());

    // Late reports from the cancelled export must not bring the strip back, be it a failure state
    // or a percentage.
    strip->SetState(2);
    strip->SetProgress(80);
    EXPECT_TRUE(strip->isHidden());
    strip->SetState(0);
    EXPECT_FALSE(strip->IsCanceled());
    EXPECT_TRUE(strip->isVisible());

    // Writing the files offers no 取消: Escape leaves the strip as it is.
    strip->SetState(3);
    QTest::keyClick(strip, Qt::Key_Escape);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(strip->IsCanceled());
    // Nor does closing it as a window: the files are being finished.
    strip->close();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(strip->IsCanceled());
    // The owner still closes it for good.
    const QPointer<ExportAudioProgressDialog> closed(strip);
    // Unlike close(), accept() works even in state 3. The deletion it leads to is deferred, so the
    // posted delete event has to be sent before the QPointer can turn null.
    strip->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

}  // namespace
}  // namespace quorvel
