#include <gtest/gtest.h>

#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace {

// The shared toast outlives the application object; a toast window still open
// then would crash its end at exit, so it is closed once every test has run.
class ToastReleaseEnvironment : public ::testing::Environment {
public:
    void TearDown() override { quorvel::Singleton<quorvel::QvToast>::Instance()->Release(); }
};

const ::testing::Environment* const kToastRelease =
    ::testing::AddGlobalTestEnvironment(new ToastReleaseEnvironment());

}  // namespace
