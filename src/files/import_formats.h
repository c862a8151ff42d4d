#pragma once
// Inside the picture decoders: each format feeds decoded rows, top to bottom,
// to a sink. Not for use outside the import code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "editor/image.h"
#include "files/import_decode.h"

namespace tesmo::import_detail {

// The bytes of a picture: a span of memory, or an open regular file read in
// pieces from its start (never more than the size it had when it was
// checked), so that a large file is never held whole.
class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> bytes) : memory_(bytes), inMemory_(true) {}
  // `fd` is not owned and is read with pread from offset 0; at most `size` bytes.
  ByteSource(int fd, std::int64_t size);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The first bytes (up to 64 KiB, or the whole of a memory source), before
  // anything is taken: for recognising the format.
  std::span<const std::uint8_t> Head() const;
  // The next piece of the data, taken; empty at the end (or after a read error).
  std::span<const std::uint8_t> Next();
  // Exactly n bytes into dst; false (and whatever arrived) if the data ends first.
  bool Read(std::uint8_t* dst, std::size_t n);
  // The whole of the (remaining) data in memory: a memory source's own
  // span, a file read to its end. Empty span with ok false after a read error.
  std::span<const std::uint8_t> All(bool& ok);
  // A file read failed (as opposed to ending).
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  bool Fill();

  std::span<const std::uint8_t> memory_;
  bool inMemory_ = false;
  bool memoryTaken_ = false;
  int fd_ = -1;
  std::int64_t size_ = 0, offset_ = 0;  // file size limit, bytes read so far
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::unique_ptr<std::uint8_t[]> whole_;
  std::size_t start_ = 0, end_ = 0;  // unread part of buffer_
  bool failed_ = false;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // The shrink (1, 2, 4 or 8) a JPEG of this size is to be decoded at.
  virtual int JpegShrink(int /*width*/, int /*height*/) { return 1; }
  // The decoded size; false refuses it (over a limit) and ends the decode.
  virtual bool Begin(int width, int height) = 0;
  // The columns [first, end) of each row that Row reads (asked after Begin);
  // a decoder may leave the others unconverted.
  virtual void Columns(int width, int& first, int& end) const {
    first = 0;
    end = width;
  }
  // Whether row y is needed; a decoder may skip the work for rows that are not.
  virtual bool WantsRow(int y) const = 0;
  virtual void Row(int y, const Colour* px) = 0;
};

enum class Outcome { kOk, kFailed, kTooLarge };

// Whether a picture of w × h may be held whole (sides and pixels within the limits).
bool WithinWhole(std::int64_t w, std::int64_t h);

// Collects the whole picture, within the whole-picture limits.
class BitmapSink : public RowSink {
 public:
  Bitmap bitmap;
  bool Begin(int w, int h) override {
    if (!WithinWhole(w, h)) return false;
    bitmap = Bitmap(w, h, kImportBackground);
    return true;
  }
  bool WantsRow(int) const override { return true; }
  void Row(int y, const Colour* px) override {
    std::copy(px, px + bitmap.width,
              bitmap.px.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
};

// x / 255 rounded down, for 0 <= x < 65535 (every sum the blending makes),
// without a division.
constexpr std::uint32_t Div255(std::uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// OverBackground for pixels [first, end) of an RGBA row, into out[first, end).
// The same arithmetic without its shortcuts (alpha 255 and 0 give the same
// results through the formula), so that the compiler can vectorise it.
void BlendRow(const std::uint8_t* rgba, Colour* out, int first, int end);

// Sends rows [from, height) that the sink wants as kImportBackground.
void FillRows(RowSink& sink, int from, int width, int height);

Outcome DecodePng(ByteSource& bytes, RowSink& sink);
// At the shrink the sink asks for (libjpeg's DCT scaling).
Outcome DecodeJpeg(ByteSource& bytes, RowSink& sink);
Outcome DecodeIco(std::span<const std::uint8_t> bytes, RowSink& sink);

inline std::uint32_t Le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace tesmo::import_detail
