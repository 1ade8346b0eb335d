/*
 * Turns typed text such as "6/8" into a usable time signature by reading the parts around the
 * first slash separately and then correcting each.
 */
#include "util/beat_input.h"

#include <QStringList>
#include <cmath>
#include <limits>

#include "util/constants.h"

namespace quorvel {
namespace {

int ReadPart(const QString& part) {
    const QString text = part.trimmed();
    bool ok = false;
    const int as_int = text.toInt(&ok);
    if (ok) {
        return as_int;
    }
    const double as_double = text.toDouble(&ok);
    if (!ok || !std::isfinite(as_double)) {
        return 0;
    }
    const double limit = std::numeric_limits<int>::max();
    // Limiting the value before the cast matters because converting an out-of-range double to int
    // is undefined. "3.9" gives 3, and "1e12" gives the largest int, which the numerator rule then
    // cuts to 32.
    return static_cast<int>(std::trunc(std::fmax(-limit, std::fmin(limit, as_double))));
}

}  // namespace

BeatInput ParseBeatInput(const QString& text) {
    const int slash = text.indexOf(QLatin1Char('/'));
    const QString numerator_text = slash < 0 ? text : text.left(slash);
    // Without a slash the denominator reads as 0, so "7" becomes 7/4 with denominator_replaced
    // set.
    const QString denominator_text = slash < 0 ? QString() : text.mid(slash + 1);

    BeatInput result;
    result.numerator = ReadPart(numerator_text);
    if (result.numerator > 32) {
        result.numerator = 32;
    } else if (result.numerator < 1) {
        result.numerator = 1;
    }
    result.denominator = ReadPart(denominator_text);
    if (!beat_denominators.contains(result.denominator)) {
        result.denominator = 4;
        result.denominator_replaced = true;
    }
    return result;
}

}  // namespace quorvel
