/*
 * Looks up names by type number; the range check keeps kNone and other foreign numbers from
 * indexing the tables.
 */
#include "view/piano/params/curve_types.h"

#include "util/constants.h"

namespace quorvel::curve_types {

QString BarName(int type) { return IsCurve(type) ? param_names.at(type) : QString(); }

QString CurveName(int type) { return IsCurve(type) ? curve_names.at(type) : QString(); }

}  // namespace quorvel::curve_types
