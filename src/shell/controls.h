#pragma once
// The small controls of the window: coloured surfaces, image buttons, the two
// window overlays (hover highlight and tool marker) and the actual-size view
// of the icon.

#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "editor/image.h"

namespace tesmo {

// What a keyboard press of a control stands for: its left-button action, or
// (with Shift) its right-button one.
enum class KeyboardPress { kPrimary, kSecondary };

// The part every control the keyboard can reach shares. The window makes a
// control focusable (SetKeyboardReachable); it then takes the focus by Tab or
// by a click, but shows it (an inverted dotted ring) only when the focus came
// from the keyboard, so a mouse user sees the window as ever. Space and
// Return press it (onKeyboardPress), the arrows go to onArrow (the window
// moves the focus within the control's group); every other key goes on to
// the window, whose keys work whatever has the focus.
class KeyboardControl : public QWidget {
 public:
  void SetKeyboardReachable(std::function<void(KeyboardPress)> press);
  std::function<void(Qt::Key arrow)> onArrow;
  // The focus is shown: it came from the keyboard.
  bool focusShown() const { return focusShown_; }

 protected:
  explicit KeyboardControl(QWidget* parent);
  // Draws the focus ring when the focus is shown.
  void PaintFocus(QPainter& p) const;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  std::function<void(KeyboardPress)> press_;
  bool focusShown_ = false;
};

// Whether a focus that arrives for `reason` should show: from Tab, Shift+Tab
// or an arrow, not from a click; a window coming back to the front keeps
// what it showed (`wasShown`).
bool FocusShowsFor(Qt::FocusReason reason, bool wasShown);
// The focus ring: a dotted outline two pixels inside `r` that inverts what
// lies under it, so it shows on the dark banner and on any colour.
void DrawFocusRing(QPainter& p, const QRect& r);

// A surface of one colour, or of a picture over white, inside a sunken frame
// of 0, 1 or 2 pixels: a band (no frame), a swatch or palette cell (1), the
// other-colour chooser or the frame round the actual-size view (2).
class ColourSurface : public KeyboardControl {
 public:
  ColourSurface(QWidget* parent, Colour colour, int frameWidth);
  Colour colour() const { return colour_; }
  void SetColour(Colour c);
  // Shown instead of the colour, at the frame's inner corner.
  void SetPicture(const QPixmap& p);
  // A press on the surface, with the button pressed. Without it a press goes
  // on to the window, as a press on a band does.
  std::function<void(Qt::MouseButton)> onPress;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  Colour colour_;
  int frameWidth_;
  QPixmap picture_;
};

// A fixed picture that reacts to the mouse. A left press and release on it is
// a click; moves over it are reported (the hover highlight follows them).
class ImageButton : public KeyboardControl {
 public:
  ImageButton(QWidget* parent, const QImage& picture);
  std::function<void()> onClick;
  std::function<void()> onHover;
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QPixmap picture_;
  bool pressed_ = false;
};

// The hover highlight: a filled rectangle combined with what lies under it by
// bitwise AND, so the button under it keeps its picture with a yellow tint.
class MaskOverlay : public QWidget {
 public:
  MaskOverlay(QWidget* parent, Colour colour);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Colour colour_;
};

// The current-tool marker: a square frame of the given border width.
class FrameOverlay : public QWidget {
 public:
  FrameOverlay(QWidget* parent, Colour colour, int borderWidth);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Colour colour_;
  int borderWidth_;
};

// The 32×32 icon at actual size. Enlarged by the device pixel ratio without
// smoothing.
class ActualSizeView : public QWidget {
 public:
  explicit ActualSizeView(QWidget* parent);
  void SetImage(const Image32& image);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
};

// Draws a sunken frame of `width` pixels on the outer edge of `r`.
void DrawSunkenFrame(QPainter& p, const QRect& r, int width);

}  // namespace tesmo
