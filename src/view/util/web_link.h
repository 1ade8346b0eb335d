#pragma once

#include <QString>

namespace quorvel {

// Opens a web page from outside text in the system browser, only when it parses
// strictly as an http or https address with a host: a server cannot make the
// desktop open files, mail or other handlers. False when refused.
bool OpenWebLink(const QString& address);

}  // namespace quorvel
