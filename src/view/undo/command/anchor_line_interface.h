#pragma once

#include <QList>
#include <QPointF>

namespace quorvel {

// What the anchor command needs of the pitch editor's anchor tool: its line of
// anchor points (x a tick, y a scene y), read and replaced as plain values. The
// tool outlives every command that holds it.
class AnchorLineInterface {
public:
    virtual ~AnchorLineInterface() = default;

    virtual QList<QPointF> AnchorPoints() const = 0;
    // Replaces the whole line and repaints it.
    virtual void SetAnchorPoints(const QList<QPointF>& points) = 0;
};

}  // namespace quorvel
