#pragma once

#include <QString>

namespace quorvel {

// The drag bubble's text of a tick in the current work: "mm:ss:mmm" (hours are
// dropped), a line break, then "bar | beat" with bars from 1 and beats from 0.
QString FormatTickLabel(int tick);

}  // namespace quorvel
