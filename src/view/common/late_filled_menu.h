#pragma once

#include <QString>

class QMenu;

namespace quorvel {

// Adds a sub-menu whose entries come later than the menu (the recent works, the
// samples). Under X11 a sub-menu opened while it still holds nothing gets a
// native window of no size, which the server refuses; filled later, it then
// never maps again, though Qt takes it as shown. A pixel's least size keeps
// that window valid.
QMenu* AddLateFilledMenu(QMenu* parent, const QString& title);

}  // namespace quorvel
