#include "quorvel_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLockFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "audio/context/jack_preparation.h"
#include "models/account/user_account.h"
#include "models/log/log_line.h"
#include "models/log/rendering_log_message_handler.h"
#include "models/provider/model_provider.h"
#include "models/server/server_env_provider.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/service/module_registry.h"
#include "models/service/singer_module_service.h"
#include "models/service/tools_module_service.h"
#include "models/singer/singer_handle.h"
#include "models/startup/open_file_center.h"
#include "models/startup/startup_seams.h"
#include "models/works/user_work_center.h"
#include "platform/crash_records.h"
#include "platform/platform_integration.h"
#include "probe/startup_probe.h"
#include "util/app_identity.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/popup_key_holder.h"
#include "view/common/program_font.h"
#include "view/common/qt_translations.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/common/window_focus_keeper.h"
#include "view/util/dialog_placement.h"
#include "view/util/stray_click_guard.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/home/home_manager.h"
#include "view/home/home_widget.h"
#include "view/monitor/app_monitor_control.h"

namespace quorvel {

namespace {

QString FirstArgument(int argc, char** argv) {
    return QuorvelApplication::ProjectPathArgument(argc, argv);
}

// A handed-over path comes from another process: only an existing project file is
// acted on.
bool IsProjectFile(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    return info.isFile() && (suffix == QLatin1String("qvp3") || suffix == QLatin1String("qvp"));
}

}  // namespace

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromUtf8(app_identity::kOrganizationName));
    setOrganizationDomain(QString::fromUtf8(app_identity::kOrganizationDomain));
    setApplicationName(QString::fromUtf8(app_identity::kApplicationName));
    setDesktopFileName(QString::fromUtf8(app_identity::kDesktopFileName));
    setApplicationVersion(QString::fromUtf8(app_identity::kApplicationVersion));
    // The program ends only through its orderly quits (the start page's and the
    // editor window's). Between the start page closing and the editor showing no
    // window is visible, and a nested loop (the credential store's) must not end
    // the program either.
    setQuitOnLastWindowClosed(false);
    setQuitLockEnabled(false);
    installEventFilter(new WindowFocusKeeper(this));
    installEventFilter(new DialogPlacement(this));
    installEventFilter(new StrayClickGuard(this));
    installEventFilter(new PopupKeyHolder(this));
    ProgramFont::Apply();
    QtTranslations::Install(this);
}

// The lock is kept until the process ends; the operating system drops it then.
QuorvelApplication::~QuorvelApplication() = default;

bool QuorvelApplication::IsUsablePathText(const QString& text) {
    return !text.isNull() && text.size() > 2;
}

QString QuorvelApplication::ProjectPathArgument(int argc, char** argv) {
    const QString text = argc >= 2 && argv[1] != nullptr ? QString::fromLocal8Bit(argv[1]) : QString();
    // A path typed relative to a terminal's folder means nothing to the running
    // instance, whose folder differs, nor to the work list of a later start.
    if (!IsUsablePathText(text) || !QDir::isRelativePath(text)) {
        return text;
    }
    return QDir::cleanPath(QFileInfo(text).absoluteFilePath());
}

bool QuorvelApplication::InitQuorvel(int argc, char** argv) {
    auto* lock = new QLockFile(OpenFileCenter::InstanceDir() + QStringLiteral("/quorvel.lock"));
    // Only a lock whose owner has ended is stale, however long the owner has run.
    lock->setStaleLockTime(0);
    const bool locked = lock->tryLock(0);
    const bool several_allowed = QString::fromUtf8(app_identity::kApplicationVersion).contains(QLatin1String("internal"));
    if (!locked && !several_allowed) {
        delete lock;
        const QString path = FirstArgument(argc, argv);
        if (IsUsablePathText(path)) {
            Singleton<OpenFileCenter>::Instance()->WriteFile(path);
        }
        QV_CRITICAL(LOG_CAT_APP) << "warn! warn! warn! ---------studio is running--------------";
        return false;
    }
    instance_lock_ = locked ? lock : nullptr;
    if (!locked) {
        delete lock;
    }
    argc_ = argc;
    argv_ = argv;
    // The sound device's clients open while the providers and the start page are made.
    audio::PreparedJack::Start();

    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->CreateProvider(kLocalProvider, false);
    Singleton<ServerEnvProvider>::Instance()->Reset();
    // Connected before the provider exists: it reports ready as soon as its thread runs.
    stage_trigger_ = connect(bus, &ModelProvider::SnNetworkInitSuccess, this, &QuorvelApplication::StartInitGrpc);
    bus->CreateProvider(kNetworkProvider, true);
    return true;
}

void QuorvelApplication::StartInitGrpc() {
    disconnect(stage_trigger_);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    stage_trigger_ = connect(bus, &ModelProvider::SnGrpcInitSuccess, this, &QuorvelApplication::StartInitBase);
    bus->CreateProvider(kRenderingProvider, true);
}

