#pragma once

#include <QString>

namespace quorvel {

// A time signature typed as "numerator/denominator", after the input rule: the
// numerator is clamped to 1..32 and a denominator outside beat_denominators
// becomes 4. When that happens the caller shows beat_denominator_message.
struct BeatInput {
    int numerator = 4;
    int denominator = 4;
    bool denominator_replaced = false;
};

// The one implementation of the rule for the preferences dialog, the top tool bar
// and the time-signature lane. A part that does not read as a number counts as 0;
// a decimal part loses its fraction.
BeatInput ParseBeatInput(const QString& text);

}  // namespace quorvel
