/*
 * Exercises the singing and parameter handlers, and the sender that builds their requests, through
 * the answers, queues and dirty marks they leave behind. Type 0 opens a request and 1 closes it, 6
 * for singing or 7 for parameters follows when nothing is left to render, and 8 carries a refusal.
 * Most tests use a pattern of ten notes because it splits into two fragments. Called directly, a
 * handler only queues fragments, so CompleteAll plays the part of the finished tasks. Account,
 * current work and singer list are singletons shared between tests.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QThread>
#include <thread>

#include "../core/support/core_test_support.h"
#include "handler_fixture.h"
#include "log_capture.h"
#include "models/account/user_account.h"
#include "models/singer/singer_handle.h"
#include "models/export/app_config_center.h"
#include "models/rendering/handlers/wr_parameter_handler.h"
#include "models/rendering/handlers/wr_release_handler.h"
#include "models/rendering/handlers/wr_singing_handler.h"
#include "models/rendering/rendering_request_sender.h"
#include "models/works/user_work_center.h"

namespace quorvel {
namespace {

using testing::HandlerFixture;
using testing::LogCapture;

// Counts either the fragments or the gaps among a pattern's spans, told apart by their key. With
// keys 1, 2 and 5000 it returns 1 for `gaps` false and 2 for `gaps` true.
int SpanCount(const SingPattern& pattern, bool gaps) {
    int count = 0;
    for (auto it = pattern.fragment_states().begin(); it != pattern.fragment_states().end(); ++it) {
        count += it.key() > 1000 ? !gaps : gaps;  // gap keys are running numbers
    }
    return count;
}

class PatternRequestHandlerTest : public ::testing::Test, public HandlerFixture {
protected:
    // The account outlives the test, and a refresh flag left up would get the requests of later
    // tests refused.
    void TearDown() override { Singleton<UserAccount>::Instance()->set_is_refreshing(false); }

    // Must stay well above the 50 ms after which one of the token cases ends its refresh.
    WRSingingHandler singing{std::chrono::milliseconds(300)};
    WRParameterHandler parameters;
};

TEST_F(PatternRequestHandlerTest, WorkWithoutSingPatternsAnswersBeginEndAndNothingLeft) {
    singing.handle(Request(0), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1, 6}));
    responses.clear();
    parameters.handle(Request(1), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1, 7}));
    EXPECT_TRUE(responses.back().message.isEmpty());
    // The answer concerns the work as a whole, so it names no pattern.
    EXPECT_EQ(responses.back().pattern, PatternID());
}

TEST_F(PatternRequestHandlerTest, SingingSplitsDirtyPatternsOnceAndShowsTheirSpans) {
    auto pattern = AddPattern(10);
    LogCapture log;
    singing.handle(Request(0, {{"play_pos", 0.0}}), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(pattern->is_dirty);
    ASSERT_EQ(state.fragments.count(pattern->id), 1u);
    EXPECT_EQ(state.fragments[pattern->id].size(), 2);
    EXPECT_EQ(Waiting(0).size(), 2);
    // The length of a UUID in text without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(state.request_id.size(), 36);
    EXPECT_FALSE(state.shutdown.load());
    EXPECT_EQ(log.Count("5.2 Pattern " + QString::number(pattern->id.pattern_id) + " 被标脏"), 1);
    EXPECT_EQ(log.Count("分片完成，数量：2"), 1);
    // The spans reach the editor's pattern on its own thread.
    ASSERT_TRUE(test::WaitUntil([&] { return SpanCount(*pattern, false) == 2; }));

    // The second request finds the pattern clean and already split, so the request id is kept. No
    // 6 follows, as both fragments still wait to be rendered.
    const QString first_request = state.request_id;
    responses.clear();
    singing.handle(Request(0), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Waiting(0).size(), 2);  // nothing queued twice
    EXPECT_EQ(state.request_id, first_request);
    EXPECT_EQ(log.Count("5.3 Pattern " + QString::number(pattern->id.pattern_id) + " 分片完整"), 1);
}

TEST_F(PatternRequestHandlerTest, CompleteFragmentsAreFlaggedAndNothingIsQueued) {
    auto pattern = AddPattern(10);
    singing.handle(Request(0), state);
    CompleteAll();
    pattern->is_dirty = true;  // an edit that changes nothing the service sees
    responses.clear();
    singing.handle(Request(0), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1, 6}));
    EXPECT_TRUE(Waiting(0).isEmpty());
    // The new split matches the finished fragments, so their audio stays in the engine.
    EXPECT_TRUE(engine.removed.empty());
    ASSERT_TRUE(test::WaitUntil([&] {
        int done = 0;
        for (const FragmentSpan& span : pattern->fragment_states()) {
            done += span.done ? 1 : 0;
        }
        // All spans must be done, gaps included. Asking for two fragments as well keeps an empty
        // table, where 0 equals 0, from passing.
        return done == SpanCount(*pattern, false) + SpanCount(*pattern, true) && SpanCount(*pattern, false) == 2;
    }));
}

TEST_F(PatternRequestHandlerTest, ParametersLeaveTheDirtyMarkSoEachRequestSplitsAgain) {
    auto pattern = AddPattern(10);
    LogCapture log;
    parameters.handle(Request(1), state);
    parameters.handle(Request(1), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(pattern->is_dirty);
    EXPECT_EQ(log.Count("4.2 Pattern"), 2);
    // The second split takes the place of the first: two fragments wait, not four. Parameters have
    // queue 1 to themselves, apart from singing in queue 0.
    EXPECT_EQ(Waiting(1).size(), 2);
    EXPECT_TRUE(Waiting(0).isEmpty());
}

// The first pattern has a known singer, yet it is not queued either: one missing singer refuses
// the whole request.
TEST_F(PatternRequestHandlerTest, MissingSingerStopsBeforeAnythingChanges) {
    auto first = AddPattern(3);
    auto second = AddPattern(3, AddTrack("singer-nobody"));
    singing.handle(Request(0), state);
    ASSERT_EQ(ResponseTypes(), (std::vector<int>{0, 8}));
    EXPECT_EQ(responses.back().message, QStringLiteral("歌手不存在，请尝试更换歌手后再进行创作"));
    EXPECT_TRUE(state.fragments.empty());
    EXPECT_TRUE(state.waiting.empty());
    EXPECT_EQ(state.request_id.size(), 36);  // renewed by the first pattern
    // Nothing was rendered, so both patterns stay marked for the next request.
    EXPECT_TRUE(first->is_dirty);
    // Building the request had already taken both marks, so the refusal has to put them back.
    EXPECT_TRUE(second->is_dirty);
}

TEST_F(PatternRequestHandlerTest, AfterAReleasePatternsRenderAgainWithoutTheirOldAudio) {
    auto pattern = AddPattern(10);
    singing.handle(Request(0), state);
    CompleteAll();
    responses.clear();
    WRReleaseHandler release;
    release.handle({}, state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{3}));
    EXPECT_TRUE(state.fragments.empty());
    EXPECT_TRUE(state.shutdown.load());
    EXPECT_EQ(engine.removed.size(), 2u);

    responses.clear();
    // The pattern is clean, so it is the lack of fragments and not a dirty mark that makes the
    // next request split it again.
    ASSERT_FALSE(pattern->is_dirty);
    singing.handle(Request(0), state);
    EXPECT_EQ(ResponseTypes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Waiting(0).size(), 2);
    // The release raised this flag; a singing request lowers it again.
    EXPECT_FALSE(state.shutdown.load());
}

TEST_F(PatternRequestHandlerTest, SenderAttachesASnapshotAndOnlySingingTakesTheDirtyMarks) {
    auto pattern = AddPattern(2);
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(43, work);
    std::vector<WorkRenderingRequestEvent> sent;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering, &receiver,
                     [&](const WorkRenderingRequestEvent& event) { sent.push_back(event); });
    // Parameters go first because the singing request after it clears the mark.
    SendRenderingRequest(1, {{"play_pos", 1.5}});
    EXPECT_TRUE(pattern->is_dirty);
    SendRenderingRequest(0);
    EXPECT_FALSE(pattern->is_dirty);
    SendRenderingRequest(2, {{"play_pos", 1.5}});
    ASSERT_EQ(sent.size(), 3u);
    for (int i : {0, 1}) {
        const WorkSnapshotPtr snapshot = WorkSnapshotFromParams(sent[i].params);
        ASSERT_NE(snapshot, nullptr);
        ASSERT_NE(snapshot->Find(pattern->id), nullptr);
        // The copy in the snapshot keeps the mark even for singing, where the work's own pattern
        // has just lost it; the handler can still see what to split.
        EXPECT_TRUE(snapshot->Find(pattern->id)->copy->is_dirty);
    }
    EXPECT_EQ(sent[0].params.value("play_pos").toDouble(), 1.5);
    // Type 2 passes its parameters on without a copy of the work.
    EXPECT_FALSE(sent[2].params.contains(kWorkSnapshotKey));
    // The display caches were fitted to the pattern as it was sent.
    EXPECT_EQ(work->CachedCurveLength(pattern->id, 0), pattern->real_dur() + 1);
    // Puts an empty work in place, so that the singleton does not hand this one to later tests.
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(44, std::make_shared<Work>());
}

// Before the account's singer list has come, a work whose singer is not known
// yet sends nothing (the service could only answer that the singer does not
// exist); the latest request of each kind goes out once the list arrives.
TEST_F(PatternRequestHandlerTest, RequestsForAnUnknownSingerWaitForTheSingerList) {
    // Loading the list sets this for the whole process, so no earlier test in the same run may
    // have done it.
    ASSERT_FALSE(Singleton<SingerHandle>::Instance()->singers_loaded());
    AddPattern(2, AddTrack(QStringLiteral("singer-not-yet-known")));
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(45, work);
    std::vector<int> sent;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqRenderingByWorkRendering, &receiver,
                     [&](const WorkRenderingRequestEvent& event) { sent.push_back(event.type); });
    SendRenderingRequest(1);
    SendRenderingRequest(0);
    SendRenderingRequest(1);
    SendRenderingRequest(3);  // an interrupt never waits
    EXPECT_EQ(sent, (std::vector<int>{3}));

    // Even an empty list counts as arrived; the singer stays unknown, but requests are no longer
    // held back.
    Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
    QCoreApplication::processEvents();
    // Three requests were held and two go out: the repeated type 1 is sent once, ahead of type 0.
    EXPECT_EQ(sent, (std::vector<int>{3, 1, 0}));
    SendRenderingRequest(1);
    EXPECT_EQ(sent, (std::vector<int>{3, 1, 0, 1}));
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(46, std::make_shared<Work>());
}

// One request made while the token refresh is running. With `refresh_ends` the flag falls 50 ms
// later; `message` is compared only if an answer came at all.
struct TokenCase {
    const char* name;
    int type;
    bool is_export;
    bool refresh_ends;
    std::vector<int> responses;
    const char* message;
};

// Plain requests do not wait and are closed with a lone 1. An export waits for the refresh, then
// either goes ahead or gives up with an 8 and a message.
TEST_F(PatternRequestHandlerTest, RequestsWhileTheTokenIsRefreshed) {
    const TokenCase cases[] = {
        {"singing", 0, false, false, {1}, ""},
        {"parameters", 1, false, false, {1}, ""},
        {"export, refresh never ends", 0, true, false, {8}, "账户信息刷新中，请稍后重试"},
        {"export, refresh ends while waiting", 0, true, true, {}, ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        state.waiting.clear();
        state.fragments.clear();
        responses.clear();
        // Leaves each case with one fresh pattern at tick 0; in the first case there is none to
        // remove yet.
        track->RemovePattern(track->patterns().isEmpty() ? nullptr : track->patterns().front());
        auto pattern = AddPattern(10);
        UserAccount* account = Singleton<UserAccount>::Instance();
        account->set_is_refreshing(true);
        std::thread refresher;
        if (c.refresh_ends) {
            // The handler blocks the test's thread while it waits, so the flag has to be lowered
            // from another one.
            refresher = std::thread([account] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                account->set_is_refreshing(false);
            });
        }
        // The count is kept in a singleton, so only its increase can be checked, not a fixed
        // number.
        const int exports_before = Singleton<AppConfigCenter>::Instance()->export_settings().exportCount;
        QVariantMap params;
        if (c.is_export) {
            params.insert("export_audio", true);
        }
        (c.type == 0 ? static_cast<RenderingHandlerInterface&>(singing) : parameters).handle(Request(c.type, params), state);
        // Destroying a thread that was not joined would end the program.
        if (refresher.joinable()) {
            refresher.join();
        }
        account->set_is_refreshing(false);
        EXPECT_EQ(ResponseTypes(), c.responses);
        if (!responses.empty()) {
            EXPECT_EQ(responses.back().message, QString::fromUtf8(c.message));
        }
        if (c.refresh_ends) {
            // The export sends neither 0 nor 1, so the queued fragments and the raised count are
            // what show that it went ahead.
            EXPECT_EQ(Waiting(0).size(), 2);
            EXPECT_EQ(Singleton<AppConfigCenter>::Instance()->export_settings().exportCount, exports_before + 1);
        } else {
            EXPECT_TRUE(state.waiting.empty());
            EXPECT_TRUE(pattern->is_dirty);  // the refused request rendered nothing
        }
    }
}

}  // namespace
}  // namespace quorvel
