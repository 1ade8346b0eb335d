#include <gtest/gtest.h>

#include <QJsonArray>

#include "handler_fixture.h"
#include "models/monitor/diagnosis_center.h"
#include "models/singer/singer_handle.h"
#include "pipeline_fixture.h"

namespace quorvel {
namespace {

using testing::HandlerFixture;
using testing::kTicksPerSecond;
using testing::RunningPipeline;

class PipelineEndToEndTest : public ::testing::Test, public HandlerFixture {
protected:
    void SetUp() override { RegisterFragmentFeatureMetaTypes(); }

    // Starts the stand-in with these faults and the pipeline against it.
    void Start(const QStringList& faults = {}) {
        ASSERT_TRUE(standin.Start(faults));
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(41, work);
        pipeline = std::make_unique<RunningPipeline>(standin);
    }
    int Calls(const char* method) const { return standin.CallsTo(method).size(); }
    // An edit that only the wave call has to redo.
    static void RaiseStrength(SingPattern& pattern, int from_second, int to_second) {
        QList<float>* energy = pattern.GetCurve(1);
        for (int tick = from_second * kTicksPerSecond; tick < to_second * kTicksPerSecond; ++tick) {
            (*energy)[tick] = 0.8f;
        }
        pattern.is_dirty = true;
    }

    // The stand-in back on its address, a play renders whole at once.
    void RenderOnceTheServiceIsBackOn(int port) {
        ASSERT_TRUE(standin.StartOnPort(port));
        pipeline->responses.clear();
        SendRenderingRequest(0);
        ASSERT_TRUE(pipeline->WaitUntil([&] { return pipeline->Count(6) + pipeline->Count(8) > 0; }));
        EXPECT_EQ(pipeline->Count(8), 0);
        EXPECT_EQ(pipeline->Count(6), 1);
    }

    standin::SynthesisStandin standin;
    std::unique_ptr<RunningPipeline> pipeline;
};

TEST_F(PipelineEndToEndTest, WorkWithoutSingPatterns) {
    Start();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(6));
    EXPECT_EQ(pipeline->Types(), (std::vector<int>{0, 1, 6}));
    pipeline->responses.clear();
    SendRenderingRequest(1);
    ASSERT_TRUE(pipeline->WaitForResponse(7));
    EXPECT_EQ(pipeline->Types(), (std::vector<int>{0, 1, 7}));
}

TEST_F(PipelineEndToEndTest, UnregisteredSingerOfASecondPattern) {
    AddPattern(2);
    AddPattern(2, AddTrack("singer-unregistered"));
    // The account's singer list has come, without that singer.
    Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
    Start();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(8));
    EXPECT_EQ(pipeline->Types(), (std::vector<int>{0, 8}));
    EXPECT_EQ(pipeline->responses.back().message, QStringLiteral("歌手不存在，请尝试更换歌手后再进行创作"));
    EXPECT_EQ(Calls("FetchBaseMetadataInput"), 0);
}

TEST_F(PipelineEndToEndTest, OnePatternRendersInTwoFragmentsAndAnEnergyEditRedoesOneWave) {
    auto pattern = AddPattern(10);
    Start();
    SendRenderingRequest(0, {{"play_pos", 0.0}});
    ASSERT_TRUE(pipeline->WaitForResponse(6));
    EXPECT_EQ(pipeline->Count(4), 2);
    EXPECT_EQ(Calls("FetchBaseMetadataInput"), 2);
    EXPECT_EQ(Calls("FetchAdditionMetadata"), 2);
    EXPECT_EQ(Calls("FetchWave"), 2);
    EXPECT_EQ(pipeline->engine()->Added(), 2);

    // Inside the second fragment only.
    RaiseStrength(*pattern, 9, 10);
    pipeline->responses.clear();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(6));
    EXPECT_EQ(Calls("FetchBaseMetadataInput"), 2);
    EXPECT_EQ(Calls("FetchAdditionMetadata"), 2);
    EXPECT_EQ(Calls("FetchWave"), 3);
    EXPECT_EQ(pipeline->engine()->Added(), 3);
}

