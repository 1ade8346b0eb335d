/*
 * Links the start page's view to the settings and the signal bus. Calls from the view become bus
 * signals or reads and writes of stored flags; replies come back through the connections InitSn
 * makes and end in calls on view_. Every outcome of the update check leads to either
 * ShowRestProject or ShowUpdateVersion, so the start-up chain behind it can go on. InitSn has to
 * run before the first request, or its reply finds no listener, and DisconnectSn ends the traffic.
 */
#include "view/home/home_widget_presenter.h"

#include <QFile>
#include <QSet>

#include "models/account/user_account.h"
#include "models/aitag/ai_tag_control.h"
#include "models/log/log_line.h"
#include "models/network/app_update_info.h"
#include "models/provider/model_provider.h"
#include "models/service/home_module_service.h"
#include "util/app_identity.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {

namespace {

// Values are stored under these exact names. Changing one makes the stored flag read as its
// default, so a consent already given would count as missing.
constexpr char kCrashGroup[] = "crash_with_log";
constexpr char kAccountGroup[] = "account_1";
constexpr char kCreateAgreementKey[] = "account_is_have_show_create_agreement1";
constexpr char kUserAgreementKey[] = "account_is_agree_user_agreement_and_privacy_policy";

}  // namespace

// The pointer is neither owned nor checked: the view must be non-null and stay alive as long as
// replies can arrive.
HomeWidgetPresenter::HomeWidgetPresenter(HomeWidgetContract::ViewInterface* view) : view_(view) {}

void HomeWidgetPresenter::LoadData() { RefreshUserInfo(false); }

// Each connection's handle is kept for DisconnectSn. Pair the two calls: a second InitSn in
// between would replace the handles while the first connections stayed live, and each reply would
// then be handled twice.
void HomeWidgetPresenter::InitSn() {
    HomeModuleService* home = Singleton<HomeModuleService>::Instance();
    ModelProvider* bus = Bus();
    connections_ = {
        connect(home, &HomeModuleService::SnUserCorvaneAvatarImgUpdateByHomeService, this,
                &HomeWidgetPresenter::SlUpdateUserAvatarImg),
        connect(home, &HomeModuleService::SnUserEventAtBlackListByHomeService, this,
                &HomeWidgetPresenter::SlUserAtBlackList),
        connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenFailByNet, this,
                &HomeWidgetPresenter::SlLoadUserInfoFail),
        connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet, this,
                &HomeWidgetPresenter::SlLoadUserInfoSuccess),
        connect(bus, &ModelProvider::SnRepCheckUpdateVersionFailByNet, this, &HomeWidgetPresenter::SlCheckAppUpdateFail),
        connect(bus, &ModelProvider::SnRepCheckUpdateVersionSuccessByNet, this,
                &HomeWidgetPresenter::SlCheckAppUpdateSuccess),
    };
}

void HomeWidgetPresenter::DisconnectSn() {
    for (const QMetaObject::Connection& connection : std::as_const(connections_)) {
        // Disconnecting by handle removes just this one link and leaves other listeners of the
        // same sender connected.
        disconnect(connection);
    }
    connections_.clear();
}

QString HomeWidgetPresenter::GetLatestCrashDumpId() const {
    return Bus()->GetStringSetting(kCrashGroup, "cl_latest_crash_dump_id", QString());
}

int HomeWidgetPresenter::TakeLatestCrashWorkId(bool clear) {
    const int id = Bus()->GetIntSetting(kCrashGroup, "cl_latest_crash_work_id", 0);
    // The id is read before it is reset, so the caller still gets it: with 42 stored, a call with
    // clear set returns 42 and the next call returns 0. A stored 0 needs no write.
    if (clear && id != 0) {
        Bus()->SetSetting(kCrashGroup, "cl_latest_crash_work_id", 0);
    }
    return id;
}

bool HomeWidgetPresenter::IsNoMoreUploadCrashTips() const {
    return Bus()->GetBoolSetting(kCrashGroup, "cl_is_nr_show_upload_crash_tips", false);
}

bool HomeWidgetPresenter::IsCreateAgreementShown() const {
    return Bus()->GetBoolSetting(kAccountGroup, kCreateAgreementKey, false);
}

bool HomeWidgetPresenter::IsUserAgreementAccepted() const {
    return Bus()->GetBoolSetting(kAccountGroup, kUserAgreementKey, false);
}

void HomeWidgetPresenter::SetCreateAgreementShown(bool shown) { Bus()->SetSetting(kAccountGroup, kCreateAgreementKey, shown); }

void HomeWidgetPresenter::SetUserAgreementAccepted(bool accepted) {
    Bus()->SetSetting(kAccountGroup, kUserAgreementKey, accepted);
}

// No crash data leaves the machine.
void HomeWidgetPresenter::SkipCrashUpload(const QString&) {}

void HomeWidgetPresenter::CheckAppUpdate() { emit Bus()->SnReqCheckUpdateVersionByNet(); }

