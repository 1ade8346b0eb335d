/*
 * Checks the throttling and report of the diagnosis centre, the placing of pop-ups and the
 * clearing of the log monitor. The diagnosis tests hand the centre a clock that reads a local
 * variable, so half an hour passes by changing that variable and nothing waits. Resets are
 * observed as rendering requests on the shared ModelProvider bus.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "models/monitor/diagnosis_center.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/monitor/app_log_monitor_widget.h"
#include "view/monitor/app_monitor_control.h"
#include "view/util/screen_util.h"

namespace quorvel {
namespace {

TEST(DiagnosisCenterTest, AutomaticResetsAreThrottled) {
    QDateTime now(QDate(2024, 3, 1), QTime(9, 0, 0));
    DiagnosisCenter center([&] { return now; });
    QSignalSpy requests(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering);

    // 25 errors over 30 minutes, one every 72 s: at most one reset per minute.
    QList<QDateTime> reset_times;
    for (int i = 0; i < 25; ++i) {
        now = now.addSecs(72);
        // Comparing the count before and after each error ties a reset to the clock time of the
        // error that caused it.
        const int before = requests.count();
        center.RecordGrpcError(14);
        if (requests.count() > before) {
            reset_times.append(now);
        }
    }
    ASSERT_FALSE(reset_times.isEmpty());
    for (qsizetype i = 1; i < reset_times.size(); ++i) {
        EXPECT_GT(reset_times[i - 1].secsTo(reset_times[i]), 60);
    }
    const auto event = requests.first().first().value<WorkRenderingRequestEvent>();
    EXPECT_EQ(event.type, 3);
    EXPECT_FALSE(event.params.value(QStringLiteral("clear_cache")).toBool());
    EXPECT_EQ(event.params.value(QStringLiteral("wave_url")).toString(), QStringLiteral("synthesis.invalid:443"));

    // Errors within a minute of the last reset do nothing; never more than 21 in all.
    const int total_before = requests.count();
    center.RecordGrpcError(14);
    EXPECT_EQ(requests.count(), total_before);
    // Steps of 61 s clear the one-minute gap each time, so only the total of 21 can hold back
    // further resets.
    for (int i = 0; i < 100; ++i) {
        now = now.addSecs(61);
        center.RecordGrpcError(14);
    }
    EXPECT_EQ(center.ResetCount(), 21);
    EXPECT_TRUE(center.Report().contains(QStringLiteral("grpc error code: 14;")));
}

TEST(DiagnosisCenterTest, ReportHoldsOneEntryPerCode) {
    // The report's own header holds digits ("2024", "9:00"), and 1 is part of 14:
    // neither may pass for an entry already written.
    QDateTime now(QDate(2024, 3, 1), QTime(9, 0, 0));
    DiagnosisCenter center([&] { return now; });
    // Seven errors with five different codes; 14 and 1 come twice. 14 is written before 1, so a
    // search for the bare digit 1 would already find it there.
    for (const int code : {14, 1, 2, 4, 9, 14, 1}) {
        center.RecordGrpcError(code);
    }
    const QString report = center.Report();
    for (const int code : {14, 1, 2, 4, 9}) {
        // The closing semicolon keeps the search for code 1 from matching the entry of code 14.
        EXPECT_EQ(report.count(QStringLiteral("grpc error code: %1;").arg(code)), 1) << code;
    }
}

TEST(ScreenUtilTest, PlacesPopUpsOverTheReferenceWindow) {
    ScreenUtil util;
    EXPECT_EQ(util.LowerCenterPos(200, 40), QPoint(0, 0));
    QWidget window;
    window.setGeometry(100, 100, 1000, 800);
    util.SetReferenceWindow(&window);
    // Centred across: 100 + (1000 - 200) / 2 = 500. The pop-up ends at 680 + 40 = 720, 180 pixels
    // above the window's lower edge at 900.
    EXPECT_EQ(util.LowerCenterPos(200, 40), QPoint(500, 680));
    EXPECT_EQ(util.CenterPos(200, 40), QPoint(500, 480));
}

// The size is checked before a line is added. At 4096 characters the window is not past the limit,
// so "b" is appended and gives 4098; the next line finds 4098, clears the text and stands alone.
TEST(MonitorTest, ClearsOnlyPastTheLimit) {
    AppMonitorControl control;
    AppLogMonitorWidget* window = control.Window(AppMonitorControl::kLogMonitor);
    ASSERT_NE(window, nullptr);
    emit control.notifyWidgetMsg(AppMonitorControl::kLogMonitor, QString(4095, QLatin1Char('a')));
    ASSERT_EQ(window->Text().size(), 4096);  // the line and its line feed
    emit control.notifyWidgetMsg(AppMonitorControl::kLogMonitor, QStringLiteral("b"));
    EXPECT_EQ(window->Text().size(), 4098);
    emit control.notifyWidgetMsg(AppMonitorControl::kLogMonitor, QStringLiteral("c"));
    EXPECT_EQ(window->Text(), QStringLiteral("c\n"));
}

}  // namespace
}  // namespace quorvel
