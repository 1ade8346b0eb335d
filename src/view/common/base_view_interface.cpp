#include "view/common/base_view_interface.h"

namespace quorvel {

// The shared toast and loading indicator are wired in by the common widgets.
void BaseViewInterface::ShowToast(const QString&, int) {}
void BaseViewInterface::ShowLoading() {}
void BaseViewInterface::HideLoading() {}

}  // namespace quorvel
