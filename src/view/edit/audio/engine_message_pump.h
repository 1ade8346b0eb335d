#pragma once

#include <QObject>
#include <QTimer>

namespace quorvel {

// The engine posts its JUCE messages (asynchronous graph rebuilds, device-change
// broadcasts, the plug-in connection's callbacks, export completion) to JUCE's
// queue, whose own loop never runs here; this drains it from the Qt event loop of
// the GUI thread, which is the engine's message thread.
class EngineMessagePump : public QObject {
    Q_OBJECT
public:
    explicit EngineMessagePump(QObject* parent = nullptr);

    void Start();
    void Stop();
    bool IsRunning() const { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace quorvel
