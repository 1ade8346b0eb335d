#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>

#include "models/rendering/grpc_channel_credentials.h"
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "models/rendering/rendering_url_table.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/rendering/work_rendering_scheduler.h"
#include "provider_fixture.h"
#include "rendering_plugins/log_capture.h"

namespace quorvel::testing {
namespace {

TEST(WorkRenderingProviderTest, StartsOnItsThreadAnnouncesReadyOnceAndEndsOnRelease) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start());
    // Has to be set before the provider is created, because the addresses checked further down
    // come from this variable.
    qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(standin.Address()));
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    int ready = 0;
    // As the context object of the connection, receiver makes the lambda run in this thread, so
    // the plain int needs no lock. It is declared after ready and so is destroyed first, which
    // ends the connection while ready still exists.
    QObject receiver;
    QObject::connect(bus, &ModelProvider::SnGrpcInitSuccess, &receiver, [&ready] { ++ready; });

    bus->CreateProvider(kRenderingProvider, true);
    // QPointer turns null when the object is destroyed. That is how the wait after SlRelease sees
    // the provider go; the raw provider pointer must not be used after that point.
    QPointer<ModelProviderInterface> created = bus->Provider(kRenderingProvider);
    auto* provider = qobject_cast<WorkRenderingProvider*>(created.data());
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ready > 0; }));
    // Ready does not promise a running scheduler, so this is a separate wait. The null check comes
    // first because the scheduler may not have been built yet.
    ASSERT_TRUE(WaitFor([&] { return provider->Scheduler() != nullptr && provider->Scheduler()->isRunning(); }));

    {
        RenderingState& state = provider->State();
        // The block ends the lock before SlRelease, so the provider's threads are not held up by
        // this test while they wind down.
        std::lock_guard<std::mutex> guard(state.lock);
        const char* steps[] = {"wr_quantified_plugin", "wr_split_plugin", "wr_cleaning_pattern_group_plugin",
                               "wr_merge_fragment_plugin", "wr_pattern_info_plugin", "wr_cached_plugin",
                               "wr_enqueue_task_plugin", "wr_request_base_meta_data_plugin",
                               "wr_request_rap_meta_data_plugin", "wr_request_addition_meta_data_plugin",
                               "wr_request_wave_data_plugin", "wr_sort_fragment_plugin", "wr_delivery_task_plugin",
                               "wr_shutdown_plugin", "wr_statistics_plugin"};
        // The size together with one hit for each name pins the exact set: a step added to the
        // provider fails here until it is listed above.
        EXPECT_EQ(state.plugins.size(), std::size(steps));
        for (const char* step : steps) {
            EXPECT_EQ(state.plugins.count(QByteArray(step)), 1u) << step;
        }
        // Three stubs, each looked up by name below, leave no room for a fourth: the rap plugin
        // has none. The equal pointers show that the three share one endpoint instead of opening
        // one each.
        ASSERT_EQ(state.stubs.size(), 3u);
        const std::shared_ptr<SynthesisEndpoint> base = state.stubs.at(WRRequestBaseMetaDataPlugin::kName);
        EXPECT_EQ(state.stubs.at(WRRequestAdditionMetaDataPlugin::kName), base);
        EXPECT_EQ(state.stubs.at(WRRequestWaveDataPlugin::kName), base);
    }
    const QString address = QString::fromStdString(standin.Address());
    EXPECT_EQ(RenderingUrlTable::Instance().Address(WRRequestBaseMetaDataPlugin::kName), address);
    EXPECT_EQ(RenderingUrlTable::Instance().Address(WRRequestWaveDataPlugin::kName), address);
    EXPECT_FALSE(RenderingUrlTable::Instance().Contains(WRRequestRapMetaDataPlugin::kName));

    bus->SlRelease();
    ASSERT_TRUE(WaitFor([&] { return created.isNull(); }));
    // Compared only after the release, so that a second announcement delivered at any time during
    // the provider's life would be counted.
    EXPECT_EQ(ready, 1);
    qunsetenv("QUORVEL_SYNTHESIS_URL");
}

