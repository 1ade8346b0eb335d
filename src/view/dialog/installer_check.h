#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

struct AppVersionInfo;

// The installer an update offers, checked and handed to the desktop.
namespace InstallerCheck {

// The installer's file name: the last segment of the address's path (a query is
// no part of it); empty when that is no plain file name.
QString FileName(const QString& url);

// True when the file's MD5 equals `md5` and, when `sha256` is given, its SHA-256
// equals that too: an MD5 alone can be forged. An empty `md5` never matches.
// Reads the file once, for both digests.
bool Matches(const QString& path, const QString& md5, const QString& sha256);

// Runs Matches on the global thread pool, so a large installer does not stall
// the window, and calls `done` with the answer on the GUI thread unless `owner`
// is gone by then.
void MatchesOffThread(QObject* owner, const QString& path, const AppVersionInfo& release,
                      std::function<void(bool matches)> done);

// Starts the hand-over script detached: it waits until this process has ended,
// then opens the installer `file_name` in `dir` with the desktop's opener. The
// installer itself is never executed by us. False when the script did not start
// or the desktop has no opener on PATH for it to run.
bool StartInstaller(const QString& dir, const QString& file_name);

}  // namespace InstallerCheck

}  // namespace quorvel
