#pragma once

#include <QString>

namespace quorvel {

// folder + the platform separator + file_name, when file_name is a plain file
// name that stays inside the folder; empty otherwise. File names taken from
// server text (image addresses, checksums) go through here before anything is
// written or deleted under them.
QString ContainedFilePath(const QString& folder, const QString& file_name);

}  // namespace quorvel
