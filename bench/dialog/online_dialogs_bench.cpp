// The online dialogs' waits on the GUI thread. "lateness_ms" is the longest gap
// beyond 5 ms between two ticks of a 5 ms GUI timer:
//   - verifying a 300 MB installer already in the update folder, from "立即更新"
//     until the hand-over (the digests run off the GUI thread);
//   - the browser login's callback server with a peer that connects, says half a
//     request and then nothing, for 5 s;
// and the time from a callback request being written until its whole reply is in
// ("answer_min_ms" / "answer_median_ms" / "answer_max_ms"). And the rendering
// server choice with 10,000 and 100,000 servers, from the list's reply until it
// is painted (target: under 200 ms); its anchor is the same with a screenful of
// servers (/10), so the ratio says what the length of the list costs.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>

#include <algorithm>
#include <vector>

#include "../support/gui_lateness.h"
#include "../support/offscreen_bench_main.h"
#include "models/network/debug_server_info.h"
#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/internal_server_sel_dialog.h"
#include "view/dialog/login_new_dialog.h"
#include "view/dialog/update_version_dialog.h"

namespace {

using namespace quorvel;
using quorvel::bench::LatenessWhile;

constexpr qint64 kInstallerBytes = 300LL * 1024 * 1024;

// The settings the dialogs write, once per program; and no desktop calls.
void QuietDesktop(int* quits) {
    static const bool settings = [] {
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        return true;
    }();
    (void)settings;
    DialogSeams& seams = DialogSeams::Get();
    seams.toast = [](int, const QString&) {};
    seams.open_web_page = [](const QString&) { return true; };
    seams.start_detached = [](const QString&, const QStringList&) { return true; };
    seams.quit_application = [quits] { ++*quits; };
}

void BM_VerifyA300MbInstaller(benchmark::State& state) {
    const QString path = DataPaths::AppUpdateDir() + QStringLiteral("/Quorvel-bench.zip");
    QFile file(path);
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the installer");
        return;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kInstallerBytes; written += chunk.size()) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            chunk[i] = char((written + i) * 31 + 7);
        }
        file.write(chunk);
        md5.addData(chunk);
    }
    file.close();
    AppVersionInfo release;
    release.url = QStringLiteral("https://127.0.0.1:9/files/Quorvel-bench.zip");
    release.md5 = QString::fromLatin1(md5.result().toHex());
    release.build_id = 44;
    int quits = 0;
    QuietDesktop(&quits);
    double worst = 0.0;
    for (auto _ : state) {
        auto* dialog = new UpdateVersionDialog(release);
        dialog->show();
        // Shown and painted before the clock starts: only the check is measured.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
        const int before = quits;
        dialog->findChild<QPushButton*>(QStringLiteral("post_bt"))->click();
        worst = std::max(worst, LatenessWhile([&] { return quits == before; }));
        delete dialog;
    }
    state.counters["lateness_ms"] = worst;
    QFile::remove(path);
    DialogSeams::Reset();
}
BENCHMARK(BM_VerifyA300MbInstaller)->Unit(benchmark::kMillisecond)->Iterations(3);

// Connects to the callback port and waits, the loop running, until connected.
bool ConnectTo(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer waited;
    waited.start();
    while (socket.state() != QAbstractSocket::ConnectedState && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return socket.state() == QAbstractSocket::ConnectedState;
}

void BM_CallbackAnswered(benchmark::State& state) {
    int quits = 0;
    QuietDesktop(&quits);
    std::vector<double> answers;
    for (auto _ : state) {
        // Accepting deletes the dialog later, as it is made to.
        QPointer<LoginNewDialog> dialog = new LoginNewDialog();
        dialog->show();
        LoginCallbackServer* server = dialog->callback_server();
        QTcpSocket socket;
        if (!ConnectTo(socket, server->port())) {
            state.SkipWithError("no connection");
            break;
        }
        QElapsedTimer answer;
        answer.start();
        socket.write("GET /" + server->nonce().toLatin1() + "/?token=A&refresh=B HTTP/1.1\r\nHost: localhost\r\n\r\n");
        while (socket.state() != QAbstractSocket::UnconnectedState && answer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            socket.readAll();
        }
        const double ms = answer.nsecsElapsed() / 1e6;
        answers.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        delete dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!answers.empty()) {
        std::sort(answers.begin(), answers.end());
        state.counters["answer_min_ms"] = answers.front();
        state.counters["answer_median_ms"] = answers[answers.size() / 2];
        state.counters["answer_max_ms"] = answers.back();
    }
    DialogSeams::Reset();
}
BENCHMARK(BM_CallbackAnswered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_SilentPeerFor5s(benchmark::State& state) {
    int quits = 0;
    QuietDesktop(&quits);
    double worst = 0.0;
    for (auto _ : state) {
        auto* dialog = new LoginNewDialog();
        dialog->show();
        QTcpSocket silent;
        if (!ConnectTo(silent, dialog->callback_server()->port())) {
            state.SkipWithError("no connection");
            break;
        }
        silent.write("GET /");
        QElapsedTimer for_5s;
        for_5s.start();
        worst = std::max(worst, LatenessWhile([&] { return for_5s.elapsed() < 5000; }));
        delete dialog;
    }
    state.counters["lateness_ms"] = worst;
    DialogSeams::Reset();
}
BENCHMARK(BM_SilentPeerFor5s)->Unit(benchmark::kMillisecond)->Iterations(1);

// Servers as the list reply gives them: a description and all three endpoints.
QList<std::shared_ptr<DebugServerInfo>> Servers(int count) {
    QList<std::shared_ptr<DebugServerInfo>> servers;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_shared<DebugServerInfo>();
        server->description = QStringLiteral("测试服务器 %1").arg(i);
        server->source = QStringLiteral("bench%1").arg(i);
        server->meta0 = std::make_shared<DebugMeta0Info>();
        server->meta0->endpoint = QStringLiteral("10.0.%1.1:8001").arg(i % 256);
        server->meta1 = std::make_shared<DebugMeta1Info>();
        server->meta1->endpoint = QStringLiteral("10.0.%1.1:8002").arg(i % 256);
        server->wave = std::make_shared<DebugWaveInfo>();
        server->wave->endpoint = QStringLiteral("10.0.%1.1:8003").arg(i % 256);
        servers.append(server);
    }
    return servers;
}

void BM_ShowServers(benchmark::State& state) {
    int quits = 0;
    QuietDesktop(&quits);
    const QList<std::shared_ptr<DebugServerInfo>> servers = Servers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new InternalServerSelDialog();
        dialog->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        emit Singleton<ModelProvider>::Instance()->SnRepInternalRenderingServerSuccessByNet(servers);
        dialog->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    DialogSeams::Reset();
}
BENCHMARK(BM_ShowServers)->Arg(10)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::RunOffscreen(argc, argv, [] {
        quorvel::Singleton<quorvel::ModelProvider>::Instance()->SlRelease();
    });
}
