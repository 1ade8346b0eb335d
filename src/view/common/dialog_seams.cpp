#include "view/common/dialog_seams.h"

namespace quorvel {
namespace {

// A plain pointer, constant-initialised: the root may set it while the program starts.
DialogSeams::MakeDefaults make_defaults = nullptr;

DialogSeams Defaults() { return make_defaults != nullptr ? make_defaults() : DialogSeams(); }

}  // namespace

DialogSeams& DialogSeams::Get() {
    static DialogSeams seams = Defaults();
    return seams;
}

void DialogSeams::Reset() { Get() = Defaults(); }

void DialogSeams::SetDefaults(MakeDefaults make) { make_defaults = make; }

}  // namespace quorvel
