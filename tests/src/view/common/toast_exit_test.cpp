#include <gtest/gtest.h>

#include <memory>

#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {
namespace {

// The shared toast outlives the application object. This program ends with it
// on screen in the middle of its fade-in, as a program that never released it
// does: the check is that the program exits cleanly after its tests.
TEST(SharedToastExitTest, LeftShowingAndFadingWhenTheProgramEnds) {
    QvToast* toast = Singleton<QvToast>::Instance();
    toast->Show(kToastInfo, QStringLiteral("粘贴失败，不能在此处进行操作"));
    toast->Show(kToastError, QStringLiteral("输入为空"));
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->QueuedCount(), 1);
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
