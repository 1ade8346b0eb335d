/*
 * Turns SIGTERM and SIGINT into a normal exit from the Qt event loop. The handler writes a byte
 * into a socket pair, the notifier on the other end wakes the loop, and the slot calls quit from
 * ordinary code, where Qt functions may be used. A signal handler gets no object, so the pair is
 * global and only one instance may live at a time.
 */
#include "quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {
namespace {

int g_signal_pipe[2] = {-1, -1};

// Async-signal-safe: only writes one byte into the self-pipe.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0) {
        // notifier_ stays null, which tells IsInstalled and the destructor that no handlers were
        // set.
        return;
    }
    notifier_ = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignal::SlSignalArrived);

    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    if (notifier_ == nullptr) {
        return;
    }
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::close(g_signal_pipe[0]);
    ::close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
}

void QuitOnSignal::SlSignalArrived() {
    notifier_->setEnabled(false);
    char byte = 0;
    [[maybe_unused]] ssize_t got = ::read(g_signal_pipe[0], &byte, 1);
    QCoreApplication::quit();
}

}  // namespace quorvel
