/*
 * Reads the app config file into the holder's protobuf message and returns a pointer to the
 * recent-project list inside it.
 */
#include "works/config/config.h"

#include <glog/logging.h>

#include <QFileInfo>

#include <fstream>

#include "util/data_paths.h"

namespace quorvel {

const Config::RecentProjects* Config::Load() {
    // Set before the checks, so Path() names the file even when Load returns null.
    path_ = DataPaths::ConfigDir() + QStringLiteral("/brisel_quorvel3.config");
    if (!QFileInfo::exists(path_)) {
        return nullptr;
    }
    std::ifstream stream(path_.toLocal8Bit().toStdString(), std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        LOG(ERROR) << "Fild open failed";
        return nullptr;
    }
    message_.Clear();
    const bool parsed = message_.ParseFromIstream(&stream);
    stream.close();
    return parsed ? &message_.recent_project_list() : nullptr;
}

}  // namespace quorvel
