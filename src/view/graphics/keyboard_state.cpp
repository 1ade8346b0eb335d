/*
 * Reads Ctrl from the modifiers Qt keeps, without needing an event.
 */
#include "view/graphics/keyboard_state.h"

#include <QGuiApplication>

namespace quorvel {

bool IsControlHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); }

}  // namespace quorvel