TEST(WorkRenderingProviderTest, UnreachableServiceStillStartsAndPointsGrpcAtNoRootsFile) {
    // Nothing is expected to listen on this port. Start-up must not depend on a connection being
    // made.
    qputenv("QUORVEL_SYNTHESIS_URL", "127.0.0.1:1");
    // A null array means the variable was not set at all, so the end of the test restores only a
    // value that was really there.
    const QByteArray roots_file = qgetenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH");
    // Cleared before start-up; otherwise a value from the surrounding environment would hide
    // whether the provider sets one itself.
    qunsetenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH");
    WorkRenderingProvider provider;
    int ready = 0;
    QObject receiver;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnGrpcInitSuccess, &receiver,
                     [&ready] { ++ready; });
    // Called directly instead of through a thread, so the signal is emitted and received in this
    // thread and ready can be compared at once, without WaitFor.
    provider.SlThreadInit();
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(qEnvironmentVariableIsSet("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH"));
    if (!roots_file.isNull()) {
        qputenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", roots_file);
    }
    qunsetenv("QUORVEL_SYNTHESIS_URL");
}

TEST(WorkRenderingProviderTest, UnknownRequestTypeIsLoggedAndServedByNoHandler) {
    qputenv("QUORVEL_SYNTHESIS_URL", "127.0.0.1:1");
    WorkRenderingProvider provider;
    provider.SlThreadInit();
    // Created after SlThreadInit, so the captured log starts with the request and holds none of
    // the start-up lines.
    LogCapture log;
    WorkRenderingRequestEvent event;
    event.type = 7;
    provider.SlReqRendering(event);
    // A type without a name is logged as 无 (none) rather than as its number.
    EXPECT_EQ(log.Count(QStringLiteral("Request Work Rendering，任务类型：\"无\"")), 1);
    EXPECT_EQ(provider.GetHandler(7), nullptr);
    // A negative type has to give null just as one that is too high does, so the lookup must not
    // use the type as an unchecked index.
    EXPECT_EQ(provider.GetHandler(-1), nullptr);
    qunsetenv("QUORVEL_SYNTHESIS_URL");
}

TEST(WorkRenderingProviderTest, SevenSingingFragmentsRunAtMostSixAtOnce) {
    standin::SynthesisStandin standin;
    // The delay keeps calls open long enough to overlap. Without it a call could end before the
    // next begins, and the peak would say nothing about the cap.
    ASSERT_TRUE(standin.Start({"--delay-ms", "300"}));
    BusRecorder recorder;
    ProviderHarness harness(standin);
    FragmentList fragments;
    for (int i = 0; i < 7; ++i) {
        // Hash ids 100 to 106, all in pattern 7, which is the pattern the done answer names at the
        // end. Seven is one more than may run at once, so one fragment has to wait for a free
        // place.
        fragments.append(MakeStandinFragment(100 + i, 7, 2.0));
    }
    harness.Seed(0, fragments);

    ASSERT_TRUE(WaitFor([&] { return recorder.CountResponses(kSingingDoneResponse) == 1; }));
    EXPECT_EQ(recorder.CountResponses(kFragmentSungResponse), 7);
    int peak = 0;
    for (const QJsonObject& call : standin.Calls()) {
        peak = std::max(peak, call.value(QStringLiteral("in_flight")).toInt());
    }
    // Equality checks both sides: a peak of 7 would mean the cap was broken, a peak below 6 that
    // places were left idle while fragments waited.
    EXPECT_EQ(peak, 6);
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchWave")).size(), 7);
    EXPECT_EQ(harness.engine_->added.size(), 7u);
    // The done answer comes last and names the pattern, not a fragment.
    EXPECT_EQ(recorder.responses.last().type, kSingingDoneResponse);
    EXPECT_EQ(recorder.responses.last().fragment_id, 0);
    EXPECT_EQ(recorder.responses.last().pattern.pattern_id, 7);
}

