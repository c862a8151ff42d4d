#pragma once
// The system clipboard as the editor uses it: one picture, put as an opaque
// bitmap; and, for paste, the clipboard's pictures handed over undecoded.
//
// Paste never lets Qt decode what another program offers (Qt's image
// plug-ins read any image/* type, an SVG among them, for as long as it
// takes). The clipboard gives the bytes of the picture types Tesmo decodes
// itself, at most kMaxPasteBytes of them, to a decoder the caller passes in
// (the window passes files' DecodePastedPicture).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <span>

#include "editor/editor.h"

class QMimeData;

namespace tesmo {

#ifndef _WIN32
class X11ClipboardReader;
#endif

// The picture types paste takes from another program, best first: the
// lossless ones before JPEG.
inline constexpr const char* kPastePictureTypes[] = {"image/png",      "image/bmp", "image/x-bmp",
                                                     "image/x-MS-bmp", "image/gif", "image/jpeg"};

// The most clipboard data paste takes for one picture. A 1,024 × 1,024
// picture (the largest that pastes) needs 4 MiB as a 32-bit BMP and about
// 8.4 MB as a PNG of 16-bit RGBA noise; the rest leaves room for metadata.
inline constexpr qsizetype kMaxPasteBytes = qsizetype{16} << 20;

// One picture on the clipboard, as paste sees it.
struct ClipboardOffer {
  enum class Kind {
    kImage,    // a picture put on the clipboard inside this process: `image`
    kEncoded,  // the data of one of kPastePictureTypes: `type` and `bytes`
    kTooLong,  // data of `type` longer than kMaxPasteBytes (bytes not kept)
  };
  Kind kind = Kind::kEncoded;
  QImage image;
  QString type;
  QByteArray bytes;
};

// Answers whether the offer was taken (true ends the visit).
using OfferTaker = std::function<bool(const ClipboardOffer&)>;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content by the picture.
  virtual void PutPicture(const Bitmap& picture) = 0;
  // Hands the clipboard's pictures to `take`, best first, until it takes one:
  // a picture this process put there as it is, then the data of each of
  // kPastePictureTypes the clipboard offers. Nothing is decoded here.
  virtual void VisitPictures(const OfferTaker& take) = 0;
};

// The platform's clipboard through QGuiApplication::clipboard(). On X11 a
// picture of another program is read over a connection of its own, which
// learns the data's size (or, for a transfer in pieces, a lower bound of it)
// before any of it moves and stops at kMaxPasteBytes; elsewhere (Wayland,
// Windows) Qt fetches the data whole and the limit is applied right after.
class SystemClipboard : public Clipboard {
 public:
  SystemClipboard();
  ~SystemClipboard() override;
  SystemClipboard(const SystemClipboard&) = delete;
  SystemClipboard& operator=(const SystemClipboard&) = delete;
  void PutPicture(const Bitmap& picture) override;
  void VisitPictures(const OfferTaker& take) override;

 private:
#ifndef _WIN32
  std::unique_ptr<X11ClipboardReader> x11_;  // opened at the first paste on X11
#endif
};

// The same visit over a QMimeData. A plain QMimeData (made inside this
// process) may hand over its QImage; a platform's QMimeData (another
// program's content) only its encoded types, fetched through Qt.
void VisitMimeDataPictures(const QMimeData* data, const OfferTaker& take);

// Encoded picture data to the picture to paste, with the size rule for
// maxSide applied; kNone when the data is no picture it takes.
using PastedDataDecoder =
    std::function<ClipboardPicture(std::span<const std::uint8_t> bytes, int maxSide)>;

// The picture of one offer: an image as it is (kTooLarge past maxSide),
// data longer than kMaxPasteBytes kTooLarge, other data through `decode`.
ClipboardPicture PictureFromOffer(const ClipboardOffer& offer, const PastedDataDecoder& decode,
                                  int maxSide = kMaxPasteSide);
// The picture to paste: from the first offer that gives one (kPicture or
// kTooLarge); kNone when none does.
ClipboardPicture TakePastePicture(Clipboard& clipboard, const PastedDataDecoder& decode,
                                  int maxSide = kMaxPasteSide);
// The same for a QMimeData, as the system clipboard would hand it over.
ClipboardPicture PastePictureFromMimeData(const QMimeData* data, const PastedDataDecoder& decode,
                                          int maxSide = kMaxPasteSide);

// An opaque image (Format_RGB32) holding exactly the bitmap's colours.
QImage BitmapToImage(const Bitmap& picture);
// The colours of an image, alpha ignored.
Bitmap ImageToBitmap(const QImage& image);

}  // namespace tesmo
