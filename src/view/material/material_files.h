#pragma once

#include <QString>

#include <functional>

class QObject;

namespace quorvel {

struct MaterialData;

// Where a material's files lie in the data folder, and whether they are intact.
// One naming rule serves the download, the check, the import and the drag.
namespace MaterialFiles {

// The title followed by the suffix of the address's path ("" when its last
// segment has no dot), with every character a file name can't hold turned
// into "_". A query or fragment of the address never enters the name.
QString FileName(const QString& title, const QString& url);

// The accompaniment of a "beat" (material_bgm) or the pattern file of any
// other type (material_beat); empty when no file name can be made.
QString MainFilePath(const MaterialData& material);
// The audition audio of a rhythm pattern (material_audition); empty likewise.
QString AuditionFilePath(const MaterialData& material);
// What the preview plays: the accompaniment, or a pattern's audition audio.
QString PreviewFilePath(const MaterialData& material);

// Whether the file exists and its MD5 equals `md5` exactly. The digest of a
// file is kept per path, size and modification time, so asking again about an
// unchanged file reads nothing. Safe from any thread.
bool FileIntact(const QString& path, const QString& md5);
// Whether every file the material needs is intact: the accompaniment for a
// "beat"; the audition audio and the pattern file otherwise.
bool IsDownloaded(const MaterialData& material);
// IsDownloaded answered to `done` on `context`'s thread: at once when every
// digest is known, else after the files were read on the global pool (a
// deleted context hears nothing).
void CheckDownloaded(const MaterialData& material, QObject* context, std::function<void(bool)> done);

}  // namespace MaterialFiles

}  // namespace quorvel
