/*
 * Turns mouse and keyboard actions into xdotool command lines for one X display. Mouse actions
 * first ask where the pointer is, then chain the move and the button events into a single xdotool
 * run; a run with a nonzero exit code throws RoadFailure, which ends the step.
 */
#include "x_input.h"

namespace quorvel::road {

namespace {
constexpr int kToolTimeoutMs = 20000;
}  // namespace

// Updates pointer as if the move had happened, so chained calls compare against the planned
// position. A move to the same spot yields no arguments, since --sync waits for motion.
QStringList XInput::MoveTo(QPoint& pointer, QPoint at) {
    if (at == pointer) {
        return {};
    }
    pointer = at;
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())};
}

// A coordinate missing from the output stays -1, which matches no on-screen target, so MoveTo
// still emits the move.
QPoint XInput::Pointer() {
    // "x:1070 y:564 screen:0 window:123"
    QPoint pointer(-1, -1);
    for (const QByteArray& field : Run({QStringLiteral("getmouselocation")}).out.trimmed().split(' ')) {
        if (field.startsWith("x:")) {
            pointer.setX(field.mid(2).toInt());
        } else if (field.startsWith("y:")) {
            pointer.setY(field.mid(2).toInt());
        }
    }
    return pointer;
}

XInput::XInput(const QString& display) : environment_(QProcessEnvironment::systemEnvironment()) {
    environment_.insert(QStringLiteral("DISPLAY"), display);
}

ToolResult XInput::Run(const QStringList& arguments) {
    const ToolResult result = RunTool(QStringLiteral("xdotool"), arguments, kToolTimeoutMs, environment_);
    if (result.exit_code != 0) {
        throw RoadFailure(QStringLiteral("xdotool %1 failed: %2")
                              .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(result.err)));
    }
    return result;
}

void XInput::Click(QPoint at, int button) {
    QPoint pointer = Pointer();
    Run(MoveTo(pointer, at) + QStringList{QStringLiteral("click"), QString::number(button)});
}

// Both clicks come from one run, 80 ms apart, so process start-up adds no gap between them.
void XInput::DoubleClick(QPoint at) {
    QPoint pointer = Pointer();
    Run(MoveTo(pointer, at) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                          QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// Pauses come before each point and before the release: four points at 150 ms give five sleeps of
// "0.150", 750 ms that count towards kToolTimeoutMs.
void XInput::Drag(QPoint from, const QList<QPoint>& through, int button, int pause_ms) {
    QPoint pointer = Pointer();
    QStringList arguments = MoveTo(pointer, from) + QStringList{QStringLiteral("mousedown"), QString::number(button)};
    const QStringList pause{QStringLiteral("sleep"), QString::number(pause_ms / 1000.0, 'f', 3)};
    for (const QPoint& point : through) {
        if (pause_ms > 0) {
            arguments += pause;
        }
        arguments += MoveTo(pointer, point);
    }
    if (pause_ms > 0) {
        arguments += pause;
    }
    arguments += QStringList{QStringLiteral("mouseup"), QString::number(button)};
    Run(arguments);
}

// X reports a wheel notch as a click of button 4 (up) or 5 (down).
void XInput::Wheel(QPoint at, bool up) {
    QPoint pointer = Pointer();
    Run(MoveTo(pointer, at) + QStringList{QStringLiteral("click"), up ? QStringLiteral("4") : QStringLiteral("5")});
}

void XInput::Key(const QString& chord) { Run({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord}); }

void XInput::Type(const QString& text) {
    Run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

}  // namespace quorvel::road
