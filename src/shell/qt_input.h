#pragma once
// Qt's pointer buttons, modifiers and keys mapped to the editing core's own
// types. The window's code alone sees Qt's values.

#include <Qt>
#include <optional>

#include "editor/input.h"

namespace tesmo {

// Left, right and middle; none for any other button.
std::optional<MouseButton> ToMouseButton(Qt::MouseButton button);
// The left, right and middle buttons among those held.
MouseButtons ToMouseButtons(Qt::MouseButtons buttons);
// Shift, Ctrl and Alt; other modifiers are not counted.
Modifiers ToModifiers(Qt::KeyboardModifiers modifiers);
// The keys the editor answers; none for every other key.
std::optional<Key> ToKey(int qtKey);

}  // namespace tesmo
