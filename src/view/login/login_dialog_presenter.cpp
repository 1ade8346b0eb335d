/*
 * Runs the login as a chain of requests and answers over the ModelProvider's signals. RefreshQr()
 * asks for an anonymous token, or straight for a code if it has one; the code's arrival starts the
 * poll timer, and each tick either asks for the result or declares the code expired. The view is
 * not owned and must outlive the presenter.
 */
#include "view/login/login_dialog_presenter.h"

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {

namespace {

constexpr int kExpired = 800;
constexpr int kConfirmed = 803;
constexpr int kRefused = 804;

}  // namespace

LoginDialogPresenter::LoginDialogPresenter(LoginDialogContract::ViewInterface* view)
    : view_(view), clock_([] { return QDateTime::currentDateTime(); }) {}

// To be called once: a second call would connect each slot again, and every answer would be
// handled twice.
void LoginDialogPresenter::InitSn() {
    ModelProvider* bus = Bus();
    connect(bus, &ModelProvider::SnRepCorvaneLoginAnonymousSuccessByNet, this,
            &LoginDialogPresenter::SlLoginByCorvaneAnonymousSuccess);
    connect(bus, &ModelProvider::SnRepCorvaneGetQRCodeSuccessByNet, this, &LoginDialogPresenter::SlRefreshCorvaneQRSuccess);
    connect(bus, &ModelProvider::SnRepCorvaneQueryQRResultSuccessByNet, this,
            &LoginDialogPresenter::SlQueryQRResultSuccess);
    connect(bus, &ModelProvider::SnRepRefreshCorvaneQRFail, this, &LoginDialogPresenter::SlGetQRCodeFail);
    connect(&poll_timer_, &QTimer::timeout, this, &LoginDialogPresenter::SlRollQueryQRResult);
}

void LoginDialogPresenter::RefreshQr() {
    view_->SetQrState(0);
    // The token is kept for the presenter's lifetime, so only the first successful round asks for
    // one.
    if (temp_access_token_.isEmpty()) {
        emit Bus()->SnReqCorvaneLoginAnonymousByNet();
    } else {
        emit Bus()->SnReqCorvaneGetQRCodeByNet(temp_access_token_);
    }
}

void LoginDialogPresenter::StopQueryQr() { poll_timer_.stop(); }

void LoginDialogPresenter::SlLoginByCorvaneAnonymousSuccess(QString access_token) {
    temp_access_token_ = access_token;
    emit Bus()->SnReqCorvaneGetQRCodeByNet(temp_access_token_);
}

void LoginDialogPresenter::SlRefreshCorvaneQRSuccess(QString url_str, QString query_uni_key) {
    // A link that cannot be drawn ends as a failed load, before the key, deadline or timer are
    // touched.
    if (!view_->ShowQrCode(url_str)) {
        view_->SetQrState(2);
        return;
    }
    qr_key_ = query_uni_key;
    view_->SetQrState(1);
    // A code shown at 12:00:00 is polled while the clock is before 12:05:00; the first tick at or
    // after that time expires it.
    deadline_ = clock_().addSecs(kQrLifetimeSeconds);
    poll_timer_.start(poll_interval_ms_);
}

void LoginDialogPresenter::SlRollQueryQRResult() {
    if (clock_() < deadline_) {
        emit Bus()->SnReqCorvaneQueryQRResultByNet(temp_access_token_, qr_key_);
        return;
    }
    StopQueryQr();
    view_->SetQrState(3);
}

// Other codes change nothing here, so the timer simply asks again at its next tick.
void LoginDialogPresenter::SlQueryQRResultSuccess(QString, int stat_code) {
    if (confirmed_) {
        return;
    }
    if (stat_code == kExpired || stat_code == kRefused) {
        StopQueryQr();
        view_->SetQrState(3);
    } else if (stat_code == kConfirmed) {
        // Set before the call, because LoginSuccess() finishes the dialog that owns this
        // presenter.
        confirmed_ = true;
        view_->LoginSuccess();
    }
}

void LoginDialogPresenter::SlGetQRCodeFail(QString err_msg) {
    view_->ShowToast(err_msg, kToastError);
    view_->SetQrState(2);
}

}  // namespace quorvel
