/*
 * Sets up the rendering pipeline, passes requests to their handlers and takes everything down
 * again. SlThreadInit fills the stub and plugin tables, starts the scheduler and only then
 * connects to the request bus. From there a request goes through SlReqRendering to a stored
 * handler, which works on the shared state_; the scheduler and its tasks read the same state from
 * their own threads. The destructor runs the other way round: it stops the work, waits for the
 * tasks and then clears what they used.
 */
#include "models/rendering/work_rendering_provider.h"

#include <grpc/grpc.h>

#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/song_model_link.h"
#include "models/rendering/plugins/wr_cached_plugin.h"
#include "models/rendering/plugins/wr_cleaning_pattern_group_plugin.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_pattern_info_plugin.h"
#include "models/rendering/plugins/wr_quantified_plugin.h"
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "models/rendering/plugins/wr_shutdown_plugin.h"
#include "models/rendering/plugins/wr_sort_plugin.h"
#include "models/rendering/plugins/wr_split_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"
#include "models/rendering/rendering_handler_factory.h"
#include "models/rendering/rendering_handler_interface.h"
#include "models/rendering/rendering_url_table.h"
#include "models/rendering/work_rendering_scheduler.h"
#include "models/server/server_env_provider.h"
#include "util/singleton.h"

namespace quorvel {

namespace {

// These bounds match the cases of CreateRenderingHandler; a new type needs both, and a label in
// RequestTypeName.
constexpr int kFirstRequestType = 0;
constexpr int kLastRequestType = 5;

// The labels are used for the log line of SlReqRendering; a type outside 0 to 5 gets the default
// label and no handler.
const char* RequestTypeName(int type) {
    switch (type) {
    case 0:
        return "歌声合成";
    case 1:
        return "获取参数";
    case 2:
        return "跳转进度";
    case 3:
        return "更换Url";
    case 4:
        return "打断任务";
    case 5:
        return "释放资源";
    default:
        return "无";
    }
}

// The key is the plugin's kName, the same name tasks pass to FindPlugin. Adding a name twice
// destroys the earlier plugin, so the table must not be refilled while tasks hold pointers into
// it.
template <typename Plugin, typename... Args>
void AddPlugin(PluginTable& plugins, Args&&... args) {
    plugins[QByteArray(Plugin::kName)] = std::make_unique<Plugin>(std::forward<Args>(args)...);
}

}  // namespace

WorkRenderingProvider::WorkRenderingProvider(std::unique_ptr<AudioEngineLink> engine,
                                             std::unique_ptr<SongModelLink> model)
    : engine_(std::move(engine)), model_(std::move(model)) {}

WorkRenderingProvider::~WorkRenderingProvider() {
    // Both flags go up before the queues are emptied, so tasks between two steps stop at their
    // next check and the scheduler leaves its loop instead of taking another fragment.
    state_.shutdown.store(true);
    state_.release.store(true);
    {
        std::lock_guard<std::mutex> guard(state_.lock);
        state_.waiting.clear();
        state_.running.clear();
        state_.cache.Clear();
    }
    // Sent after the lock was held and let go: the scheduler has then either seen the release flag
    // or is already waiting and gets this signal.
    state_.wake.notify_all();
    // A hanging service would otherwise hold the quitting program up to the call
    // deadline; the cancelled tasks end without delivering.
    state_.calls.CancelAll();
    // Null when SlThreadInit never ran.
    if (scheduler_ != nullptr) {
        emit scheduler_->SnRelease();
        // Tasks reach into the state and the plugins: none may outlive them. The
        // scheduler's destructor waits for its thread and for every task.
        delete scheduler_;
        scheduler_ = nullptr;
    }
    // The plugins hold raw pointers to the engine and model links and to state_.calls, so they go
    // while those members still exist.
    state_.plugins.clear();
    handlers_.clear();
}

void WorkRenderingProvider::SlThreadInit() {
    // The TLS roots come from the bundle built into the program (see
    // GrpcChannelCredentials), never from a file the environment points at.
    grpc_init();
    RegisterFragmentFeatureMetaTypes();
    QV_DEBUG(LOG_CAT_RENDERING) << "1.0 Work合成主线程初始化";
    // Tasks read the plugin table without a lock, so it has to be complete before the scheduler
    // starts.
    InitGrpcRequest();
    InitPlugins();
    scheduler_ = new WorkRenderingScheduler(state_, this);
    scheduler_->start(QThread::HighestPriority);
    connect(scheduler_, &WorkRenderingScheduler::SnRelease, scheduler_, &WorkRenderingScheduler::SlRelease);
    connect(scheduler_, &WorkRenderingScheduler::SnRelease, scheduler_, &QThread::quit);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Connected after the setup, so a handler cannot meet a half-filled table. The signal below
    // comes last, so a listener may send a request at once.
    connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, this, &WorkRenderingProvider::SlReqRendering);
    emit bus->SnGrpcInitSuccess();
}

