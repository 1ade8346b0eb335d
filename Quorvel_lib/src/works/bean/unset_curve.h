#pragma once

#include <QList>

namespace quorvel {

// Curves that nobody has written yet, all -1, without storage of their own: the
// lists view one shared read-only block, so a long pattern costs nothing until
// a curve is drawn. Writing through such a list detaches it (Qt copies a list
// over raw data before any change), so callers see an ordinary curve.
namespace unset_curve {

// `length` values -1 (an empty list for a length of 0 or less).
QList<float> Make(qsizetype length);
// True for an empty list or one made by Make and not written since.
bool IsUnset(const QList<float>& curve);
// Cuts `curve` to `length` or extends it with -1; an unwritten curve stays so.
void Resize(QList<float>& curve, qsizetype length);

}  // namespace unset_curve
}  // namespace quorvel
