#pragma once
// The pointer buttons, keyboard modifiers and keys as the editing core reads
// them. The window maps its toolkit's values to these and nothing else
// reaches the core.

#include <cstdint>
#include <initializer_list>

namespace tesmo {

enum class MouseButton { kLeft, kRight, kMiddle };

// The buttons held during a pointer move (any combination, or none).
class MouseButtons {
 public:
  constexpr MouseButtons() = default;
  // One button alone, as a press or a release reports it.
  constexpr MouseButtons(MouseButton button) : bits_(Bit(button)) {}
  constexpr MouseButtons(std::initializer_list<MouseButton> buttons) {
    for (MouseButton b : buttons) bits_ = static_cast<std::uint8_t>(bits_ | Bit(b));
  }
  constexpr MouseButtons With(MouseButton b) const {
    MouseButtons more = *this;
    more.bits_ = static_cast<std::uint8_t>(more.bits_ | Bit(b));
    return more;
  }
  constexpr bool Has(MouseButton b) const { return (bits_ & Bit(b)) != 0; }
  constexpr bool None() const { return bits_ == 0; }
  // The right button and no other: the one case in which a tool paints with
  // the secondary colour.
  constexpr bool IsRightAlone() const { return bits_ == Bit(MouseButton::kRight); }
  bool operator==(const MouseButtons&) const = default;

 private:
  static constexpr std::uint8_t Bit(MouseButton b) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(b));
  }
  std::uint8_t bits_ = 0;
};

// The modifier keys held with a key press.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  // A command given "with Ctrl" needs Ctrl and no other modifier: Ctrl+Shift+C
  // is not a copy.
  constexpr bool IsCtrlAlone() const { return ctrl && !shift && !alt; }
  bool operator==(const Modifiers&) const = default;
};

// The keys the editor answers; every other key is left to the window.
enum class Key { kEscape, kDelete, kA, kC, kV, kX };

}  // namespace tesmo
