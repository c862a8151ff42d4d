#pragma once
// Inside the picture decoders: each format feeds decoded rows to a sink.
// Not for use outside the import code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "editor/image.h"
#include "files/byte_order.h"
#include "files/decode_work.h"
#include "files/import_decode.h"
#include "system/file_io.h"

namespace tesmo::import_detail {

// The bytes of a picture: a span of memory, or an open regular file read in
// pieces from its start (never more than the size it had when it was
// checked), so that a large file is never held whole.
class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> bytes)
      : memory_(bytes), inMemory_(true), size_(static_cast<std::int64_t>(bytes.size())) {}
  // `file` is not owned (it must outlive the source) and is read at offsets from
  // 0, never moving a file position; at most `size` bytes.
  ByteSource(const FileHandle& file, std::int64_t size);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The first bytes (up to 64 KiB, or the whole of a memory source), before
  // anything is taken: for recognising the format.
  std::span<const std::uint8_t> Head() const;
  // The next piece of the data, taken; empty at the end (or after a read error).
  std::span<const std::uint8_t> Next();
  // Exactly n bytes into dst; false (and whatever arrived) if the data ends first.
  bool Read(std::uint8_t* dst, std::size_t n);
  // Up to n bytes into dst; how many arrived (fewer only at the end).
  std::size_t ReadSome(std::uint8_t* dst, std::size_t n);
  // Passes over n bytes without reading them where it can.
  void Skip(std::int64_t n);
  // The whole of the (remaining) data in memory: a memory source's own
  // span, a file read to its end. Empty span with ok false after a read error.
  std::span<const std::uint8_t> All(bool& ok);
  // A file read failed (as opposed to ending).
  bool failed() const { return failed_; }
  // The size of the data (of the file when it was checked).
  std::int64_t size() const { return size_; }
  // Bytes taken so far.
  std::int64_t taken() const;

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  bool Fill();

  std::span<const std::uint8_t> memory_;  // a memory source: what is not taken yet
  bool inMemory_ = false;
  const FileHandle* file_ = nullptr;
  std::int64_t size_ = 0, offset_ = 0;  // size limit, bytes read (or skipped) so far
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::unique_ptr<std::uint8_t[]> whole_;
  std::size_t start_ = 0, end_ = 0;  // unread part of buffer_
  bool failed_ = false;
};

// Receives a decoded picture. Rows may come in any order (a bottom-up BMP
// sends its last row first, an interlaced GIF in four passes), each row once:
// either whole through Row, or in pieces through PartialRow (an interlaced
// PNG), every pixel of it once.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The shrink (1, 2, 4 or 8) a JPEG of this size is to be decoded at;
  // `multiScan`: a progressive (or otherwise multi-scan) JPEG.
  virtual int JpegShrink(int /*width*/, int /*height*/, bool /*multiScan*/) { return 1; }
  // The decoded size; false refuses it (over a limit) and ends the decode.
  // Called again when a decoder gives up on a picture before sending any
  // row and tries another (the images of an icon): everything starts over.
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
  // The pixels x = firstX, firstX + step, ... of row y; the row's other
  // pixels are 0 in `px` and come in other calls.
  virtual void PartialRow(int y, const Colour* px, int firstX, int step) = 0;
  // Row y holds the same pixels as the row last handed over (by Row; or by
  // PartialRow with the same firstX and step), as the rows a file never
  // sent do: a sink may reuse what it made of that one.
  virtual void RepeatRow(int y, const Colour* px) { Row(y, px); }
  virtual void RepeatPartialRow(int y, const Colour* px, int firstX, int step) {
    PartialRow(y, px, firstX, step);
  }
};

