#include <gtest/gtest.h>

#include <grpcpp/create_channel.h>

#include "../../Quorvel_lib/works/log_capture.h"
#include "ai/engine/fastspeech_stub.h"
#include "models/rendering/grpc_channel_credentials.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "provider_fixture.h"

namespace quorvel::testing {
namespace {

struct SecurityCase {
    const char* target;
    ChannelSecurity expected;
};

TEST(GrpcChannelCredentialsTest, TargetsChooseTheirSecurity) {
    const SecurityCase cases[] = {
        {"svc.example:443", ChannelSecurity::kTls},
        {"https://h:8080", ChannelSecurity::kTls},
        {"svc.example:4430", ChannelSecurity::kTls},
        {"127.0.0.1:50051", ChannelSecurity::kLoopbackPlaintext},
        {"localhost:50051", ChannelSecurity::kLoopbackPlaintext},
        {"[::1]:50051", ChannelSecurity::kLoopbackPlaintext},
        {"ipv4:127.0.0.2:50051", ChannelSecurity::kLoopbackPlaintext},
        {"svc.example:8080", ChannelSecurity::kPlaintext},
        {"10.0.0.5:50051", ChannelSecurity::kPlaintext},
        {"127.0.0.1.evil.example:50051", ChannelSecurity::kPlaintext},
    };
    for (const SecurityCase& row : cases) {
        EXPECT_EQ(ChannelSecurityFor(row.target), row.expected) << row.target;
    }
}

TEST(GrpcChannelCredentialsTest, TrustedRootsAreBuiltIn) {
    const QByteArray roots = TrustedRootCertificates();
    EXPECT_TRUE(roots.contains("-----BEGIN CERTIFICATE-----"));
}

TEST(GrpcCallContextTest, CallsGiveUpAfterThirtySeconds) {
    FragmentFeature fragment;
    // Taken before the context is built, so the time left is thirty seconds plus the time spent
    // building. It can never be less than thirty, and one second is the slack for a slow machine.
    const auto before = std::chrono::system_clock::now();
    auto context = BuildGrpcClientContext(QStringLiteral("r"), "wr_request_wave_data_plugin", fragment);
    const auto left = context->deadline() - before;
    EXPECT_GE(left, std::chrono::seconds(30));
    EXPECT_LT(left, std::chrono::seconds(31));
}

class SynthesisCallsTest : public ::testing::Test {
protected:
    void SetUp() override { Singleton<UserAccount>::Instance()->set_refresh_token(QStringLiteral("tok")); }
    void TearDown() override { Singleton<UserAccount>::Instance()->set_refresh_token(QString()); }

    // A stub to the stand-in over channel credentials made for `credentials_target`.
    StubPtr StubVia(const char* credentials_target) {
        auto channel = grpc::CreateCustomChannel(standin.Address(), GrpcChannelCredentials(credentials_target),
                                                 grpc::ChannelArguments());
        return NewFastspeechStub(channel);
    }