TEST(WorkRenderingProviderTest, LongerQueueIsServedFirstSingingWinsTies) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--delay-ms", "400", "--fault-method", "FetchBaseMetadataInput"}));
    BusRecorder recorder;
    LogCapture log;
    ProviderHarness harness(standin);
    FragmentList singing;
    FragmentList parameters;
    for (int i = 0; i < 3; ++i) {
        singing.append(MakeStandinFragment(200 + i, 8, 2.0, QStringLiteral("S%1").arg(i)));
    }
    for (int i = 0; i < 5; ++i) {
        parameters.append(MakeStandinFragment(300 + i, 9, 2.0, QStringLiteral("P%1").arg(i)));
    }
    {
        RenderingState& state = harness.provider->State();
        // Both queues are filled under one hold of the lock, so the scheduler's first pick already
        // sees 3 singing and 5 parameter fragments. Filling them one after the other would let it
        // start on the first queue alone and change the order tested here.
        std::lock_guard<std::mutex> guard(state.lock);
        state.request_id = QStringLiteral("req-fair");
        for (const FragmentPtr& fragment : singing) {
            state.fragments[fragment->PatternId()].append(fragment);
            state.waiting[0].append(fragment);
        }
        for (const FragmentPtr& fragment : parameters) {
            state.fragments[fragment->PatternId()].append(fragment);
            state.waiting[1].append(fragment);
        }
    }
    // The scheduler may be asleep on this condition, and appending to the lists does not wake it.
    // The lock is already released, so a woken thread can take it straight away.
    harness.provider->State().wake.notify_all();

    ASSERT_TRUE(WaitFor([&] {
        return recorder.CountResponses(kSingingDoneResponse) == 1 && recorder.CountResponses(kParametersDoneResponse) == 1;
    }));
    // The first six base calls arrive together, before any of them is answered.
    const QList<QJsonObject> bases = standin.CallsTo(QStringLiteral("FetchBaseMetadataInput"));
    // One base call for each fragment, 3 singing and 5 parameter.
    ASSERT_EQ(bases.size(), 8);
    QStringList first_six;
    for (int i = 0; i < 6; ++i) {
        // The base call carries the pattern text as Base64 of its UTF-8 bytes; decoding it gives
        // back the S and P names and tells which queue a call came from.
        first_six.append(QString::fromUtf8(QByteArray::fromBase64(MetadataValue(bases[i], "pattern-info").toLatin1())));
    }
    // The six calls come from parallel tasks and may arrive in any order, so only the set is
    // compared. From 3 singing and 5 parameter the picks are P (3:4), P (3:3), S on the tie (2:3),
    // P (2:2), S on the tie (1:2), P (1:1). That makes P0 to P3 and S0 to S1, while S2 and P4
    // wait.
    first_six.sort();
    EXPECT_EQ(first_six, (QStringList{"P0", "P1", "P2", "P3", "S0", "S1"}));
    EXPECT_EQ(recorder.CountResponses(kFragmentSungResponse), 3);
    EXPECT_EQ(recorder.CountResponses(kFragmentParametersResponse), 5);
    // Only the three singing fragments go on to fetch a wave; parameter fragments are delivered
    // without one, which is why the log line below shows audio id -1 for fragment 300.
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchWave")).size(), 3);

    // The stages of the run as the rendering log tells them, ending with the
    // scheduler's release when the provider goes.
    harness.provider.reset();
    const QString address = QString::fromStdString(standin.Address());
    const QString stages[] = {
        QStringLiteral("1.0 Work合成主线程初始化"),
        QStringLiteral("1.1 GRPC初始化，默认Url：\"") + address + QLatin1Char('"'),
        QStringLiteral("6.0 Scheduler初始化，当前任务出队策略为：Fair Mode（出队公平）"),
        QStringLiteral("7.4 Fragment 300 参数交付完成，Audio Id：-1"),
        QStringLiteral("7.5 参数类型任务全部完成..."),
        QStringLiteral("8.5 合成类型任务全部完成..."),
        QStringLiteral("Release Scheduler线程退出"),
        QStringLiteral("Release Scheduler释放完成"),
    };
    for (const QString& stage : stages) {
        EXPECT_EQ(log.Count(stage), 1) << stage.toStdString();
    }
}

