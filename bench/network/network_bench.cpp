// The online client's two costs a user waits for: building and signing one
// open-API map (the 2048-bit key read from its file each time, as the provider
// does), and one automatic account refresh through the web stand-in on loopback,
// from the request signal to the success reply on the GUI thread (music-service
// token refresh, then product login, each with its own TLS set-up). And the two
// big transfers: a 200 MB upload must stream its file (peak memory), a 100 MB
// download must not flood the GUI thread with progress signals, nor hold its
// body in memory (peak memory).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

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

// Both statics are set up on the first call only, pki before made, so all benchmarks of the
// process share one set of keys and certificates. Without them no benchmark here can run, hence
// the exit.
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
    // The build call takes only the JSON text and the token; the app id and the key file's path
    // are handed over through the environment, so both are set before the first call.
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
    // Declared after the two variables its handlers write to, so it is destroyed before them and
    // its connections end while they still exist.
    QObject receiver;
    QObject::connect(bus, &ModelProvider::SnNetworkInitSuccess, &receiver, [&ready] { ready = true; });
    QObject::connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet, &receiver,
                     [&successes](bool) { ++successes; });
    // The handlers are connected first, so the ready signal cannot be missed even if it comes
    // during creation.
    bus->CreateLocalProvider();
    bus->CreateNetworkProvider();
    test::WaitUntil([&ready] { return ready; });
    UserAccount* account = Singleton<UserAccount>::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        // Stored again, untimed, so that each refresh starts from the same tokens whatever the one
        // before it left behind.
        account->SaveLoginTokens(QStringLiteral("bench-access"), QStringLiteral("bench-refresh"));
        const int before = successes;
        state.ResumeTiming();
        emit bus->SnReqRefreshUserInfoWithCorvaneTokenByNet(true, false);
        // Waits for a success newer than the snapshot: with before = 3, only the fourth one ends
        // the wait. A plain flag would have to be cleared for each iteration.
        if (!test::WaitUntil([&successes, before] { return successes > before; }, 10000)) {
            state.SkipWithError("no success reply");
            break;
        }
    }
    bus->SlRelease();
    test::WaitUntil([] { return false; }, 200);
}
// Real time, because the thread mostly waits for replies and its CPU time would leave that out.
// The fixed count also spares the set-up from being repeated while the library searches for a
// number of iterations.
BENCHMARK(BM_AutomaticRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The peak resident size counts again from the present size.
void ResetPeakResident() {
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (peak.open(QIODevice::WriteOnly)) {
        // On Linux, writing 5 here sets VmHWM back to the current resident size. The file is
        // closed, and the write flushed, when the function returns. If it cannot be opened, the
        // old peak stays.
        peak.write("5");
    }
}

// The process's peak resident size so far, in bytes.
qint64 PeakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // The kernel gives the value in kB: "VmHWM:   51200 kB" loses its label, is trimmed
            // and split to "51200", and becomes 52,428,800 bytes. A result of 0 means that the
            // value could not be read.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// The stand-in and both providers, started once for the transfer benchmarks.
struct TransferRig {
    test::ScopedDataRoot root;
    standin::WebStandin web{Pki()};
    bool ok = false;
    TransferRig() {
        TlsPolicy::SetLoopbackCaForTests(QSslCertificate::fromPath(Pki().CaCertificate()));
        ok = web.Start();
        qputenv("QUORVEL_API_URL", web.BaseUrl().toUtf8());
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        bool ready = false;
        // Local on purpose: it goes away with the constructor, and with it the connection whose
        // handler refers to the local ready.
        QObject receiver;
        QObject::connect(bus, &ModelProvider::SnNetworkInitSuccess, &receiver, [&ready] { ready = true; });
        bus->CreateLocalProvider();
        bus->CreateNetworkProvider();
        ok = ok && test::WaitUntil([&ready] { return ready; });
    }
    ~TransferRig() {
        Singleton<ModelProvider>::Instance()->SlRelease();
        test::WaitUntil([] { return false; }, 200);
    }
};

void BM_Upload200MegabytesPeakMemory(benchmark::State& state) {
    TransferRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    QFile file(path);
    // Resizing gives the file its 209,715,200 bytes without a buffer of that size in this process,
    // which would raise the peak before the measurement.
    if (!rig.ok || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(200) * 1024 * 1024)) {
        state.SkipWithError("no stand-in or no file");
        return;
    }
    file.close();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    for (auto _ : state) {
        bool done = false;
        QObject receiver;
        QObject::connect(bus, &ModelProvider::SnRepUploadFileSuccessByNet, &receiver, [&done] { done = true; });
        // A failure ends the wait as well, instead of letting it run to its limit.
        QObject::connect(bus, &ModelProvider::SnRepUploadFileFailByNet, &receiver, [&done] { done = true; });
        const qint64 before = PeakResidentBytes();
        emit bus->SnReqUploadFileByNet(rig.web.BaseUrl() + QStringLiteral("/utils/"), path,
                                       NetworkProvider::kUploadWav2Midi, QStringLiteral("bench"));
        test::WaitUntil([&done] { return done; }, 120000);
        // The difference of two peaks: an upload that streams adds little, while one holding the
        // whole body would add about 200.
        state.counters["peak_growth_MB"] = double(PeakResidentBytes() - before) / (1024.0 * 1024.0);
    }
}
// One iteration only, since the peak never falls by itself: a second upload would start from the
// first one's peak and show almost no growth.
BENCHMARK(BM_Upload200MegabytesPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Times the GUI thread's handling of each queued progress signal.
class TimedReceiver : public QObject {
public:
    qint64 nanoseconds = 0;
    int signals_seen = 0;
    bool event(QEvent* event) override {
        // Qt delivers a queued signal as a MetaCall event to the receiving object, so timing these
        // covers unpacking the arguments and running the handler. Other events pass through
        // untimed.
        if (event->type() != QEvent::MetaCall) {
            return QObject::event(event);
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QObject::event(event);
        // Adds up over all queued calls to this object, so the final success or failure signal is
        // included, while signals_seen is raised by the progress handler alone.
        nanoseconds += timer.nsecsElapsed();
        return handled;
    }
};

void BM_Download100MegabytesGuiTime(benchmark::State& state) {
    TransferRig rig;
    QTemporaryDir dir;
    if (!rig.ok) {
        state.SkipWithError("no stand-in");
        return;
    }
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("big.bin"));
        // A file left from an earlier iteration must not be able to pass the size check below.
        QFile::remove(target);
        TimedReceiver receiver;
        bool done = false;
        bool succeeded = false;
        QObject::connect(bus, &ModelProvider::SnRepDownloadProgressChangedByNet, &receiver,
                         [&receiver](QString, qlonglong, qlonglong, NetworkProvider::DOWNLOAD_TYPE, QString) {
                             ++receiver.signals_seen;
                         });
        QObject::connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, &receiver,
                         [&done, &succeeded] { done = succeeded = true; });
        QObject::connect(bus, &ModelProvider::SnRepDownloadFailByNet, &receiver, [&done] { done = true; });
        // Brings the peak down to the present size first, so that memory used by an earlier
        // benchmark does not hide what this download needs.
        ResetPeakResident();
        const qint64 before = PeakResidentBytes();
        // The size asked for is 100 * 1024 * 1024 bytes; the check for complete below repeats the
        // number, so change both together.
        emit bus->SnReqDownloadFileByNet(rig.web.BaseUrl() + QStringLiteral("/files/big.bin?size=104857600"), target,
                                         NetworkProvider::kDownloadInstaller, QStringLiteral("bench"));
        test::WaitUntil([&done] { return done; }, 120000);
        state.counters["peak_growth_MB"] = double(PeakResidentBytes() - before) / (1024.0 * 1024.0);
        state.counters["gui_ms"] = double(receiver.nanoseconds) / 1e6;
        state.counters["progress_signals"] = receiver.signals_seen;
        // Is 1 only if the success signal came and the file has its exact length; a failure, a
        // timeout or a short file gives 0, and the other counters then do not describe a full
        // download.
        state.counters["complete"] = succeeded && QFile(target).size() == 104857600 ? 1 : 0;
    }
}
BENCHMARK(BM_Download100MegabytesGuiTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Both variables have to be set before the QApplication is constructed, which picks its
    // platform plugin then. The bus address leads nowhere, keeping the run off the user's session
    // bus, and offscreen needs no display.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-bench-bus");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt builds its application data paths and default settings location from these names, so they
    // are set before any benchmark creates a provider.
    QCoreApplication::setOrganizationName(QStringLiteral("Brisel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel3"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
