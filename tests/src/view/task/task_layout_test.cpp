/*
 * Plays the server's side of a job to check the task list and the button that opens it. A job is
 * added for a small temporary file, the helper waits until the list has finished adding, and the
 * test then emits a reply signal on the shared bus or uses the widgets directly. Replies find
 * their row by the file's MD5, so content rather than path identifies a job. Rows, toasts,
 * recorded requests and the button's state show the outcome.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "../common/window_transport_keys.h"
#include "task_test_support.h"
#include "util/file_util.h"
#include "view/common/qv_toast.h"
#include "view/task/task_item.h"
#include "view/task/task_layout.h"
#include "view/task/task_loading.h"

namespace quorvel {
namespace {

using test::WaitUntil;

// Only kind and path differ between the jobs here; the remaining arguments are the same for each.
std::shared_ptr<TaskModel> Job(const QString& kind, const QString& path) {
    return std::make_shared<TaskModel>(kind, path, QString(), QString(), QString(), true, 30.0F, nullptr);
}

class TaskLayoutTest : public ::testing::Test {
protected:
    TaskLayoutTest() : loading_(&window_) {
        window_.resize(1600, 900);
        window_.show();
    }
    TaskLayout* list() { return loading_.task_layout(); }
    // Adds the job and waits until its file was read and the job taken or refused.
    void Add(const std::shared_ptr<TaskModel>& job) {
        // Adding ends only after AddTask has returned, so a check made without the wait could
        // still see the old rows.
        list()->AddTask(job);
        EXPECT_TRUE(WaitUntil([this] { return !list()->adding(); }));
    }
    ModelProvider* Bus() { return Singleton<ModelProvider>::Instance(); }

    // Members are built in this order and destroyed in reverse: the toast recorder and data root
    // are in place before the widgets exist and go after them, and window_ outlives loading_,
    // which holds its address.
    test::TaskTestScope scope_;
    test::JobRequests requests_;
    QTemporaryDir dir_;
    QWidget window_;
    TaskLoading loading_;
};

TEST_F(TaskLayoutTest, ASecondJobForTheSameContentOrAMissingFileIsRefused) {
    const QString first = test::WriteFile(dir_, "a.wav", "song");
    // Same bytes under another name give the same MD5, so this counts as the first job again.
    const QString copy = test::WriteFile(dir_, "copy of a.wav", "song");
    const QString other = test::WriteFile(dir_, "b.wav", "another song");
    QSignalSpy changed(list(), &TaskLayout::TaskUiChanged);
    Add(Job("wav2midi", first));
    ASSERT_EQ(changed.count(), 1);
    // The first flag goes with the button being visible, the second with its spinning.
    EXPECT_EQ(changed[0], (QVariantList{true, true}));
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"添加任务成功：" + first});

    scope_.toasts.clear();
    for (const QString& refused : {first, copy, dir_.filePath("gone.wav")}) {
        Add(Job("wavsplit", refused));
    }
    // Three equal texts, one per refused path: the missing file is reported like a duplicate.
    EXPECT_EQ(scope_.ToastTexts(), QStringList(3, "添加失败：任务已存在"));
    for (const auto& toast : scope_.toasts) {
        EXPECT_EQ(toast.first, kToastError);
    }
    EXPECT_EQ(list()->rows().size(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The single query belongs to the first job; a refused one must not reach the bus.
    EXPECT_EQ(requests_.Count("check"), 1);

    Add(Job("wavsplit", other));
    ASSERT_EQ(list()->rows().size(), 2);
    EXPECT_EQ(list()->RowAt(0)->task()->source_path(), other);  // the new row on top
    EXPECT_EQ(list()->RowAt(1)->task()->source_path(), first);
}

TEST_F(TaskLayoutTest, TheButtonShowsSpinsStopsAndHidesWithTheRows) {
    const QString a = test::WriteFile(dir_, "a.wav", "one");
    const QString b = test::WriteFile(dir_, "b.wav", "two");
    EXPECT_TRUE(loading_.isHidden());
    QSignalSpy changed(list(), &TaskLayout::TaskUiChanged);
    Add(Job("wav2midi", a));
    EXPECT_TRUE(loading_.isVisible());
    EXPECT_TRUE(loading_.spinning());

    emit Bus()->SnRepUploadFileFailByNet("e", FileUtil::FileMd5(a));
    // A failed job keeps its row, so the button stays visible, but nothing is running any more.
    EXPECT_EQ(changed.last(), (QVariantList{true, false}));
    EXPECT_TRUE(loading_.isVisible());
    EXPECT_FALSE(loading_.spinning());

    Add(Job("wav2midi", b));
    EXPECT_TRUE(loading_.spinning());
    // This reply removes b's row altogether, which leaves the failed a: one row, not spinning.
    emit Bus()->SnRepTaskCountLimit(FileUtil::FileMd5(b));
    EXPECT_EQ(changed.last(), (QVariantList{true, false}));
    EXPECT_EQ(list()->rows().size(), 1);

    const QPoint click = loading_.rect().center();
    QTest::mouseClick(&loading_, Qt::LeftButton, Qt::NoModifier, click);
    ASSERT_TRUE(list()->isVisible());
    const QPoint pointer = loading_.mapToGlobal(click);
    // QRect's bottomRight lies one pixel inside the true corner, so (1, 1) is added to compare the
    // list's outer corner with the pointer.
    EXPECT_EQ(list()->geometry().bottomRight() + QPoint(1, 1), pointer);

    list()->RowAt(0)->findChild<QPushButton*>("close_btn_")->click();
    EXPECT_EQ(changed.last(), (QVariantList{false, false}));
    EXPECT_TRUE(loading_.isHidden());
    EXPECT_TRUE(list()->isHidden());
    EXPECT_TRUE(list()->rows().isEmpty());

    // Closing the row also frees its hash; otherwise this would be refused as a duplicate.
    Add(Job("wav2midi", a));  // the same file once its row is gone
    EXPECT_EQ(list()->rows().size(), 1);
}

// The window's transport keys are application-wide: while the list is open its
// rows have them, so Space presses the focused retry button and neither Space
// nor 0 starts playback or a recording behind the list.
TEST_F(TaskLayoutTest, TheOpenListHoldsTheKeysTheWindowWouldTake) {
    test::WindowTransportKeys keys(&window_);
    const QString path = test::WriteFile(dir_, "a.wav", "one");
    Add(Job("wav2midi", path));
    emit Bus()->SnRepUploadFileFailByNet("e", FileUtil::FileMd5(path));
    QTest::mouseClick(&loading_, Qt::LeftButton, Qt::NoModifier, loading_.rect().center());
    ASSERT_TRUE(list()->isVisible());

    auto* retry = list()->RowAt(0)->findChild<QCheckBox*>("retry_btn_");
    ASSERT_TRUE(retry->isVisible());
    retry->setFocus();
    QTest::keyClick(retry, Qt::Key_0);
    QTest::keyClick(retry, Qt::Key_Space);
    EXPECT_EQ(keys.played.count(), 0);
    EXPECT_EQ(keys.recorded.count(), 0);
    // One query came from adding the job and nobody answers it, so a count of two proves that
    // Space pressed the button.
    EXPECT_TRUE(WaitUntil([this] { return requests_.Count("check") == 2; }));  // the retry's first query

    QTest::keyClick(retry, Qt::Key_Escape);
    EXPECT_TRUE(list()->isHidden());
}

}  // namespace
}  // namespace quorvel