TEST(WorkRenderingProviderTest, CallsCarryTheClientIdentityAndTheRequestId) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--record-authorization"}));
    // The account is a process-wide singleton, so the token is cleared again at the end of the
    // test.
    Singleton<UserAccount>::Instance()->set_refresh_token(QStringLiteral("tok"));
    BusRecorder recorder;
    ProviderHarness harness(standin);
    RunLogTail log;
    harness.Seed(0, {MakeStandinFragment(400, 10, 2.0, QStringLiteral("你好"))}, QStringLiteral("req-42"));

    ASSERT_TRUE(WaitFor([&] { return recorder.CountResponses(kSingingDoneResponse) == 1; }));
    const QList<QJsonObject> calls = standin.Calls();
    // A singing fragment that is not rap makes three calls in a fixed order: base, addition, wave.
    // The checks by index below rely on that order.
    ASSERT_EQ(calls.size(), 3);
    for (const QJsonObject& call : calls) {
        SCOPED_TRACE(call.value(QStringLiteral("method")).toString().toStdString());
        EXPECT_EQ(MetadataValue(call, "partner-id"), "075");
        EXPECT_EQ(MetadataValue(call, "application-version-code"), "43");
        EXPECT_EQ(MetadataValue(call, "application-version-name"), "1.2.5");
        EXPECT_EQ(MetadataValue(call, "authorization"), "Bearer tok");
        EXPECT_EQ(MetadataValue(call, "trace-id"), "req-42");
        EXPECT_FALSE(MetadataValue(call, "architecture-abi").isEmpty());
    }
    // Plain gRPC metadata values must be ASCII, so the text travels as Base64 of its UTF-8 bytes:
    // 你好 becomes 5L2g5aW9.
    const QString pattern_info = QString::fromLatin1(QStringLiteral("你好").toUtf8().toBase64());
    EXPECT_EQ(MetadataValue(calls[0], "pattern-info"), pattern_info);
    EXPECT_FALSE(HasMetadata(calls[1], "pattern-info"));
    EXPECT_FALSE(HasMetadata(calls[2], "pattern-info"));

    const QString text = log.Text();
    for (const char* method : {"FetchBaseMetadataInput", "FetchAdditionMetadata", "FetchWave"}) {
        // The match stops at 0x because the rest is the stub's pointer value, which differs from
        // run to run.
        EXPECT_TRUE(text.contains(QStringLiteral("[NET] gRPC %1 → START (req=req-42 url=%2 stub=0x")
                                      .arg(QLatin1String(method), QString::fromStdString(standin.Address()))))
            << method;
        EXPECT_TRUE(text.contains(QStringLiteral("[NET] gRPC %1 → SUCCESS (url=").arg(QLatin1String(method))));
    }
    // Neither the token nor the encoded text may reach the run log. This is a bare substring
    // search, so a log line containing the word "token" would fail it as well.
    EXPECT_FALSE(text.contains(QStringLiteral("tok")));
    EXPECT_FALSE(text.contains(pattern_info));
    Singleton<UserAccount>::Instance()->set_refresh_token(QString());
}