// The service drops and comes back on the same address. Until its reconnect
// backoff has passed, gRPC fails every call on the channel at once; the retry
// right after the return must render all the same.
TEST_F(PipelineEndToEndTest, RetryRightAfterTheServiceReturnsRenders) {
    auto pattern = AddPattern(2);
    Start();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(6));
    const int port = standin.Port();

    standin.Stop();
    RaiseStrength(*pattern, 0, 1);
    pipeline->responses.clear();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(8));

    RenderOnceTheServiceIsBackOn(port);
    EXPECT_EQ(Calls("FetchWave"), 1);

    // Connected again, the calls fail fast once more: a later drop is reported
    // at once, not at the end of a call's deadline.
    standin.Stop();
    RaiseStrength(*pattern, 1, 2);
    pipeline->responses.clear();
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(8));
}

// A base reply too short for its syllables fails the addition request's
// build. Kept, it would fail every later play the same way however well the
// service answers by then; dropped, the next play asks for it again.
TEST_F(PipelineEndToEndTest, AReplyThatCouldNotBeBuiltOnIsAskedForAgain) {
    AddPattern(2);
    Start({"--malformed", "phones"});
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(8));
    EXPECT_EQ(pipeline->responses.back().message, QStringLiteral("创建请求失败，请重试"));
    const int port = standin.Port();
    standin.Stop();

    RenderOnceTheServiceIsBackOn(port);
    EXPECT_EQ(Calls("FetchBaseMetadataInput"), 1);
    EXPECT_EQ(Calls("FetchWave"), 1);
}

struct StatusCase {
    int status;
    const char* message;
};

TEST_F(PipelineEndToEndTest, FailedCallsBecomeUserMessages) {
    const StatusCase cases[] = {
        {7, "很抱歉，您的账户已被限制"},
        {14, "合成失败~请检查网络问题，如仍然无法合成，可点击软件左上角「帮助」-「用户反馈」与我们联系~"},
    };
    AddPattern(2);
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        for (const auto& p : track->patterns()) {
            p->is_dirty = true;
        }
        Start({"--fail-status", QString::number(c.status), "--fail-count", "1"});
        SendRenderingRequest(0);
        ASSERT_TRUE(pipeline->WaitForResponse(8));
        EXPECT_EQ(pipeline->Count(8), 1);
        EXPECT_EQ(pipeline->responses.back().message, QString::fromUtf8(c.message));
        pipeline.reset();
        standin.Stop();
    }
    EXPECT_EQ(Singleton<DiagnosisCenter>::Instance()->Report().count("grpc error code: 14;"), 1);
}

TEST_F(PipelineEndToEndTest, UnauthenticatedAsksForAFreshToken) {
    AddPattern(2);
    Start({"--fail-status", "16", "--fail-count", "1"});
    std::vector<std::pair<bool, bool>> refreshes;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRefreshUserInfoWithCorvaneTokenByNet,
                     &receiver, [&](bool force, bool user) { refreshes.emplace_back(force, user); });
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitForResponse(8));
    EXPECT_EQ(refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(PipelineEndToEndTest, SixConcurrentSensitiveTextFailuresAnswerOnceAndEscalate) {
    for (int i = 0; i < 3; ++i) {
        AddPattern(10, i == 0 ? nullptr : AddTrack(testing::kKnownSinger));
    }
    Start({"--fail-status", "9", "--fault-method", "FetchBaseMetadataInput", "--delay-ms", "300"});
    SendRenderingRequest(0);
    ASSERT_TRUE(pipeline->WaitUntil([&] { return pipeline->Count(9) >= 6; }));
    EXPECT_EQ(pipeline->Count(8), 1);
    int nines = 0;
    for (const auto& response : pipeline->responses) {
        if (response.type == 9 && ++nines == 3) {
            EXPECT_EQ(response.escalated, 1);
            EXPECT_EQ(response.message, QStringLiteral("注意：\n检测到您多次输入敏感词汇，请重新检查您的歌词输入"));
        }
    }
}

}  // namespace
}  // namespace quorvel
