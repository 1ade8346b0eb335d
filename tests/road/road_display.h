#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quorvel::road {

// The road's own screen: an Xvfb display of 1920×1080×24 on a number the server
// picks itself (-displayfd), with openbox managing its windows (maximising,
// focus, Alt+F4). Both are started here and stopped by their pids.
class RoadDisplay {
public:
    RoadDisplay() = default;
    RoadDisplay(const RoadDisplay&) = delete;
    RoadDisplay& operator=(const RoadDisplay&) = delete;
    ~RoadDisplay();

    // `environment` is the road's own (HOME, XDG_*); DISPLAY is added to it.
    void Start(QProcessEnvironment environment, int timeout_ms);
    void Stop();

    const QString& name() const { return name_; }

private:
    static void StopProcess(QProcess& process);

    QProcess server_;
    QProcess window_manager_;
    QString name_;
};

}  // namespace quorvel::road
