#include <gtest/gtest.h>

#include <QLabel>

#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {
namespace {

// The shared toast outlives the application object. This program ends with it
// on screen in the middle of its fade-in, as a program that never released it
// does: the check is that the program exits cleanly after its test.
TEST(SharedToastExitTest, LeftShowingAndFadingWhenTheProgramEnds) {
    QvToast* toast = Singleton<QvToast>::Instance();
    toast->Show(kToastInfo, QStringLiteral("粘贴失败，不能在此处进行操作"));
    toast->Show(kToastError, QStringLiteral("输入为空"));
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->QueuedCount(), 1);
}

}  // namespace
}  // namespace quorvel
