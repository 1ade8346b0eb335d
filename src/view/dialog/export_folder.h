#pragma once

#include <QString>

namespace quorvel::ExportFolder {

// The folder an export or a server job proposes when the user has none: the
// Desktop where it exists, else the home folder (a fresh home has no Desktop,
// and the chooser cannot open a folder that is not there).
QString Proposed();
// `stored` while it is a folder, else Proposed().
QString StoredOr(const QString& stored);
// Empty when new files can go into `folder`; otherwise the message that says
// what is wrong with it, naming it.
QString Problem(const QString& folder);

}  // namespace quorvel::ExportFolder
