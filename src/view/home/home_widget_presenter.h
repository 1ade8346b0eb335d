#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>

#include "view/home/home_widget_contract.h"

namespace quorvel {

struct AppUpdateInfo;

// The start page's presenter. It keeps no state of its own: the flags live in
// setting.ini, the account in UserAccount.
class HomeWidgetPresenter : public HomeWidgetContract::PresenterInterface {
    Q_OBJECT
public:
    explicit HomeWidgetPresenter(HomeWidgetContract::ViewInterface* view);

    void LoadData() override;
    void InitSn() override;
    QString GetLatestCrashDumpId() const override;
    int TakeLatestCrashWorkId(bool clear) override;
    bool IsNoMoreUploadCrashTips() const override;
    bool IsCreateAgreementShown() const override;
    bool IsUserAgreementAccepted() const override;
    void SetCreateAgreementShown(bool shown) override;
    void SetUserAgreementAccepted(bool accepted) override;
    void SkipCrashUpload(const QString& dump_id) override;
    void CheckAppUpdate() override;
    void RefreshUserInfo(bool is_user_request) override;
    void DisconnectSn() override;

public slots:
    void SlUpdateUserAvatarImg();
    void SlUserAtBlackList();
    void SlLoadUserInfoFail(bool is_user_request, QString err_msg);
    void SlLoadUserInfoSuccess(bool is_user_request);
    void SlCheckAppUpdateFail(QString err_msg);
    void SlCheckAppUpdateSuccess(std::shared_ptr<quorvel::AppUpdateInfo> version_info);

private:
    // Asks once per distinct picture of the reply for the ones not on disk yet.
    static void PrefetchEventPictures(const AppUpdateInfo& info);

    HomeWidgetContract::ViewInterface* view_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace quorvel
