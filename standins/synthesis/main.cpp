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

#include "call_recorder.h"
#include "fastspeech_singing_service.h"
#include "fault_plan.h"
#include "standin_options.h"

namespace {

// Replies carry a whole fragment's wave; allow long fragments at high rates.
constexpr int kMaxMessageBytes = 64 * 1024 * 1024;
constexpr auto kShutdownGrace = std::chrono::seconds(2);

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
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(options.port), grpc::InsecureServerCredentials(),
                             &bound_port);
    builder.SetMaxSendMessageSize(kMaxMessageBytes);
    builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
    builder.RegisterService(&service);
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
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
