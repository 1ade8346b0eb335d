/*
 * Feeds failures to the shutdown handler and checks the responses, log lines and signals that come
 * out. A failure travels as a parameter map with a pipeline error code and, for gRPC failures, a
 * status. The shutdown flag in the shared state works as a latch: the first failure sets it and
 * sends the closing response, and later failures send no further one until the flag is cleared.
 * Tests about separate requests therefore go through Handle, while tests about repeated failures
 * call the handler directly.
 */
#include <gtest/gtest.h>

#include "handler_fixture.h"
#include "log_capture.h"
#include "models/monitor/diagnosis_center.h"
#include "models/rendering/handlers/wr_shutdown_handler.h"
#include "models/rendering/handlers/wr_singing_handler.h"

namespace quorvel {
namespace {

using testing::HandlerFixture;
using testing::LogCapture;

// A status of 0 leaves the gRPC key out of the map altogether, which makes the handler treat the
// failure as a non-gRPC one.
QVariantMap Failure(int error_code, int grpc_code = 0, const FragmentFeature& fragment = FragmentFeature()) {
    QVariantMap params{{"wr_error_code", error_code},
                       {"target_fragment", QVariant::fromValue(fragment)},
                       {"sys_error_info", "failed"}};
    if (grpc_code != 0) {
        params.insert("wr_grpc_code", grpc_code);
    }
    return params;
}

class ShutdownHandlerTest : public ::testing::Test, public HandlerFixture {
protected:
    void SetUp() override { RegisterFragmentFeatureMetaTypes(); }

    // The next request may be answered again, as after a singing request.
    void Handle(const QVariantMap& params) {
        // Without clearing the latch, a second failure in the same test would get no closing
        // response.
        state.shutdown.store(false);
        handler.handle(params, state);
    }

    WRShutdownHandler handler;
};

TEST_F(ShutdownHandlerTest, MapsGrpcStatusesToPipelineCodes) {
    // Pairs of gRPC status and pipeline code. Status 2 shares 109 with status 14 from the message
    // table below, so a pipeline code can't always be traced back to one status.
    const std::pair<int, int> table[] = {{3, 102}, {5, 104}, {7, 105}, {9, 106}, {11, 103}, {16, 101}, {2, 109}};
    for (const auto& [status, code] : table) {
        EXPECT_EQ(WRShutdownHandler::MapGrpcCode(status), code) << status;
    }
}

TEST_F(ShutdownHandlerTest, UserInterruptStopsEverythingOnceUntilTheNextRequest) {
    // The waiting fragment and the running statistics give the interrupt something to stop;
    // without them the checks for an empty queue and stopped statistics would prove nothing.
    Waiting(0) = {testing::MakeQueuedFragment(1, 10, 1)};
    auto* statistics = FindPlugin<WRStatisticsPlugin>(state.plugins, WRStatisticsPlugin::kName);
    statistics->Start();
    LogCapture log;
    handler.handle({{"wr_error_code", 1}}, state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{2}));
    EXPECT_TRUE(responses.back().message.isEmpty());
    EXPECT_TRUE(state.shutdown.load());
    EXPECT_TRUE(Waiting(0).isEmpty());
    EXPECT_FALSE(statistics->IsRunning());
    EXPECT_EQ(log.Count("9.1 任务失败：用户主动打断任务"), 1);

    // The latch is still set, so no second response of type 2 appears. The 9.0 line is logged
    // regardless of the latch, hence the count of two.
    handler.handle({{"wr_error_code", 1}}, state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{2}));
    EXPECT_EQ(log.Count("9.0 失败打印 RequestId："), 2);
}

// One row of the failure table: the codes that go in, the response types in order, the text of the
// last response and a log fragment that must occur exactly once.
struct MessageCase {
    int error_code;
    int grpc_code;
    std::vector<int> responses;
    const char* message;
    const char* log_line;
};

