#pragma once

#include <QString>

#include <cmath>

#include "view/undo/command/value_undo_cmd.h"

namespace quorvel {

// Mixer levels (dB) and pans are shown, typed and recorded to one decimal: the
// history, the controls and the saved work all name the same value.
inline double ShownMixerValue(double value) {
    const double shown = std::round(value * 10.0) / 10.0;
    // A value just left of zero is the centre, not "-0".
    return shown == 0.0 ? 0.0 : shown;
}

// Two values a person cannot tell apart on the controls: an edit between them
// changes nothing.
inline bool SameShownMixerValue(double a, double b) { return ShownMixerValue(a) == ShownMixerValue(b); }

inline QString MixerCommandNumber(double value) { return CommandNumber(ShownMixerValue(value)); }

}  // namespace quorvel
