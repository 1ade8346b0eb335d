#include <gtest/gtest.h>

#include <memory>

#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"

namespace quorvel {
namespace {

// The shared widgets outlive the application object. This program ends with
// them on screen, the toast in the middle of its fade-in and the busy ring
// turning, as a program that never released them does: the check is that the
// program exits cleanly after its tests.
TEST(SharedToastExitTest, LeftShowingAndFadingWhenTheProgramEnds) {
    QvToast* toast = Singleton<QvToast>::Instance();
    toast->Show(kToastInfo, QStringLiteral("粘贴失败，不能在此处进行操作"));
    toast->Show(kToastError, QStringLiteral("输入为空"));
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->QueuedCount(), 1);
}

TEST(SharedToastExitTest, BusyRingAndToolStripLeftShowingWhenTheProgramEnds) {
    QvLoading* loading = Singleton<QvLoading>::Instance();
    loading->Start();
    EXPECT_TRUE(loading->isVisible());
    MenuEditObj* strip = Singleton<MenuEditObj>::Instance();
    strip->ShowAt(kNoteObject, QPointF(200, 200));
    EXPECT_TRUE(strip->isVisible());
}

// A toast gone before the program ends is not touched at its end.
TEST(SharedToastExitTest, OneDestroyedWhileShowingIsForgotten) {
    auto toast = std::make_unique<QvToast>();
    toast->Show(kToastSuccess, QStringLiteral("已对齐选中音符到节拍线"));
    EXPECT_TRUE(toast->isVisible());
    toast.reset();
}

}  // namespace
}  // namespace quorvel
