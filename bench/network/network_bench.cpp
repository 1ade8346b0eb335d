// The online client's two costs a user waits for: building and signing one
// open-API map (the 2048-bit key read from its file each time, as the provider
// does), and one automatic account refresh through the web stand-in on loopback,
// from the request signal to the success reply on the GUI thread (music-service
// token refresh, then product login, each with its own TLS set-up).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSslCertificate>

#include <cstdio>
#include <cstdlib>

#include "core/support/core_test_support.h"
#include "models/account/user_account.h"
#include "models/network/http/tls_policy.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "web_standin.h"

namespace {

using namespace quorvel;

standin::TestPki& Pki() {
    static standin::TestPki pki;
    static const bool made = pki.Make();
    if (!made) {
        std::fprintf(stderr, "make-test-pki failed\n");
        std::exit(1);
    }
    return pki;
}

void BM_BuildAndSignOpenApiMap(benchmark::State& state) {
    qputenv("QUORVEL_OPENAPI_APP_ID", "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f");
    qputenv("QUORVEL_OPENAPI_KEY_FILE", Pki().AppKey().toUtf8());
    const QString biz = NetworkProvider::MapToJsonText({{"clientId", "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f"},
                                                        {"key", "uni-key"}});
    for (auto _ : state) {
        QVariantMap params = NetworkProvider::BuildOpenApiParams(biz, QStringLiteral("temp-access-token"));
        if (params.value("sign").toString().isEmpty()) {
            state.SkipWithError("empty signature");
        }
        benchmark::DoNotOptimize(params);
    }
}
BENCHMARK(BM_BuildAndSignOpenApiMap)->Unit(benchmark::kMillisecond);

void BM_AutomaticRefresh(benchmark::State& state) {
    test::ScopedDataRoot root;
    TlsPolicy::SetLoopbackCaForTests(QSslCertificate::fromPath(Pki().CaCertificate()));
    standin::WebStandin web(Pki());
    if (!web.Start()) {
        state.SkipWithError("the web stand-in did not start");
        return;
    }
    for (const char* name : {"QUORVEL_API_URL", "QUORVEL_WEB_API_URL"}) {
        qputenv(name, web.BaseUrl().toUtf8());
    }
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bool ready = false;
    int successes = 0;
    QObject receiver;
    QObject::connect(bus, &ModelProvider::SnNetworkInitSuccess, &receiver, [&ready] { ready = true; });
    QObject::connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet, &receiver,
                     [&successes](bool) { ++successes; });
    bus->CreateLocalProvider();
    bus->CreateNetworkProvider();
    test::WaitUntil([&ready] { return ready; });
    UserAccount* account = Singleton<UserAccount>::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        account->SaveLoginTokens(QStringLiteral("bench-access"), QStringLiteral("bench-refresh"));
        const int before = successes;
        state.ResumeTiming();
        emit bus->SnReqRefreshUserInfoWithCorvaneTokenByNet(true, false);
        if (!test::WaitUntil([&successes, before] { return successes > before; }, 10000)) {
            state.SkipWithError("no success reply");
            break;
        }
    }
    bus->SlRelease();
    test::WaitUntil([] { return false; }, 200);
}
BENCHMARK(BM_AutomaticRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-bench-bus");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brisel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel3"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
