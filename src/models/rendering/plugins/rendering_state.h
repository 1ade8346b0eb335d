#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "ai/engine/fragment_feature.h"
#include "models/rendering/plugins/in_flight_calls.h"
#include "models/rendering/plugins/reply_cache.h"
#include "models/rendering/plugins/synthesis_endpoint.h"
#include "works/bean/pattern_id.h"
#include "works/snapshot/work_snapshot.h"

namespace quorvel {

using FragmentPtr = std::shared_ptr<FragmentFeature>;
using FragmentList = QList<FragmentPtr>;
// Pattern to its fragments, ordered by pattern id.
using FragmentTable = std::map<PatternID, FragmentList>;
// Task type (0 singing, 1 parameters) to the fragments waiting for it.
using WaitingQueues = std::map<int, FragmentList>;
// Task type to the fragments a task is working on, by HashId.
using RunningSets = std::map<int, std::map<std::uint64_t, FragmentPtr>>;

// Base of the rendering provider's pipeline steps, held in its plugin table by name.
class WRPluginInterface {
public:
    explicit WRPluginInterface(QString name) : name_(std::move(name)) {}
    virtual ~WRPluginInterface() = default;
    WRPluginInterface(const WRPluginInterface&) = delete;
    WRPluginInterface& operator=(const WRPluginInterface&) = delete;
    const QString& Name() const { return name_; }

private:
    QString name_;
};

// Base of the four synthesis call steps: `calls` is where their calls register
// while under way (none: calls that cannot be cancelled).
class WRSynthesisCallPlugin : public WRPluginInterface {
public:
    WRSynthesisCallPlugin(QString name, InFlightCalls* calls) : WRPluginInterface(std::move(name)), calls_(calls) {}

protected:
    InFlightCalls* calls_;
};

// Entry name ("wr_request_base_meta_data_plugin", …) to the stub its calls use,
// with the channel under it.
using StubTable = std::map<QByteArray, std::shared_ptr<SynthesisEndpoint>>;
// Step name to the step; filled once before the scheduler starts.
using PluginTable = std::map<QByteArray, std::unique_ptr<WRPluginInterface>>;

// A step by name, cast to its class; null when absent or of another class.
template <class Plugin>
Plugin* FindPlugin(const PluginTable& plugins, const char* name) {
    auto it = plugins.find(QByteArray(name));
    return it == plugins.end() ? nullptr : dynamic_cast<Plugin*>(it->second.get());
}

// What the rendering provider's handlers, scheduler and tasks share. `lock`
// guards the stub table, the fragment table, the queues, the running sets and
// the cache; the flags are read without it; `wake` has the scheduler as its only
// waiter. The plugin table is written once before the scheduler starts and read
// without the lock afterwards.
struct RenderingState {
    StubTable stubs;
    PluginTable plugins;
    std::mutex lock;
    std::condition_variable wake;
    FragmentTable fragments;
    WaitingQueues waiting;
    RunningSets running;
    ReplyCache cache{ReplyCache::kDefaultCapacity};
    std::atomic_bool shutdown{false};
    std::atomic_bool release{false};
    // Releases so far. A task keeps the count it was made under: once a release
    // has forgotten its fragment it ends quietly, even after the next request has
    // lowered `shutdown` again.
    std::atomic<std::uint64_t> releases{0};
    // Cancelled only by a release and by the provider's end.
    InFlightCalls calls{shutdown, release};
    // The current request's id, sent as the trace id of every call; written by the
    // singing and parameter handlers under `lock`.
    QString request_id;
    // The work as the last singing or parameter request saw it; read on the
    // rendering thread only (the singer of a failed fragment's track).
    WorkSnapshotPtr work_snapshot;
};

}  // namespace quorvel