TEST_F(ShutdownHandlerTest, FailuresBecomeTheUserMessage) {
    const MessageCase cases[] = {
        {22, 0, {8}, "", "9.3 任务失败：非Grpc错误 "},
        {11, 0, {8}, "设置Audio音频失败，请重试", "9.3 任务失败：非Grpc错误 \"设置Audio音频失败，请重试；Fragment Id：0"},
        {22, 3, {8}, "请求参数错误，请稍后重试~", "合成错误码：102"},
        {22, 7, {9, 8}, "很抱歉，您的账户已被限制", "9.2 任务失败：Grpc Code： \"7，合成错误码：105"},
        {26, 14, {8}, "合成失败~请检查网络问题，如仍然无法合成，可点击软件左上角「帮助」-「用户反馈」与我们联系~",
         "合成错误码：109"},
    };
    for (const MessageCase& c : cases) {
        // Names the failing row in the test output: error code 22 with status 7 shows as 2207.
        SCOPED_TRACE(c.error_code * 100 + c.grpc_code);
        responses.clear();
        LogCapture log;
        Handle(Failure(c.error_code, c.grpc_code));
        EXPECT_EQ(ResponseTypes(), c.responses);
        // The user message is read from the last response, because status 7 sends type 9 first and
        // the closing type 8 after it.
        EXPECT_EQ(responses.back().message, QString::fromUtf8(c.message));
        EXPECT_EQ(log.Count(QString::fromUtf8(c.log_line)), 1) << log.lines().join('\n').toStdString();
    }
}

TEST_F(ShutdownHandlerTest, UnavailableServiceEntersTheDiagnosisReportOnce) {
    // Handle clears the latch each round, so something other than the latch must keep the report
    // to a single entry. The diagnosis center is process-wide, and the message table above also
    // sends status 14.
    for (int i = 0; i < 3; ++i) {
        Handle(Failure(22, 14));
    }
    EXPECT_EQ(Singleton<DiagnosisCenter>::Instance()->Report().count("grpc error code: 14;"), 1);
}

TEST_F(ShutdownHandlerTest, UnauthenticatedRefreshesTheTokenQuietly) {
    std::vector<std::pair<bool, bool>> refreshes;
    // Records the two flags of the refresh signal; exactly one refresh with force set and user
    // unset is expected. The request still gets its closing response, but with an empty message
    // and no 9.2 line.
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRefreshUserInfoWithCorvaneTokenByNet,
                     &receiver, [&](bool force, bool user) { refreshes.emplace_back(force, user); });
    LogCapture log;
    Handle(Failure(22, 16));
    EXPECT_EQ(refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{8}));
    EXPECT_TRUE(responses.back().message.isEmpty());
    EXPECT_EQ(log.Count("9.2"), 0);
}

TEST_F(ShutdownHandlerTest, RepeatedSensitiveTextEscalatesEveryThirdTimeAndAnswersOnce) {
    // Calls the handler directly so that the latch stays set: type 9 comes six times, the closing
    // type 8 once.
    for (int i = 0; i < 6; ++i) {
        handler.handle(Failure(22, 9), state);
    }
    std::vector<int> types = ResponseTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 8), 1);
    std::vector<int> escalations;
    for (const auto& response : responses) {
        if (response.type == 9) {
            escalations.push_back(response.escalated);
        }
    }
    EXPECT_EQ(escalations, (std::vector<int>{0, 0, 1, 0, 0, 1}));
    // The first failure sends 9 and then 8, the second sends 9 at index 2, so the third, escalated
    // one sits at index 3.
    EXPECT_EQ(responses[3].type, 9);
    EXPECT_EQ(responses[3].message, QStringLiteral("注意：\n检测到您多次输入敏感词汇，请重新检查您的歌词输入"));

    // Other statuses keep counts of their own.
    responses.clear();
    Handle(Failure(22, 5));
    Handle(Failure(22, 7));
    for (const auto& response : responses) {
        EXPECT_EQ(response.escalated, 0);
    }
}

TEST_F(ShutdownHandlerTest, PausedSingerIsNamedFromTheRenderedWork) {
    auto pattern = AddPattern(3);
    WRSingingHandler singing;
    // A singing request first fills the state with fragments from the rendered work, which the
    // handler needs to find the singer's name.
    singing.handle(Request(0), state);
    // Must stop the test here if nothing was split, as front() on an empty list is undefined.
    ASSERT_FALSE(state.fragments[pattern->id].isEmpty());
    const FragmentFeature fragment = *state.fragments[pattern->id].front();
    responses.clear();
    Handle(Failure(22, 5, fragment));
    ASSERT_EQ(ResponseTypes(), (std::vector<int>{9, 8}));
    EXPECT_EQ(responses.back().message, QStringLiteral("您如下歌手已暂停使用，请更换歌手后重试：Known Singer"));
}

}  // namespace
}  // namespace quorvel