void WorkRenderingProvider::InitGrpcRequest() {
    const QByteArray target = Singleton<ServerEnvProvider>::Instance()->DefaultGrpcHostPort().toUtf8();
    QV_DEBUG(LOG_CAT_RENDERING) << "1.1 GRPC初始化，默认Url：" << QString::fromUtf8(target);
    // One endpoint is shared by the three entries. Rap metadata has no entry of its own, because
    // its calls take the route of the base entry.
    const std::shared_ptr<SynthesisEndpoint> endpoint = SynthesisEndpoint::ToAddress(target);
    for (const char* entry : {WRRequestBaseMetaDataPlugin::kName, WRRequestAdditionMetaDataPlugin::kName,
                              WRRequestWaveDataPlugin::kName}) {
        {
            std::lock_guard<std::mutex> guard(state_.lock);
            state_.stubs[QByteArray(entry)] = endpoint;
        }
        // The state's lock is released before the address table takes its own, so the two are not
        // nested here.
        RenderingUrlTable::Instance().Set(QByteArray(entry), QString::fromUtf8(target));
    }
}

void WorkRenderingProvider::InitPlugins() {
    PluginTable& plugins = state_.plugins;
    AddPlugin<WRQuantifiedPlugin>(plugins);
    AddPlugin<WRSplitPlugin>(plugins);
    AddPlugin<WRCleaningPatternGroupPlugin>(plugins);
    AddPlugin<WRMergeFragmentPlugin>(plugins, engine_.get(), model_.get());
    AddPlugin<WRPatternInfoPlugin>(plugins);
    AddPlugin<WRCachedPlugin>(plugins, engine_.get(), model_.get());
    AddPlugin<WREnqueueTaskPlugin>(plugins);
    // The request plugins share state_.calls, through which the destructor cancels the calls under
    // way.
    AddPlugin<WRRequestBaseMetaDataPlugin>(plugins, &state_.calls);
    AddPlugin<WRRequestRapMetaDataPlugin>(plugins, &state_.calls);
    AddPlugin<WRRequestAdditionMetaDataPlugin>(plugins, &state_.calls);
    AddPlugin<WRRequestWaveDataPlugin>(plugins, &state_.calls);
    AddPlugin<WRSortPlugin>(plugins);
    AddPlugin<WRDeliveryTaskPlugin>(plugins, engine_.get(), model_.get());
    AddPlugin<WRShutdownPlugin>(plugins);
    AddPlugin<WRStatisticsPlugin>(plugins);
}

RenderingHandlerInterface* WorkRenderingProvider::GetHandler(int type) {
    const auto it = handlers_.find(type);
    if (it != handlers_.end()) {
        return it->second.get();
    }
    if (type < kFirstRequestType || type > kLastRequestType) {
        return nullptr;
    }
    std::unique_ptr<RenderingHandlerInterface> handler = CreateRenderingHandler(type);
    if (handler == nullptr) {
        return nullptr;
    }
    // Taken before the move empties the unique_ptr. The object itself does not move, so the
    // pointer stays valid until handlers_ is cleared.
    RenderingHandlerInterface* raw = handler.get();
    handlers_.emplace(type, std::move(handler));
    return raw;
}

// The automatic connection delivers on the thread this object lives in, also for failures that
// tasks emit on pool threads, so the handler lookup needs no lock. The state's lock is not held
// here, since handlers take it themselves. A type without a handler is logged and dropped.
void WorkRenderingProvider::SlReqRendering(WorkRenderingRequestEvent event) {
    QV_DEBUG(LOG_CAT_RENDERING) << "Request Work Rendering，任务类型：" << QString::fromUtf8(RequestTypeName(event.type));
    if (RenderingHandlerInterface* handler = GetHandler(event.type)) {
        handler->handle(event.params, state_);
    }
}

}  // namespace quorvel
