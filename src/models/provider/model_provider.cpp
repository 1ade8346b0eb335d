/*
 * Creates, looks up and releases the application's providers, each built by the factory for its
 * type number. CreateProvider stores the provider in a map guarded by a read-write lock and can
 * give it a thread of its own. SnRelease on the model empties that map, passes the signal on to
 * the providers and waits a limited time for their threads. The settings calls go through the same
 * map to the LocalProvider and yield a fallback while it is absent.
 */
#include "models/provider/model_provider.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <array>

#include "models/database/database_provider.h"
#include "models/log/log_line.h"
#include "models/network/network_provider.h"
#include "models/provider/proto_provider.h"
#include "models/rendering/plugins/audio_context_engine_link.h"
#include "models/rendering/plugins/current_work_model_link.h"
#include "models/rendering/work_rendering_provider.h"
#include "models/resource/resource_provider.h"
#include "models/settings/local_provider.h"

namespace quorvel {

namespace {

template <typename T>
ModelProviderInterface* Make() {
    return new T();
}

// The rendering pipeline reaches the process's audio engine and current work.
ModelProviderInterface* MakeRenderingProvider() {
    return new WorkRenderingProvider(std::make_unique<AudioContextEngineLink>(),
                                     std::make_unique<CurrentWorkModelLink>());
}

constexpr int kProviderTypes = 6;

// The index is the provider type, so the order of the list matters: entry 1 builds
// NetworkProvider. The array is shared by all ModelProvider objects.
std::array<ModelProvider::Factory, kProviderTypes>& Factories() {
    static std::array<ModelProvider::Factory, kProviderTypes> factories = {
        &MakeRenderingProvider,        &Make<NetworkProvider>, &Make<LocalProvider>,
        &Make<ProtoProvider>,         &Make<ResourceProvider>, &Make<DatabaseProvider>,
    };
    return factories;
}

// Provider threads end within the release, not after the program: one still
// running at exit tears its network manager or channel down against statics and
// singletons already destroyed. A thread stuck in a call gives up the wait, bounded.
void JoinProviderThreads(const QList<QPointer<QThread>>& threads) {
    constexpr int kJoinMs = 3000;
    // One deadline covers all the threads together: if the first takes 2000 ms, the rest have 1000
    // ms between them.
    QDeadlineTimer deadline(kJoinMs);
    for (const QPointer<QThread>& thread : threads) {
        // A thread cannot wait for itself, and the QPointer is null once the thread object has
        // been deleted.
        if (thread.isNull() || thread == QThread::currentThread()) {
            continue;
        }
        if (!thread->wait(deadline)) {
            QV_WARNING(LOG_CAT_APP) << "a provider thread did not end within" << kJoinMs << "ms of its release";
        }
    }
}

}  // namespace

ModelProvider::ModelProvider() {
    RegisterBusTypes();
    connect(this, &ModelProvider::SnRelease, this, &ModelProvider::SlRelease);
}

// A queued signal copies its arguments through their meta-types, so these are registered in the
// constructor, before this object can create a provider.
void ModelProvider::RegisterBusTypes() {
    qRegisterMetaType<WorkRenderingRequestEvent>("quorvel::WorkRenderingRequestEvent");
    qRegisterMetaType<WorkRenderingResponseEvent>("quorvel::WorkRenderingResponseEvent");
    qRegisterMetaType<std::shared_ptr<UserWorkInfo>>();
    qRegisterMetaType<QList<std::shared_ptr<UserWorkInfo>>>();
    qRegisterMetaType<QList<int>>();
    qRegisterMetaType<ChatRequestInfo>();
    qRegisterMetaType<std::shared_ptr<ChatInfo>>();
    qRegisterMetaType<NetworkProvider::UPLOAD_TYPE>();
    qRegisterMetaType<NetworkProvider::DOWNLOAD_TYPE>();
    qRegisterMetaType<QList<std::shared_ptr<DebugServerInfo>>>();
    qRegisterMetaType<std::shared_ptr<AppUpdateInfo>>();
    qRegisterMetaType<std::shared_ptr<DownloadHandle>>();
    qRegisterMetaType<QList<std::shared_ptr<MaterialData>>>();
    qRegisterMetaType<QList<std::shared_ptr<TemplateWorkInfo>>>();
}

void ModelProvider::SetFactory(int type, Factory factory) {
    if (type >= 0 && type < kProviderTypes) {
        Factories()[static_cast<size_t>(type)] = factory;
    }
}

// Create a type only once between releases: insert replaces the stored pointer, and SlRelease
// reaches just what the map holds.
void ModelProvider::CreateProvider(int type, bool own_thread) {
    if (type < 0 || type >= kProviderTypes) {
        return;
    }
    ModelProviderInterface* provider = Factories()[static_cast<size_t>(type)]();
    if (provider == nullptr) {
        return;
    }
    QThread* thread = nullptr;
    if (own_thread) {
        thread = new QThread();
        // Only an object without a parent can be moved. `started` is emitted in the new thread,
        // where the provider now lives, so SlThreadInit runs there as well.
        provider->moveToThread(thread);
        connect(thread, &QThread::started, provider, &ModelProviderInterface::SlThreadInit);
        connect(provider, &ModelProviderInterface::SnRelease, thread, &QThread::quit);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // The ending thread still carries out deferred deletes, so the provider is destroyed in
        // its own thread.
        connect(thread, &QThread::finished, provider, &QObject::deleteLater);
    } else {
        connect(provider, &ModelProviderInterface::SnRelease, provider, &QObject::deleteLater);
    }
    {
        // Stored before the thread starts, so its own set-up already finds it.
        QWriteLocker guard(&map_lock_);
        providers_.insert(type, provider);
    }
    if (thread != nullptr) {
        thread->start(QThread::InheritPriority);
    }
}

void ModelProvider::CreateBaseProviders() {
    CreateProvider(kProtoProvider, true);
    CreateProvider(kResourceProvider, true);
    CreateProvider(kDatabaseProvider, true);
}

// The lock covers the lookup only; the returned pointer must not be used after the provider's
// release.
ModelProviderInterface* ModelProvider::Provider(int type) const {
    QReadLocker guard(&map_lock_);
    return providers_.value(type, nullptr);
}

void ModelProvider::SlRelease() {
    // Swapped out under the lock but signalled outside it, since a provider that looks something
    // up while being released would block on the write lock. A second release finds an empty map.
    QMap<int, ModelProviderInterface*> released;
    {
        QWriteLocker guard(&map_lock_);
        released.swap(providers_);
    }
    QList<QPointer<QThread>> ending;
    for (ModelProviderInterface* provider : std::as_const(released)) {
        if (provider != nullptr) {
            // The thread is noted before the signal, because the provider may be gone once its
            // thread ends. The waiting starts only after the last signal, so the threads wind down
            // side by side.
            if (provider->thread() != thread()) {
                ending.append(provider->thread());
            }
            emit provider->SnRelease();
        }
    }
    JoinProviderThreads(ending);
}

template <typename Result, typename Read>
Result ModelProvider::WithSettings(Result fallback, Read read) const {
    // The lock is held while `read` runs, so a release cannot remove the settings provider midway.
    // `read` must not create or release providers, as both need the write lock.
    QReadLocker guard(&map_lock_);
    auto* settings = qobject_cast<LocalProvider*>(providers_.value(kLocalProvider, nullptr));
    if (settings == nullptr) {
        return fallback;
    }
    return read(*settings);
}

bool ModelProvider::GetBoolSetting(const QByteArray& group, const QByteArray& key, bool default_value) const {
    return WithSettings(default_value, [&](LocalProvider& s) { return s.GetBool(group, key, default_value); });
}

int ModelProvider::GetIntSetting(const QByteArray& group, const QByteArray& key, int default_value) const {
    return WithSettings(default_value, [&](LocalProvider& s) { return s.GetInt(group, key, default_value); });
}

double ModelProvider::GetDoubleSetting(const QByteArray& group, const QByteArray& key, double default_value) const {
    return WithSettings(default_value, [&](LocalProvider& s) { return s.GetDouble(group, key, default_value); });
}

QString ModelProvider::GetStringSetting(const QByteArray& group, const QByteArray& key,
                                        const QString& default_value) const {
    return WithSettings(default_value, [&](LocalProvider& s) { return s.GetString(group, key, default_value); });
}

QStringList ModelProvider::GetStringListSetting(const QByteArray& group, const QByteArray& key) const {
    return WithSettings(QStringList(), [&](LocalProvider& s) { return s.GetStringList(group, key); });
}

QByteArray ModelProvider::GetWindowGeometry(const QByteArray& default_value) const {
    return WithSettings(default_value, [&](LocalProvider& s) { return s.GetWindowGeometry(default_value); });
}

QVariant ModelProvider::GetProjectSingerList(const QByteArray& group, const QVariant& default_value) const {
    return WithSettings(QVariant(), [&](LocalProvider& s) { return s.GetProjectSingerList(group, default_value); });
}

void ModelProvider::SetSetting(const QByteArray& group, const QByteArray& key, const QVariant& value) {
    // The 0 only satisfies the template's result type. Without a settings provider the value is
    // dropped silently.
    WithSettings(0, [&](LocalProvider& s) {
        s.SetValue(group, key, value);
        return 0;
    });
}

}  // namespace quorvel
