#pragma once

#include <QObject>

class QEvent;

namespace quorvel {

// Accepts a shortcut override, so the key reaches the widget it was meant for
// as a plain press instead of firing a shortcut behind it. True when the event
// was one. An open editor or list that holds the keys calls it from event().
bool HoldKeyFromShortcuts(QEvent* event);

// While a pop-up (a menu, a drop-down list, the job list) is open it holds the
// plain keys: Space and 0 go to it instead of starting playback or a recording
// behind it. The window's transport keys are application-wide, so without this
// they fire whatever is open over the window.
// Chords (Ctrl+S with the file menu open) act as usual. Installed once on the
// application.
class PopupKeyHolder : public QObject {
    Q_OBJECT
public:
    explicit PopupKeyHolder(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvel
