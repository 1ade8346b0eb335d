// A synthesis service of our own on loopback, for tests and for trying the
// editor without the real service. See README.md beside it.
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "call_recorder.h"
#include "fastspeech_singing_service.h"
#include "fault_plan.h"
#include "standin_options.h"

namespace {

// Replies carry a whole fragment's wave; allow long fragments at high rates.
constexpr int kMaxMessageBytes = 64 * 1024 * 1024;
constexpr auto kShutdownGrace = std::chrono::seconds(2);
constexpr int kPortDraws = 10;

std::unique_ptr<grpc::Server> Listen(int port, grpc::Service* service, int* bound_port) {
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(), bound_port);
    builder.SetMaxSendMessageSize(kMaxMessageBytes);
    builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
    builder.RegisterService(service);
    return builder.BuildAndStart();
}

// The editor secures every address whose text holds ":443" with TLS, which this
// plaintext server cannot speak, so a free port drawn as 443… is drawn again.
bool EditorTakesForTls(int port) { return std::to_string(port).rfind("443", 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvel::standin;

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    StandinOptions options;
    QString error;
    if (!StandinOptions::Parse(arguments, &options, &error)) {
        std::fprintf(stderr, "synthesis-standin: %s\n", qPrintable(error));
        return 2;
    }

    // Every thread inherits the blocked signals, so only the wait below sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    CallRecorder recorder(options.record_path);
    if (!recorder.IsOpen()) {
        std::fprintf(stderr, "synthesis-standin: cannot open %s\n", qPrintable(options.record_path));
        return 1;
    }
    FaultPlan faults(options.fault, options.fault_count, options.fault_methods);
    FastspeechSingingService service(&faults, &recorder, MakeVoice(options.voice, options.sample_rate),
                                     options.reveal_authorization);

    int bound_port = 0;
    std::unique_ptr<grpc::Server> server = Listen(options.port, &service, &bound_port);
    {
        // Drawn ports are kept until one fits, so the system cannot hand one out again.
        std::vector<std::unique_ptr<grpc::Server>> passed_over;
        for (int draw = 1; options.port == 0 && server && EditorTakesForTls(bound_port) && draw < kPortDraws; ++draw) {
            passed_over.push_back(std::move(server));
            server = Listen(0, &service, &bound_port);
        }
        for (const std::unique_ptr<grpc::Server>& unused : passed_over) {
            unused->Shutdown();
        }
    }
    if (server && options.port == 0 && EditorTakesForTls(bound_port)) {
        std::fprintf(stderr, "synthesis-standin: only ports beginning with 443 were free\n");
        return 1;
    }
    if (!server || bound_port == 0) {
        std::fprintf(stderr, "synthesis-standin: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("%d\n", bound_port);
    std::fflush(stdout);

    const timespec tick{0, 200 * 1000 * 1000};
    for (;;) {
        const int signal = sigtimedwait(&stop_signals, nullptr, &tick);
        if (signal == SIGTERM || signal == SIGINT) {
            break;
        }
        if (options.idle_timeout_s > 0 && service.IdleFor(std::chrono::seconds(options.idle_timeout_s))) {
            std::fprintf(stderr, "synthesis-standin: idle for %d s, stopping\n", options.idle_timeout_s);
            break;
        }
    }
    service.BeginShutdown();
    server->Shutdown(std::chrono::system_clock::now() + kShutdownGrace);
    return 0;
}
