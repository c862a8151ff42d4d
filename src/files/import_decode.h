#pragma once
// Decoding picture files for import, within fixed limits, without Qt. Every
// size a file claims is checked against the limits before anything is
// allocated for it. Only regular files are read (never more than
// kMaxPictureFileBytes), so a fifo or device can never block the reader;
// PNG, JPEG, BMP and GIF are streamed from the file, icons read whole.
//
// Every format is decoded row by row straight into the fitting, so memory
// does not follow the size a header claims: PNG (libpng), JPEG (libjpeg; a
// large one shrunk by its own DCT scaling for halftone stretching), BMP (our
// reader of device-independent bitmaps, the one icons use), GIF (giflib, the
// first frame) and icons (our own parser: the largest image, colour from the
// colour plane and transparency from the mask when a 32-bit icon carries no
// alpha). Transparent pixels come out as 0x00B16300, partly transparent ones
// blended over it; whatever a damaged file leaves undecoded is 0x00B16300
// (or, for a BMP, what zero bytes in place of the missing ones give).
//
// Budgets, for any input: at most 1 s plus 0.1 s per MB of file, and at most
// DecodeMemoryBudget(file size) of memory. Whatever must be held whole (a
// progressive JPEG's coefficients, a full-size decode) is refused beyond the
// memory budget before it is allocated. Time is bounded by counting work as
// it is done (decode_work.h): every decoder counts the bytes, rows, pixels,
// bytes inflated and JPEG coefficients it handles, at costs measured on the
// reference machine, and a decode whose count passes what the file's size
// allows is stopped and refused (overBudget). Nothing reads a clock: a file
// gets the same verdict on any machine.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/image.h"

namespace tesmo {

// ---- limits ----
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL << 20;  // bytes read from a file
inline constexpr int kMaxPictureSide = 1'000'000;                  // either side, any format
inline constexpr std::int64_t kMaxPicturePixels = 120'000'000;     // W × H, decoded row by row
// Full-size decodes into a Bitmap (DecodePicture): 4 bytes a pixel.
inline constexpr std::int64_t kMaxWholePixels = 40'000'000;
inline constexpr std::int64_t kMaxDecoderMemory = 512LL << 20;  // libjpeg's working memory
// What decoding a picture from a file of `fileBytes` bytes may take in
// memory: 64 MiB plus 100 bytes for every byte of the file. Whatever a
// decoder must hold for the whole picture (a progressive JPEG's
// coefficients, a full-size Bitmap) is refused beyond it, so a small file
// that claims a large picture costs little.
constexpr std::int64_t DecodeMemoryBudget(std::int64_t fileBytes) {
  return (64LL << 20) + 100 * fileBytes;
}
// A JPEG is decoded shrunk by 2, 4 or 8 for halftone stretching while every icon
// pixel still covers at least this many shrunk pixels across.
inline constexpr int kMinShrunkPixelsPerCell = 8;

// The colour of transparent and of undecoded pixels: the staging surface's back colour.
inline constexpr Colour kImportBackground = kStartBackground;

enum class PictureError {
  kNone,
  kPngRejected,  // a PNG whose signature or data the PNG reader does not accept
  kUnreadable,   // anything else: unreadable file, unknown or broken format, over the limits
};

// Reads a regular file of at most kMaxPictureFileBytes. A fifo, device or
// directory is refused without reading (it is opened non-blocking).
bool ReadRegularFile(const std::string& localPath, std::vector<std::uint8_t>& out);

// 0x00BBGGRR of an RGBA pixel drawn over kImportBackground. Inline: the PNG
// decoder calls it for every pixel.
inline Colour OverBackground(int r, int g, int b, int a) {
  if (a >= 255) return MakeColour(r, g, b);
  if (a <= 0) return kImportBackground;
  const int na = 255 - a;
  const int br = RedOf(kImportBackground) * na, bg = GreenOf(kImportBackground) * na,
            bb = BlueOf(kImportBackground) * na;
  return MakeColour((r * a + br + 127) / 255, (g * a + bg + 127) / 255, (b * a + bb + 127) / 255);
}

// A loaded picture, ready to be fitted: what the staging surface holds.
class StagedPicture {
 public:
  StagedPicture(int w, int h) : width_(w), height_(h) {}
  virtual ~StagedPicture() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  // The 32×32 icon from the centred square; nullopt if it could not be made.
  virtual std::optional<Image32> Fit(bool halftone) const = 0;

 private:
  int width_, height_;
};

struct StageResult {
  PictureError error = PictureError::kUnreadable;
  std::unique_ptr<StagedPicture> picture;
  // StagePictureFile only: whether the file could be opened and read (a
  // regular file within kMaxPictureFileBytes), and whether it starts with
  // the PNG signature; for telling the user why a picture failed.
  bool fileRead = false;
  bool pngSignature = false;
  // The decode counted more work than the file's size allows and was
  // refused (error kUnreadable).
  bool overBudget = false;
  // The work the decode counted, in picoseconds of the reference machine:
  // the same for the same bytes however they are read.
  std::int64_t work = 0;
};

// `asPng`: the file is to be read as PNG (its name ends in ".png" in any
// case); otherwise the contents decide between BMP, JPEG, GIF and ICO, and
// anything else (a PNG too) is refused.
StageResult StagePicture(std::span<const std::uint8_t> bytes, bool asPng);
// The same for a file, with the same results as ReadRegularFile followed by
// StagePicture, but PNG, JPEG, BMP and GIF are read as a stream and never
// held whole (a large JPEG keeps the file open for a later full-size decode
// for plain stretching; if the file changes meanwhile, that Fit gives nullopt).
StageResult StagePictureFile(const std::string& localPath, bool asPng);

struct DecodeResult {
  PictureError error = PictureError::kUnreadable;
  // The picture had a side over `maxSide` (judged from its header, before
  // anything was decoded); error is kUnreadable.
  bool overSide = false;
  // As in StageResult.
  bool overBudget = false;
  std::int64_t work = 0;
  Bitmap bitmap;
};

// The whole picture at its own size, the same way: at most kMaxWholePixels,
// within DecodeMemoryBudget of the data's size, and no side over `maxSide`.
// For a picture in memory (the clipboard's): `asPng` when the data is known
// to be PNG, otherwise the contents decide between BMP, JPEG, GIF and ICO.
DecodeResult DecodePicture(std::span<const std::uint8_t> bytes, bool asPng,
                           int maxSide = kMaxPictureSide);
DecodeResult DecodePictureFile(const std::string& localPath, bool asPng);

// The JPEG shrink factor (1, 2, 4 or 8) used for halftone stretching of a
// width × height JPEG.
int JpegShrinkFor(int width, int height);

}  // namespace tesmo
