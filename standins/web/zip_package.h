#pragma once

#include <QByteArray>

namespace quorvel::standin {

// A zip archive of `entries` entries "entry-<i>.bin", each `entry_bytes` zero
// bytes, deflated: a small package that unpacks to a great deal. The deflated
// data is made once and shared by every entry.
QByteArray ZeroFilledZip(int entries, qint64 entry_bytes);

}  // namespace quorvel::standin
