/*
 * Runs the loop that turns waiting fragments into pool tasks. Under the state's lock it picks a
 * queue, moves the first fragment into the running set and creates the task; the pool starts it
 * after the lock is released. With nothing waiting or the cap reached, the loop sleeps on
 * state_.wake until a finished task or another change signals it. It ends when the release flag is
 * set, which must happen before this object is destroyed.
 */
#include "models/rendering/work_rendering_scheduler.h"

#include "models/log/log_line.h"
#include "models/rendering/wr_parameter_task.h"
#include "models/rendering/wr_singing_task.h"

namespace quorvel {

namespace {
constexpr int kReleaseWaitMs = 2000;
}

WorkRenderingScheduler::WorkRenderingScheduler(RenderingState& state, QObject* parent)
    : QThread(parent), state_(state) {
    // The cap counts fragments in the running sets, not threads. A release can empty those sets
    // while old tasks still run, so the pool has more threads than the cap.
    pool_.setMaxThreadCount(kMaxThreads);
}

WorkRenderingScheduler::~WorkRenderingScheduler() {
    // The thread is waited for first, because run() may still be adding tasks to the pool.
    wait();
    pool_.waitForDone();
}

int WorkRenderingScheduler::PickTypeFair() const {
    int candidate = -1;
    qsizetype longest = -1;
    for (const auto& [type, queue] : state_.waiting) {
        // The strict comparison keeps the first type on a tie: sizes 3 and 3 give the first, 2 and
        // 5 the second. Empty queues count too, so callers check IsWaitingEmpty before taking a
        // fragment.
        if (queue.size() > longest) {
            candidate = type;
            longest = queue.size();
        }
    }
    return candidate;
}

bool WorkRenderingScheduler::IsWaitingEmpty() const {
    for (const auto& entry : state_.waiting) {
        if (!entry.second.isEmpty()) {
            return false;
        }
    }
    return true;
}

// Summed over both types: 4 singing and 2 parameter fragments reach the cap of 6.
int WorkRenderingScheduler::RunningCount() const {
    std::size_t count = 0;
    for (const auto& entry : state_.running) {
        count += entry.second.size();
    }
    return static_cast<int>(count);
}

// The pool deletes the task after it has run, as is the default for a QRunnable.
QRunnable* WorkRenderingScheduler::CreateTask(int type, const FragmentPtr& fragment) {
    switch (type) {
    case WRSingingTask::kTaskType:
        return new WRSingingTask(state_, fragment);
    case WRParameterTask::kTaskType:
        return new WRParameterTask(state_, fragment);
    default:
        return nullptr;
    }
}

void WorkRenderingScheduler::run() {
    QV_DEBUG(LOG_CAT_RENDERING) << "6.0 Scheduler初始化，当前任务出队策略为：Fair Mode（出队公平）";
    for (;;) {
        if (state_.release.load()) {
            QV_DEBUG(LOG_CAT_RENDERING) << "Release Scheduler线程退出";
            return;
        }
        QRunnable* task = nullptr;
        {
            std::unique_lock<std::mutex> guard(state_.lock);
            if (IsWaitingEmpty() || RunningCount() >= running_cap_) {
                // Tested under the lock the destructor takes before its broadcast,
                // so that broadcast cannot fall between this test and the wait.
                if (!state_.release.load()) {
                    state_.wake.wait(guard);
                }
                // Every wake-up tests all conditions again, since it may be spurious or bring no
                // work.
                continue;
            }
            const int type = PickTypeFair();
            FragmentList& queue = state_.waiting[type];
            const FragmentPtr fragment = queue.takeFirst();
            state_.running[type][fragment->HashId()] = fragment;
            // Made under the lock, so that a release emptying the running sets
            // comes either before the fragment was taken or after the task knows it.
            task = CreateTask(type, fragment);
        }
        // Started outside the lock, which the task itself needs.
        if (task != nullptr) {
            pool_.start(task, 0);
        }
    }
}

void WorkRenderingScheduler::SlRelease() {
    pool_.clear();
    // This wait is bounded; the destructor waits again without a limit.
    pool_.waitForDone(kReleaseWaitMs);
    QV_DEBUG(LOG_CAT_RENDERING) << "Release Scheduler释放完成";
}

}  // namespace quorvel
