#pragma once

#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "road_process.h"

namespace quorvel::road {

// A person's hands on the road's display: real pointer and key events through
// the X test extension (xdotool). Each call returns once xdotool has sent them.
class XInput {
public:
    explicit XInput(const QString& display);

    void Click(QPoint at, int button = 1);
    void DoubleClick(QPoint at);
    // Press at `from`, move to each point in turn with the button held, release;
    // `pause_ms` between the moves gives a drag-and-drop time to answer.
    void Drag(QPoint from, const QList<QPoint>& through, int button, int pause_ms = 0);
    void Wheel(QPoint at, bool up);
    // Key chords in xdotool's names, e.g. "ctrl+s", "Return", "alt+F4".
    void Key(const QString& chord);
    // ASCII only: other text would need remapped keys.
    void Type(const QString& text);

private:
    // xdotool's "mousemove --sync" waits for the pointer to leave where it is,
    // which it never does when it is already at the target: 15 s lost (and more
    // on a loaded machine, past the tool's time-out). The moves from `pointer` to
    // `at` therefore leave out a move onto the spot the pointer is at.
    static QStringList MoveTo(QPoint& pointer, QPoint at);
    QPoint Pointer();
    ToolResult Run(const QStringList& arguments);

    QProcessEnvironment environment_;
};

}  // namespace quorvel::road
