#pragma once

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Moves waiting fragments into their running sets and starts a task for each on
// its own pool, at most six at a time over both task types. Between the types it
// serves the longer waiting queue, singing on a tie, choosing anew per fragment.
class WorkRenderingScheduler : public QThread {
    Q_OBJECT
public:
    static constexpr int kMaxThreads = 15;
    static constexpr int kRunningCap = 6;

    WorkRenderingScheduler(RenderingState& state, QObject* parent);
    // Waits for the thread to leave its loop and for every started task to
    // return, however long its call takes.
    ~WorkRenderingScheduler() override;

    // These three are called with the state's lock held.
    int PickTypeFair() const;
    bool IsWaitingEmpty() const;
    int RunningCount() const;

    // Null for a type other than 0 or 1.
    QRunnable* CreateTask(int type, const FragmentPtr& fragment);

signals:
    void SnRelease();

public slots:
    // Drops tasks not yet started and waits up to 2 s for the running ones.
    void SlRelease();

protected:
    void run() override;

private:
    RenderingState& state_;
    QThreadPool pool_;
    const int running_cap_ = kRunningCap;
};

}  // namespace quorvel