TEST(WorkRenderingProviderTest, FailedBaseCallIsReportedOnceAndStopsTheFragment) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--fail-status", "9", "--fault-method", "FetchBaseMetadataInput"}));
    BusRecorder recorder;
    ProviderHarness harness(standin);
    RunLogTail log;
    harness.Seed(0, {MakeStandinFragment(500, 11, 2.0)});

    ASSERT_TRUE(WaitFor([&] { return !recorder.requests.isEmpty(); }));
    QCoreApplication::processEvents();
    // The first report is already in. The pause, with events processed before and after it, gives
    // a second report or a follow-up call time to show up before the counts are checked.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.requests.size(), 1);
    const WorkRenderingRequestEvent& failure = recorder.requests.first();
    // A failed call comes back over the bus as a request event of type 4, the same type with which
    // StoppedWorkLetsTheRunningCallFinish stops work.
    EXPECT_EQ(failure.type, 4);
    EXPECT_EQ(failure.params.value(QStringLiteral("wr_error_code")).toInt(), 22);
    EXPECT_EQ(failure.params.value(QStringLiteral("wr_grpc_code")).toInt(), 9);
    EXPECT_TRUE(failure.params.contains(QStringLiteral("sys_error_info")));
    const auto fragment = failure.params.value(QStringLiteral("target_fragment")).value<FragmentFeature>();
    EXPECT_EQ(fragment.HashId(), 500u);
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchAdditionMetadata")).size(), 0);
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchWave")).size(), 0);
    EXPECT_EQ(recorder.CountResponses(kFragmentSungResponse), 0);

    const QString text = log.Text();
    const qsizetype failed = text.indexOf(QStringLiteral("[NET] gRPC FetchBaseMetadataInput → FAILED: code=9 msg="));
    ASSERT_GE(failed, 0);
    // Cuts out the one log line, from the start of the match up to the next line break, so that
    // the check of its end cannot be met by a later line.
    const QString line = text.mid(failed, text.indexOf(QLatin1Char('\n'), failed) - failed);
    EXPECT_TRUE(line.endsWith(QStringLiteral("ms | auth=<redacted>"))) << line.toStdString();
}

TEST(WorkRenderingProviderTest, FragmentReSplitAwayDuringItsAdditionCallEndsQuietly) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--delay-ms", "1500", "--fault-method", "FetchAdditionMetadata"}));
    BusRecorder recorder;
    ProviderHarness harness(standin);
    const FragmentPtr fragment = MakeStandinFragment(700, 13, 2.0);
    harness.Seed(0, {fragment});
    ASSERT_TRUE(WaitFor([&] { return standin.CallsTo(QStringLiteral("FetchAdditionMetadata")).size() == 1; }));

    // What a singing request does to a fragment whose notes were edited: the
    // pattern gets a new list, and the old fragment loses its base reply.
    RenderingState& state = harness.provider->State();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.fragments[fragment->PatternId()] = {MakeStandinFragment(701, 13, 2.0)};
        fragment->SetBaseReady(false);
        fragment->base_reply.reset();
    }

    // Stops on a failure report as well as on the done answer, so that a wrong failure shows up in
    // the check below and not as a bare timeout.
    ASSERT_TRUE(WaitFor([&] {
        return !recorder.requests.isEmpty() || recorder.CountResponses(kSingingDoneResponse) == 1;
    }));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    // The call under way still had its inputs, so no failure reaches the user.
    EXPECT_TRUE(recorder.requests.isEmpty());
    // The running task still goes on to its wave call; the result is dropped at delivery, because
    // 700 is no longer in its pattern's list. Hence one FetchWave but no sung response and nothing
    // added to the engine.
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchWave")).size(), 1);
    EXPECT_EQ(recorder.CountResponses(kFragmentSungResponse), 0);
    EXPECT_TRUE(harness.engine_->added.empty());
}

// Both stops a user waits for cancel the calls under way instead of waiting for
// a service that never answers; nothing of the cancelled work reaches anyone.
TEST(WorkRenderingProviderTest, DestroyingDuringHangingCallsCancelsThem) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--hang", "--fault-method", "FetchBaseMetadataInput"}));
    BusRecorder recorder;
    ProviderHarness harness(standin);
    harness.Seed(0, {MakeStandinFragment(600, 12, 2.0), MakeStandinFragment(601, 12, 2.0)});
    harness.Seed(1, {MakeStandinFragment(602, 14, 2.0)});
    // Three fragments over both queues stay under the cap of six, so all three calls hang at the
    // same time when the provider is destroyed.
    ASSERT_TRUE(WaitFor([&] { return standin.CallsTo(QStringLiteral("FetchBaseMetadataInput")).size() == 3; }));

    QElapsedTimer clock;
    clock.start();
    harness.provider.reset();
    // Calls give up by themselves only after thirty seconds, so ending within two seconds shows
    // they were cancelled and did not time out.
    EXPECT_LT(clock.elapsed(), 2000);
    // An event posted late by a cancelled task would be delivered here. The recorder is declared
    // before the harness and is still listening.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(standin.CallsTo(QStringLiteral("FetchAdditionMetadata")).size(), 0);
    EXPECT_TRUE(recorder.responses.isEmpty());
    EXPECT_TRUE(recorder.requests.isEmpty());
}

