/*
 * Swaps unacceptable input for the upper bound in decimal: with 1 to 20, an empty field becomes
 * "20".
 */
#include "view/dialog/fix_up_int_validator.h"

namespace quorvel {

FixUpIntValidator::FixUpIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

void FixUpIntValidator::fixup(QString& input) const { input = QStringLiteral("%1").arg(top(), 0, 10); }

}  // namespace quorvel
