#pragma once

#include <QString>

class QIODevice;
class QSaveFile;

// Path texts, content digests, trash and rename. Stateless; safe from any thread.
namespace quorvel::FileUtil {

// Creates the folder with all missing parents when it does not exist; a failure
// is left for whoever then uses the folder.
void EnsureDir(const QString& dir);

// MD5 of the device's content as 32 lowercase hex digits; empty when it cannot be
// opened. The device must not be open yet: it is opened and closed here.
QString DeviceMd5(QIODevice& device);
QString FileMd5(const QString& path);
// Exact, case-sensitive comparison with the expected digest text.
bool FileMd5Equals(const QString& path, const QString& expected_md5);

QString AddSuffix(const QString& path, const QString& suffix);
QString AbsolutePath(const QString& path);
QString ParentDir(const QString& path);
QString FileBaseName(const QString& path);
QString Suffix(const QString& path);

// The following look only at "/" and treat "\" as an ordinary character.
QString DotSuffix(const QString& text);
QString StemFromPath(const QString& text);
QString NameBeforeDot(const QString& text);
QString FileNameFromPath(const QString& text);

QString ToNativeSeparators(const QString& path);
bool MoveToTrash(const QString& path);
// Renames source to target; with `overwrite` an existing target is removed first.
bool ReplaceFile(const QString& source, const QString& target, bool overwrite);

// Puts what was written to `file` in place only when all of it reached the
// disk. A write that fails when the buffer is flushed (a full disk) shows only
// there: QSaveFile::commit() alone would rename the cut file over the old one.
bool CommitWhole(QSaveFile& file);
// Replaces the file at `path` with `bytes` in one rename; whatever was there
// stays whole when anything fails.
bool WriteWhole(const QString& path, const QByteArray& bytes);

}  // namespace quorvel::FileUtil
