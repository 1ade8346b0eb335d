#pragma once

#include <QString>

#include "quorvel_config.pb.h"

namespace quorvel {

// Holder of the app config file "brisel_quorvel3.config" for its single read.
class Config {
public:
    using RecentProjects = google::protobuf::RepeatedPtrField<proto::RecentProject>;

    Config() = default;
    ~Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The recent-project list of the file (possibly empty), or null when the file
    // is missing or cannot be opened or parsed. The list lives inside this holder.
    const RecentProjects* Load();

    const QString& Path() const { return path_; }

private:
    proto::AppConfig message_;
    QString path_;
};

}  // namespace quorvel