// Hands rows that may repeat to a sink: each row the same as the one before
// (Same) is handed over as a repeat, any other (Next) as a row.
class RowRepeater {
 public:
  explicit RowRepeater(RowSink& sink) : sink_(sink) {}
  // A row unlike the one handed over before it.
  void Next(int y, const Colour* px) {
    sink_.Row(y, px);
    last_ = true;
  }
  // A row like the one this repeater last handed over, if nothing else was
  // handed over since (Forget, when something may have been).
  void Same(int y, const Colour* px) {
    if (last_)
      sink_.RepeatRow(y, px);
    else
      Next(y, px);
  }
  void Forget() { last_ = false; }

 private:
  RowSink& sink_;
  bool last_ = false;
};

// kOverBudget: the decode counted more work than the file's size allows
// (decode_work.h) and stopped; the picture is refused, whatever was decoded.
enum class Outcome { kOk, kFailed, kTooLarge, kOverBudget };

// Whether a picture of w × h may be held whole (sides and pixels within the limits).
bool WithinWhole(std::int64_t w, std::int64_t h);
// Whether a picture of w × h may be decoded row by row.
bool WithinStreamed(std::int64_t w, std::int64_t h);

// Collects the whole picture, within the whole-picture limits and the
// memory budget of its file's size; larger pictures are refused before
// anything is allocated. Counts its own work (filling and copying) on `work`.
class BitmapSink : public RowSink {
 public:
  Bitmap bitmap;
  BitmapSink(std::int64_t fileBytes, int maxSide, WorkMeter& work)
      : fileBytes_(fileBytes), maxSide_(maxSide), work_(work) {}
  bool Begin(int w, int h) override;
  bool WantsRow(int) const override { return true; }
  void Row(int y, const Colour* px) override {
    work_.Count(bitmap.width, work_cost::kFittedPixel);
    std::copy(px, px + bitmap.width,
              bitmap.px.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
  void PartialRow(int y, const Colour* px, int firstX, int step) override {
    work_.Count(bitmap.width / std::max(step, 1) + 1, work_cost::kFittedPixel);
    Colour* out = &bitmap.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width)];
    for (int x = firstX; x < bitmap.width; x += step) out[x] = px[x];
  }
  // Begin refused a picture for a side over maxSide.
  bool overSide() const { return overSide_; }

 private:
  std::int64_t fileBytes_;
  int maxSide_;
  WorkMeter& work_;
  bool overSide_ = false;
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

// Sends rows [from, height) that the sink wants as kImportBackground,
// counting each row on `work`; false when the work ran out first.
bool FillRows(RowSink& sink, int from, int width, int height, WorkMeter& work);

// The decoders. Each counts its work on `work` (the bytes of its data are
// counted by the caller, once) and returns kOverBudget as soon as the meter
// is exhausted, whether by its own count or by the sink's.
Outcome DecodePng(ByteSource& bytes, RowSink& sink, WorkMeter& work);
// At the shrink the sink asks for (libjpeg's DCT scaling).
Outcome DecodeJpeg(ByteSource& bytes, RowSink& sink, WorkMeter& work);
Outcome DecodeIco(std::span<const std::uint8_t> bytes, RowSink& sink, WorkMeter& work);
// A BMP file (the 14-byte file header, then a device-independent bitmap),
// streamed from the source.
Outcome DecodeBmp(ByteSource& bytes, RowSink& sink, WorkMeter& work);
// The first frame of a GIF, streamed from the source.
Outcome DecodeGif(ByteSource& bytes, RowSink& sink, WorkMeter& work);

// An image inside an icon: a device-independent bitmap whose height counts
// the colour plane and the AND mask, drawn the way the system draws icons.
struct IconDib {
  std::span<const std::uint8_t> data;
  int width = 0, height = 0, bits = 0;
};
// Reads the bitmap's own header into `dib`; false when it is not an image we can draw.
bool DescribeIconDib(std::span<const std::uint8_t> data, IconDib& dib);
Outcome DrawIconDib(const IconDib& dib, RowSink& sink, WorkMeter& work);

}  // namespace tesmo::import_detail
