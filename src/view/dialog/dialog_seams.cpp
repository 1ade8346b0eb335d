#include "view/dialog/dialog_seams.h"

namespace quorvel {

DialogSeams& DialogSeams::Get() {
    static DialogSeams seams;
    return seams;
}

}  // namespace quorvel