    standin::SynthesisStandin standin;
    WRRequestBaseMetaDataPlugin base;
    WRRequestRapMetaDataPlugin rap;
    WRRequestAdditionMetaDataPlugin addition;
    // Passed by reference to each request. A request that cannot be built sets only error_code and
    // leaves the other two as they were.
    int error_code = 0;
    int grpc_code = 0;
    QString error_text;
};

TEST_F(SynthesisCallsTest, TokenTravelsOnlyWhereTheChannelAllowsIt) {
    ASSERT_TRUE(standin.Start({"--record-authorization"}));
    auto loopback = MakeStandinFragment(1, 1, 2.0);
    base.RequestBaseMetaData(QStringLiteral("r"), StubVia(standin.Address().c_str()), loopback, error_code,
                             grpc_code, error_text);
    ASSERT_EQ(error_code, 0) << error_text.toStdString();

    // Credentials made for a plaintext host elsewhere carry no token, even here.
    auto remote = MakeStandinFragment(2, 1, 2.0);
    base.RequestBaseMetaData(QStringLiteral("r"), StubVia("10.0.0.5:50051"), remote, error_code, grpc_code,
                             error_text);
    ASSERT_EQ(error_code, 0) << error_text.toStdString();

    const auto calls = standin.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(MetadataValue(calls[0], "authorization"), "Bearer tok");
    // The server and the account are the same as in the first call, so the missing token is due to
    // the credentials alone.
    EXPECT_FALSE(HasMetadata(calls[1], "authorization"));

    // TLS credentials do not talk to a plaintext server at all.
    auto tls = MakeStandinFragment(3, 1, 2.0);
    base.RequestBaseMetaData(QStringLiteral("r"), StubVia("svc.example:443"), tls, error_code, grpc_code,
                             error_text);
    EXPECT_EQ(error_code, WRRequestBaseMetaDataPlugin::kCallFailure);
    EXPECT_EQ(grpc_code, static_cast<int>(grpc::StatusCode::UNAVAILABLE));
    // The count stays at two: the TLS handshake fails before a request reaches the service.
    EXPECT_EQ(standin.Calls().size(), 2);
}

TEST_F(SynthesisCallsTest, FilledReplySlotMakesNoCallAndNoLogLine) {
    ASSERT_TRUE(standin.Start());
    auto fragment = MakeStandinFragment(1, 1, 2.0);
    // An empty reply is enough, because the plugin looks at whether the slot is set and not at
    // what is in it. A fragment that already has its reply is not fetched again.
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    RunLogTail log;
    base.RequestBaseMetaData(QStringLiteral("r"), StubVia(standin.Address().c_str()), fragment, error_code,
                             grpc_code, error_text);
    EXPECT_EQ(error_code, 0);
    EXPECT_TRUE(standin.Calls().isEmpty());
    EXPECT_TRUE(log.Text().isEmpty());
}

TEST_F(SynthesisCallsTest, AdditionWithoutMetadataFailsToBuildWithoutACall) {
    ASSERT_TRUE(standin.Start());
    auto fragment = MakeStandinFragment(1, 1, 2.0);
    // Marker values: 77 is no gRPC status and the text is arbitrary, so finding both unchanged
    // shows that a build failure does not write them.
    grpc_code = 77;
    error_text = QStringLiteral("before");
    RunLogTail log;
    addition.RequestAdditionMetaData(QStringLiteral("r"), StubVia(standin.Address().c_str()), fragment, error_code,
                                     grpc_code, error_text);
    EXPECT_EQ(error_code, WRRequestAdditionMetaDataPlugin::kBuildFailure);
    EXPECT_EQ(grpc_code, 77);
    EXPECT_EQ(error_text, QStringLiteral("before"));
    EXPECT_TRUE(standin.Calls().isEmpty());
    EXPECT_FALSE(log.Text().contains(QStringLiteral("START")));
}

TEST_F(SynthesisCallsTest, RapCallFillsOnlyTheRapSlotAndLogsNoAddress) {
    ASSERT_TRUE(standin.Start());
    auto fragment = MakeStandinFragment(1, 1, 2.0);
    fragment->is_rap = true;
    RunLogTail log;
    rap.RequestRapMetaData(QStringLiteral("r"), StubVia(standin.Address().c_str()), fragment, error_code, grpc_code,
                           error_text);
    ASSERT_EQ(error_code, 0) << error_text.toStdString();
    EXPECT_NE(fragment->rap_reply, nullptr);
    // The rap reply has a slot of its own and must not be taken for a base reply.
    EXPECT_EQ(fragment->base_reply, nullptr);
    // The url field is empty because the rap plugin has no entry in the address table.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("[NET] gRPC FetchRapMetadata → START (req=r url= stub=0x")));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("[NET] gRPC FetchRapMetadata → SUCCESS (url= stub=0x")));
}

TEST_F(SynthesisCallsTest, FailedWaveCallKeepsItsSlotEmpty) {
    // The fault is limited to FetchWave, so the two earlier calls succeed and provide what the
    // wave request needs.
    ASSERT_TRUE(standin.Start({"--fail-status", "14", "--fault-method", "FetchWave"}));
    auto fragment = MakeStandinFragment(1, 1, 2.0);
    const StubPtr stub = StubVia(standin.Address().c_str());
    base.RequestBaseMetaData(QStringLiteral("r"), stub, fragment, error_code, grpc_code, error_text);
    addition.RequestAdditionMetaData(QStringLiteral("r"), stub, fragment, error_code, grpc_code, error_text);
    // One check covers both calls: had the base call failed, the addition request could not have
    // been built and would have set an error.
    ASSERT_EQ(error_code, 0);
    RunLogTail log;
    WRRequestWaveDataPlugin wave;
    wave.RequestWaveData(QStringLiteral("r"), stub, fragment, error_code, grpc_code, error_text);
    EXPECT_EQ(error_code, WRRequestWaveDataPlugin::kCallFailure);
    EXPECT_EQ(grpc_code, 14);
    EXPECT_EQ(fragment->wave_reply, nullptr);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("[NET] gRPC FetchWave → FAILED: code=14 msg=")));
    // Unlike a failed base call, a failed wave call logs no auth field.
    EXPECT_FALSE(text.contains(QStringLiteral("auth=<redacted>")));
}

