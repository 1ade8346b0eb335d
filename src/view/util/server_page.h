#pragma once

#include <QUrlQuery>

namespace quorvel {

// Opens the page stored under `key` in group "server" of the settings in the
// system browser, with `query` added to the address. An empty address opens
// nothing; false then, and when the browser refused the address.
bool OpenServerPage(const char* key, const QUrlQuery& query = QUrlQuery());

}  // namespace quorvel
