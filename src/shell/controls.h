#pragma once
// The small controls of the window: coloured boxes, image buttons, the two
// window overlays (hover highlight and tool marker), sunken surfaces and the
// actual-size view of the icon.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "editor/image.h"

namespace tesmo {

// A label with a background colour: a swatch, a palette cell, a band.
// `bordered` gives it a thin sunken frame.
class ColourBox : public QWidget {
 public:
  ColourBox(QWidget* parent, Colour colour, bool bordered);
  Colour colour() const { return colour_; }
  void SetColour(Colour c);
  // A press on the box, with the button pressed. Without it a press goes on
  // to the window, as a press on a band does.
  std::function<void(Qt::MouseButton)> onPress;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  Colour colour_;
  bool bordered_;
};

// A fixed picture that reacts to the mouse. A left press and release on it is
// a click; moves over it are reported (the hover highlight follows them).
class ImageButton : public QWidget {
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

// A surface with a sunken two-pixel frame and a picture or a plain colour
// inside (the other-colour chooser, the frame round the actual-size view).
class SunkenSurface : public QWidget {
 public:
  SunkenSurface(QWidget* parent, Colour background);
  void SetPicture(const QPixmap& p);
  void SetBackground(Colour c);
  Colour background() const { return background_; }
  // As ColourBox::onPress.
  std::function<void(Qt::MouseButton)> onPress;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  Colour background_;
  QPixmap picture_;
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
