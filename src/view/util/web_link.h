#pragma once

#include <QString>

class QUrl;

namespace quorvel {

// Opens a web page from outside text in the system browser, only when it parses
// strictly as an http or https address with a host: a server cannot make the
// desktop open files, mail or other handlers. False when refused or when the
// system cannot open it (then said as OpenWithSystem says it).
bool OpenWebLink(const QString& address);

// Hands `url` to the desktop's opener. A desktop without one (no xdg-open) would
// leave the user waiting for a window that never comes: false then, with an
// error toast. A local file is named by `shown`, its path, which the person can
// go to; a web page goes to the log only, redacted, and the toast says it in
// words.
bool OpenWithSystem(const QUrl& url, const QString& shown);

// The toast's text when the system cannot open the file at `shown`.
QString CannotOpenText(const QString& shown);

// The toast's text when the system cannot open a web page.
QString CannotOpenPageText();

}  // namespace quorvel
