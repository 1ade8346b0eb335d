#pragma once

#include <QString>

// The data root and its sub-folders. Everything the program writes on its own
// account lies below the root. Stateless: the root is decided anew on every call.
namespace quorvel::DataPaths {

// The program folder when an entry named "portable" lies beside the executable,
// else the per-user application-data folder (created on every call).
QString Root();

// Each accessor joins the root with its fixed folder name, creates the folder when
// missing and returns the path whether or not the creation succeeded.
QString AiTagDir();
QString AppUpdateDir();
QString AutoBackupDir();
QString BannerProjectDir();
QString ConfigDir();
QString DbDir();
QString HeadImgDir();
QString LogFileDir();
QString MaterialAuditionDir();
QString MaterialBeatDir();
QString MaterialBgmDir();
QString TaskFileDir();
QString TemplateProjectsDir();
QString VstFileDir();
QString SubDir(const QString& name);

// The platform's desktop folder; never created.
QString DesktopDir();

// Copies an imported audio file into "work_audio" under "<md5>.<suffix>" and
// returns the copy's path. A missing source returns the given path unchanged; a
// copy that cannot be made returns the empty text. An existing copy of the same
// content is reused, never overwritten.
QString CopyToWorkAudio(const QString& path);

}  // namespace quorvel::DataPaths
