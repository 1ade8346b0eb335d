#pragma once

#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

struct AppUpdateInfo;
struct AppVersionInfo;

namespace HomeWidgetContract {

// What the start page offers its presenter.
class ViewInterface : public BaseViewInterface {
public:
    // The crash-recovery question, the last step of the start-up chain.
    virtual void ShowRestProject() = 0;
    // The update offer for `release`, or straight on to the recovery question.
    virtual void ShowUpdateVersion(bool show_dialog, const AppVersionInfo& release) = 0;
    virtual void ShowAppEvents(const std::shared_ptr<AppUpdateInfo>& update_info) = 0;
    virtual void UpdateUserInfo() = 0;
    virtual void OnUserInfoLoaded(bool is_user_request) = 0;
    // The account refresh failed: a creation waiting for it asks for a login,
    // or, when the login was asked for by hand, is given up.
    virtual void OnUserInfoFailed(bool is_user_request) = 0;
    virtual void UpdateUserAvatar() = 0;
    virtual void ShowBlackUserDialog() = 0;
};

// The start page's presenter: consent flags, crash records, the account refresh
// and the update check.
class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;

    virtual QString GetLatestCrashDumpId() const = 0;
    // The work open at the last crash (0 for none); `clear` consumes it.
    virtual int TakeLatestCrashWorkId(bool clear) = 0;
    virtual bool IsNoMoreUploadCrashTips() const = 0;
    virtual bool IsCreateAgreementShown() const = 0;
    virtual bool IsUserAgreementAccepted() const = 0;
    virtual void SetCreateAgreementShown(bool shown) = 0;
    virtual void SetUserAgreementAccepted(bool accepted) = 0;
    virtual void SkipCrashUpload(const QString& dump_id) = 0;
    virtual void CheckAppUpdate() = 0;
    virtual void RefreshUserInfo(bool is_user_request) = 0;
    // Removes exactly the connections InitSn made, so no late reply reaches a
    // start page that is leaving.
    virtual void DisconnectSn() = 0;
};

}  // namespace HomeWidgetContract
}  // namespace quorvel