void QuorvelApplication::StartInitBase() {
    disconnect(stage_trigger_);
    InitBaseServices();
    InitBaseModules();
    const QString path = FirstArgument(argc_, argv_);
    if (IsUsablePathText(path)) {
        emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(path);
    }
}

void QuorvelApplication::InitBaseServices() {
    Singleton<ModelProvider>::Instance()->CreateBaseProviders();
    InstallRenderingLogMessageHandler();
    Singleton<AppMonitorControl>::Instance();
    Singleton<QvToast>::Instance();
    Singleton<SingerHandle>::Instance();
    Singleton<UserAccount>::Instance();
    FollowCurrentWorkForCrashes(*Singleton<UserWorkCenter>::Instance(), PlatformIntegration::Instance());
    // Without the credential store every start asks for the login again: say why.
    // Queued: the start page finds out while it is being built, before it shows.
    connect(
        Singleton<UserAccount>::Instance(), &UserAccount::SnTokenStoreUnavailable, this,
        [] { Singleton<QvToast>::Instance()->Show(kToastInfo, QStringLiteral("系统凭据存储不可用，登录状态只保留到本次退出")); },
        Qt::QueuedConnection);
    Singleton<UserWorkCenter>::Instance()->OpenWork(UserWorkCenter::WorkOpenType::New, -1, QString());
    InstallAudioFacade();
}

void QuorvelApplication::InstallAudioFacade() {
    // Both halves set their engine hooks on creation, before the engine exists.
    Singleton<AudioControl>::Instance();
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    StartupSeams& seams = StartupSeams::Get();
    seams.start_audio_engine = [bridge] { return bridge->CreateAudioSdk(); };
    seams.stop_audio_engine = [bridge] { bridge->DestroyAudioSdk(); };
}

void QuorvelApplication::InitBaseModules() {
    RegisterProjectFileAssociation();
    Init3rdParty();
    ModuleRegistry::Register(QByteArray(HomeManager::staticMetaObject.className()), &HomeManager::Create);
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnQuitApplicationByHomeService, this,
            &QuorvelApplication::QuitApplication);
    Singleton<CreateModuleService>::Instance();
    Singleton<SingerModuleService>::Instance();
    Singleton<ToolsModuleService>::Instance();
    RemoveReadmeFiles();

    HomeManager* home = ModuleRegistry::Get<HomeManager>();
    auto* widget = new HomeWidget();
    home->SetWidget(widget);
    StartupProbe::InstallIfAsked(this);
    emit Singleton<HomeModuleService>::Instance()->SnShowHomePageByHomeService();

    Singleton<OpenFileCenter>::Instance()->RemoveFile();
    hand_over_timer_ = new QTimer(this);
    hand_over_timer_->setInterval(500);
    connect(hand_over_timer_, &QTimer::timeout, this, &QuorvelApplication::PollHandOverFile);
    hand_over_timer_->start();
}

void QuorvelApplication::Init3rdParty() {
    // Copied here: the hook must not be read from the pool thread while start-up
    // may still set hooks on this one.
    std::function<void()> load = StartupSeams::Get().load_pronunciation;
    (void)QtConcurrent::run([load] { load(); });
}

void QuorvelApplication::RemoveReadmeFiles() {
    for (const char* name : {"README.txt", "GPL-V3.txt", "LGPL-v3.txt"}) {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo(path).isFile()) {
            QFile::remove(path);
        }
    }
}

void QuorvelApplication::RegisterProjectFileAssociation() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    if (bus->GetIntSetting("preferences", "file_type_5", 0) != 0) {
        return;
    }
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/qvp_win.ico");
    if (PlatformIntegration::Instance().RegisterFileAssociation(QCoreApplication::applicationFilePath(), icon)) {
        bus->SetSetting("preferences", "file_type_5", 1);
    }
}

void QuorvelApplication::PollHandOverFile() {
    OpenFileCenter* center = Singleton<OpenFileCenter>::Instance();
    if (!center->FileExists()) {
        return;
    }
    const QString text = center->ReadFile();
    if (!IsUsablePathText(text)) {
        return;
    }
    center->RemoveFile();
    if (IsProjectFile(text)) {
        emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(text);
    }
}

bool QuorvelApplication::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        const QString name = static_cast<QFileOpenEvent*>(event)->file();
        if (IsUsablePathText(name)) {
            emit Singleton<HomeModuleService>::Instance()->SnOpenProgramWorkPath(name);
        }
    }
    return QApplication::event(event);
}

void QuorvelApplication::QuitApplication() {
    emit Singleton<ModelProvider>::Instance()->SnRelease();
    Singleton<QvToast>::Instance()->Release();
    // A busy indicator still up would outlive the application object.
    Singleton<QvLoading>::Instance()->Finish();
    StartupSeams::Get().stop_audio_engine();
    QCoreApplication::exit(0);
}

}  // namespace quorvel
