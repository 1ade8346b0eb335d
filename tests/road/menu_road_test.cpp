// A sub-menu filled after it was first opened empty (the recent works, the
// samples) shows its entries on a real X display, as the person sees them.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "road_display.h"
#include "road_process.h"

namespace quorvel::road {
namespace {

constexpr int kDisplayMs = 30000;
constexpr int kProbeMs = 60000;

TEST(MenuRoad, ASubMenuOpenedEmptyShowsItsEntriesOnceFilled) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    RoadDisplay display;
    display.Start(environment, kDisplayMs);
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const ToolResult probe = RunTool(QStringLiteral(LATE_MENU_PROBE), {}, kProbeMs, environment);
    EXPECT_EQ(probe.exit_code, 0) << probe.out.constData() << probe.err.constData();
    EXPECT_TRUE(probe.out.contains("viewable")) << probe.out.constData();
}

}  // namespace
}  // namespace quorvel::road
