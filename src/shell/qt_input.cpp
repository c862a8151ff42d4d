/*
 * Translates Qt's pointer buttons, modifier flags and key codes into the editing core's own input
 * types. ToMouseButtons builds on ToMouseButton, and any Qt value without a counterpart becomes
 * nullopt or is left out.
 */
#include "shell/qt_input.h"

namespace tesmo {

std::optional<MouseButton> ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::kLeft;
    case Qt::RightButton:
      return MouseButton::kRight;
    case Qt::MiddleButton:
      return MouseButton::kMiddle;
    default:
      return std::nullopt;
  }
}

MouseButtons ToMouseButtons(Qt::MouseButtons buttons) {
  MouseButtons held;
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    // The dereference cannot fail, since all three buttons tested have a mapping in ToMouseButton.
    // A held back, forward or other extra button is dropped.
    if (buttons.testFlag(b)) held = held.With(*ToMouseButton(b));
  }
  return held;
}

Modifiers ToModifiers(Qt::KeyboardModifiers modifiers) {
  Modifiers m;
  m.shift = modifiers.testFlag(Qt::ShiftModifier);
  m.ctrl = modifiers.testFlag(Qt::ControlModifier);
  m.alt = modifiers.testFlag(Qt::AltModifier);
  return m;
}

std::optional<Key> ToKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape:
      return Key::kEscape;
    case Qt::Key_Delete:
      return Key::kDelete;
    case Qt::Key_A:
      return Key::kA;
    case Qt::Key_C:
      return Key::kC;
    case Qt::Key_V:
      return Key::kV;
    case Qt::Key_X:
      return Key::kX;
    default:
      return std::nullopt;
  }
}

}  // namespace tesmo
