#include "view/edit/audio/engine_message_pump.h"

#include "audio/context/message_dispatch.h"

namespace quorvel {

namespace {
// Short enough that a graph rebuild or a plug-in command waits no longer than a
// device block; the step returns at once when nothing is queued.
constexpr int kPumpIntervalMs = 5;
}  // namespace

EngineMessagePump::EngineMessagePump(QObject* parent) : QObject(parent) {
    timer_.setInterval(kPumpIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [] { audio::DispatchEngineMessages(); });
}

void EngineMessagePump::Start() { timer_.start(); }

void EngineMessagePump::Stop() { timer_.stop(); }

}  // namespace quorvel
