#pragma once

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>

#include "view/login/login_dialog_contract.h"

namespace quorvel {

// The QR login: an anonymous token, a QR key and its link, then a poll a second
// until the phone confirms (803), the code expires (800, 804, or 300 s) or the
// dialog closes.
class LoginDialogPresenter : public LoginDialogContract::PresenterInterface {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kQrLifetimeSeconds = 300;
    static constexpr int kPollIntervalMs = 1000;

    explicit LoginDialogPresenter(LoginDialogContract::ViewInterface* view);

    void LoadData() override { RefreshQr(); }
    void InitSn() override;
    void RefreshQr() override;
    void StopQueryQr() override;

    // Tests pin the time and shorten the poll interval.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void SetPollInterval(int ms) { poll_interval_ms_ = ms; }
    bool IsPolling() const { return poll_timer_.isActive(); }

public slots:
    void SlLoginByCorvaneAnonymousSuccess(QString access_token);
    void SlRefreshCorvaneQRSuccess(QString url_str, QString query_uni_key);
    void SlQueryQRResultSuccess(QString tips, int stat_code);
    void SlGetQRCodeFail(QString err_msg);
    void SlRollQueryQRResult();

private:
    LoginDialogContract::ViewInterface* view_;
    QString temp_access_token_;
    QString qr_key_;
    QDateTime deadline_;
    QTimer poll_timer_;
    Clock clock_;
    int poll_interval_ms_ = kPollIntervalMs;
    // Set by the first 803: polls still in flight answer after it and are ignored.
    bool confirmed_ = false;
};

}  // namespace quorvel