TEST(WorkRenderingProviderTest, ReleaseCancelsHangingCallsAndLaterWorkIsServed) {
    standin::SynthesisStandin standin;
    // The fail count limits the hang to the first call, so fragment 610 is stuck while 611 gets a
    // normal answer.
    ASSERT_TRUE(standin.Start({"--hang", "--fail-count", "1", "--fault-method", "FetchBaseMetadataInput"}));
    RunLogTail log;
    BusRecorder recorder;
    ProviderHarness harness(standin);
    harness.Seed(0, {MakeStandinFragment(610, 15, 2.0)});
    ASSERT_TRUE(WaitFor([&] { return standin.CallsTo(QStringLiteral("FetchBaseMetadataInput")).size() == 1; }));

    QElapsedTimer clock;
    clock.start();
    // Type 5 is the release. Unlike type 4 it cancels calls that are under way.
    harness.provider->SlReqRendering(WorkRenderingRequestEvent{5, {}});
    // The next singing request comes at once, as when the user edits right after
    // the release: it lowers the stop flag and queues its work while the cancelled
    // call may still be on its way back.
    harness.provider->State().shutdown.store(false);
    harness.Seed(0, {MakeStandinFragment(611, 15, 2.0)});
    // Code 1 is gRPC's CANCELLED. A call that had run into its deadline would show another code.
    ASSERT_TRUE(WaitFor([&] { return log.Text().contains(QStringLiteral("FetchBaseMetadataInput → FAILED: code=1")); },
                        2000));
    EXPECT_LT(clock.elapsed(), 2000);

    ASSERT_TRUE(WaitFor([&] { return recorder.CountResponses(kFragmentSungResponse) == 1; }));
    EXPECT_EQ(recorder.responses.first().type, 3);
    for (const WorkRenderingResponseEvent& response : recorder.responses) {
        if (response.type == kFragmentSungResponse) {
            // Fragment 610 was cancelled and must not be delivered, even though the stop flag was
            // lowered again before its call came back.
            EXPECT_EQ(response.fragment_id, 611);
        }
    }
    // A cancelled call is no failure for the user, so no type 4 request may appear.
    EXPECT_TRUE(recorder.requests.isEmpty());
}

// Stopping work is not a release: the call under way finishes and keeps its reply.
TEST(WorkRenderingProviderTest, StoppedWorkLetsTheRunningCallFinish) {
    standin::SynthesisStandin standin;
    ASSERT_TRUE(standin.Start({"--delay-ms", "800", "--fault-method", "FetchBaseMetadataInput"}));
    RunLogTail log;
    ProviderHarness harness(standin);
    // The test keeps its own reference, so the reply slot can be read even if the provider drops
    // the fragment when work stops.
    const FragmentPtr fragment = MakeStandinFragment(620, 16, 2.0);
    harness.Seed(0, {fragment});
    ASSERT_TRUE(WaitFor([&] { return standin.CallsTo(QStringLiteral("FetchBaseMetadataInput")).size() == 1; }));
    harness.provider->SlReqRendering(WorkRenderingRequestEvent{4, {{QStringLiteral("wr_error_code"), 1}}});
    ASSERT_TRUE(WaitFor([&] { return log.Text().contains(QStringLiteral("FetchBaseMetadataInput → SUCCESS")); }));
    RenderingState& state = harness.provider->State();
    // The success line may be logged before the reply is stored, so this polls again. Each poll
    // takes the lock because a task thread writes the slot.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(state.lock);
        return fragment->base_reply != nullptr;
    }));
}

}  // namespace
}  // namespace quorvel::testing
