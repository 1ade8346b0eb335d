#pragma once

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

// The work every command edits: the one the editor shows at the moment of the call.
inline std::shared_ptr<Work> CurrentEditedWork() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

}  // namespace quorvel
