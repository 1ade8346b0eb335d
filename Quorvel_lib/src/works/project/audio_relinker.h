#pragma once

#include <QString>

namespace quorvel {

// Finds a moved work-audio copy again. Copies are named after the MD5 of their
// content, so an audio file in the project's folder whose digest equals the base
// name of the missing path is that copy. Only small folders are searched.
class AudioRelinker {
public:
    // The path to use for a stored path that names no file: the last matching
    // file of the project's folder, or the stored path itself.
    static QString Relink(const QString& stored_path, const QString& project_path);
};

}  // namespace quorvel