void HomeWidgetPresenter::RefreshUserInfo(bool is_user_request) {
    // Loading is shown before the request goes out, so a reply delivered during the emit still
    // finds it up. The failure, success and black list slots each take it down again.
    view_->ShowLoading();
    emit Bus()->SnReqRefreshUserInfoWithCorvaneTokenByNet(false, is_user_request);
}

void HomeWidgetPresenter::SlUpdateUserAvatarImg() { view_->UpdateUserAvatar(); }

void HomeWidgetPresenter::SlUserAtBlackList() {
    view_->ShowBlackUserDialog();
    view_->HideLoading();
}

// A silent refresh fails without a toast; the message appears only when the user asked for the
// refresh and there is a text to show.
void HomeWidgetPresenter::SlLoadUserInfoFail(bool is_user_request, QString err_msg) {
    if (is_user_request && !err_msg.isEmpty()) {
        view_->ShowToast(err_msg, kToastError);
    }
    // Without a usable token the next login asks for both consents again.
    if (!Singleton<UserAccount>::Instance()->IsAccessTokenValid()) {
        SetCreateAgreementShown(false);
        SetUserAgreementAccepted(false);
    }
    view_->UpdateUserInfo();
    view_->HideLoading();
    // Comes last, when the consents are settled and the page shows the current account, since the
    // view may now ask for a login or give up a waiting creation.
    view_->OnUserInfoFailed(is_user_request);
}

void HomeWidgetPresenter::SlLoadUserInfoSuccess(bool is_user_request) {
    // A product login may be taken over without the user's id, and an account
    // without it counts as logged out: the page would show no login, go on with
    // nothing and ask the service again and again. It is a login that failed,
    // and nothing of it is kept.
    UserAccount* account = Singleton<UserAccount>::Instance();
    if (account->access_token().isEmpty() || account->refresh_token().isEmpty() || account->union_id().isEmpty()) {
        // Cleared before the failure path runs, because that path looks at the account's token to
        // decide about the consents and then refreshes the account display.
        account->ClearLoginTokens();
        SlLoadUserInfoFail(is_user_request, QStringLiteral("数据解析错误， 请稍后重试~"));
        return;
    }
    view_->OnUserInfoLoaded(is_user_request);
    view_->HideLoading();
}

// A failed check counts as no update: the error text is dropped and the chain moves on to the
// recovery question.
void HomeWidgetPresenter::SlCheckAppUpdateFail(QString) { view_->ShowRestProject(); }

void HomeWidgetPresenter::PrefetchEventPictures(const AppUpdateInfo& info) {
    QSet<QString> requested;
    for (const AppEventInfo& event : info.events) {
        if (event.image.isEmpty()) {
            continue;
        }
        // The name comes from server text: only a plain file name inside the
        // picture folder is ever written, the same file the banner shows.
        const QString name = FileUtil::FileNameFromPath(event.image);
        const QString local = UserAccount::LocalImagePath(event.image);
        // The set covers downloads asked for in this loop that are not on disk yet, which the
        // exists test alone would miss. Three events with pictures a, a and b, none stored, give
        // two requests.
        if (local.isEmpty() || requested.contains(local) || QFile::exists(local)) {
            continue;
        }
        requested.insert(local);
        emit Bus()->SnReqDownloadFileByNet(event.image, local, NetworkProvider::kDownloadEventPicture, name);
    }
}

void HomeWidgetPresenter::SlCheckAppUpdateSuccess(std::shared_ptr<AppUpdateInfo> version_info) {
    if (version_info == nullptr) {
        view_->ShowRestProject();
        return;
    }
    if (!version_info->events.isEmpty()) {
        PrefetchEventPictures(*version_info);
        view_->ShowAppEvents(version_info);
    }
    AITagControl* tag = Singleton<AITagControl>::Instance();
    QV_DEBUG(LOG_CAT_APP) << "ai tag::setTagUrl: " << version_info->ai_tag_url;
    tag->setTagUrl(version_info->ai_tag_url);
    QV_DEBUG(LOG_CAT_APP) << "ai tag::setTagMd5: " << version_info->ai_tag_md5;
    tag->setTagMd5(version_info->ai_tag_md5);

    const AppVersionInfo& release = version_info->latest;
    bool offer = false;
    // Only a newer build is offered, and ignoring holds for that one build. With version 10
    // running and 11 ignored, 11 is offered only if forced, while 12 is offered again. The default
    // -1 stands for nothing ignored.
    if (release.build_id > app_identity::kVersionCode) {
        const int ignored = Bus()->GetIntSetting("app_version", "app_version_ignore_version_code", -1);
        offer = release.forced || release.build_id != ignored;
    }
    // Called even when there is nothing to offer, because the view continues to the recovery
    // question from here.
    view_->ShowUpdateVersion(offer, release);
}

}  // namespace quorvel