TEST_F(SynthesisCallsTest, RapAndAdditionStepsLeaveTheirDiagnosticLines) {
    // Only the first rap call fails, so the same fragment can show the failing and the successful
    // path one after the other.
    ASSERT_TRUE(standin.Start({"--fail-status", "14", "--fail-count", "1", "--fault-method", "FetchRapMetadata"}));
    const StubPtr stub = StubVia(standin.Address().c_str());
    const std::string rap_entry = "quorvel::WRRequestRapMetaDataPlugin::RequestRapMetaData";
    // This text begins with rap_entry. The counts below need GlogCapture to match whole messages;
    // a substring match would count three entries at the end instead of two.
    const std::string rap_success = rap_entry + " Success!!!";
    GlogCapture glog;
    // The rap request in protobuf text form names its phones.
    const auto RequestDumps = [&] {
        int dumps = 0;
        for (const auto& line : glog.lines()) {
            // The comparison adds 1 for a line that contains the text and 0 otherwise.
            dumps += line.second.find("phoneIds:") != std::string::npos;
        }
        return dumps;
    };

    auto plain = MakeStandinFragment(1, 1, 2.0);
    addition.RequestAdditionMetaData(QStringLiteral("r"), stub, plain, error_code, grpc_code, error_text);
    EXPECT_EQ(glog.Count(google::GLOG_INFO, "CreateAdditionMetadataRequest failed"), 1);

    // The first rap call fails: its request is dumped and no success is claimed.
    auto sung = MakeStandinFragment(2, 1, 2.0);
    sung->is_rap = true;
    // The addition step above left its build failure here; cleared so that the next check sees
    // only the rap call's result.
    error_code = 0;
    rap.RequestRapMetaData(QStringLiteral("r"), stub, sung, error_code, grpc_code, error_text);
    ASSERT_EQ(error_code, WRRequestRapMetaDataPlugin::kCallFailure);
    EXPECT_EQ(glog.Count(google::GLOG_INFO, rap_entry), 1);
    EXPECT_EQ(glog.Count(google::GLOG_INFO, rap_success), 0);
    EXPECT_EQ(RequestDumps(), 1);

    error_code = 0;
    // The failed call left the rap slot empty, so this one really goes out. A filled slot would
    // have skipped it.
    rap.RequestRapMetaData(QStringLiteral("r"), stub, sung, error_code, grpc_code, error_text);
    ASSERT_EQ(error_code, 0) << error_text.toStdString();
    EXPECT_EQ(glog.Count(google::GLOG_INFO, rap_entry), 2);
    EXPECT_EQ(glog.Count(google::GLOG_INFO, rap_success), 1);
    // Still one: a successful call does not dump its request.
    EXPECT_EQ(RequestDumps(), 1);
}

}  // namespace
}  // namespace quorvel::testing
