#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel {

// Leaves the Qt event loop on SIGTERM or SIGINT, so that objects on main's stack
// (a QSharedMemory above all) are destroyed and release what they hold. System V
// segments would otherwise outlive a stopped probe.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    bool IsInstalled() const { return notifier_ != nullptr; }

private:
    void SlSignalArrived();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvel
