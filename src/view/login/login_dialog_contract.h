#pragma once

#include <QString>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel::LoginDialogContract {

class ViewInterface : public BaseViewInterface {
public:
    // 0 loading, 1 shown, 2 load failed, 3 expired.
    virtual void SetQrState(int state) = 0;
    // False when the link cannot be drawn (too long for any code).
    virtual bool ShowQrCode(const QString& url) = 0;
    virtual void LoginSuccess() = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;

    virtual void RefreshQr() = 0;
    virtual void StopQueryQr() = 0;
};

}  // namespace quorvel::LoginDialogContract
