#pragma once

#include <QString>

namespace quorvel {

// The base of every view contract. Whoever creates a view calls InitView, then
// InitData. ShowToast, ShowLoading and HideLoading are implemented here once for
// all views, on the shared toast and loading indicator.
class BaseViewInterface {
public:
    virtual ~BaseViewInterface() = default;

    virtual void InitView() = 0;
    // Connects the hubs the view handles itself.
    virtual void InitData() = 0;
    virtual void ShowToast(const QString& text, int level);
    virtual void ShowLoading();
    virtual void HideLoading();
};

}  // namespace quorvel
