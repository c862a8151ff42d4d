#pragma once
// The system clipboard as the editor uses it: one picture, put as an opaque
// bitmap and taken back at its own size.

#include <QImage>

#include "editor/editor.h"

class QMimeData;

namespace tesmo {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content by the picture.
  virtual void PutPicture(const Bitmap& picture) = 0;
  // The clipboard's picture: kNone when it holds none, kTooLarge when a side
  // exceeds kMaxPasteSide (judged before the picture is decoded in full).
  virtual ClipboardPicture TakePicture() = 0;
};

// The platform's clipboard through QGuiApplication::clipboard().
class SystemClipboard : public Clipboard {
 public:
  void PutPicture(const Bitmap& picture) override;
  ClipboardPicture TakePicture() override;
};

// An opaque image (Format_RGB32) holding exactly the bitmap's colours.
QImage BitmapToImage(const Bitmap& picture);
// The colours of an image, alpha ignored.
Bitmap ImageToBitmap(const QImage& image);
// The picture a clipboard content offers, with the size limit applied.
ClipboardPicture PictureFromMimeData(const QMimeData* data, int maxSide = kMaxPasteSide);

}  // namespace tesmo
