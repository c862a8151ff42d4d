#pragma once
// The time a decode may take is bounded by counting its work as it is done,
// never by reading a clock. Every decoder, and the sink its rows go to,
// counts each unit of work it does (a byte of the file, a row, a byte
// inflated, a JPEG coefficient touched, a pixel fitted...) at that unit's
// cost, and the decode stops, refusing the picture, as soon as the total
// passes what the file's size allows (WorkAllowance). Every loop whose length
// a file can choose counts its turns, so no input can do more than its
// allowance of work, whatever it claims or holds; and since nothing depends
// on the clock, the same file gets the same verdict on a slow machine and a
// fast one, loaded or not.
//
// The costs are in picoseconds of the reference machine (two cores of an
// AMD EPYC server shared with other work, a Release build): each is above
// the most one unit was measured to cost there, at its most expensive, in
// runs at load 3 (bench/import_work, whose figures docs/import.md gives),
// where the same decode's CPU time varies by up to twice as the machine's
// other work crowds its caches and cores. Not for use outside the import code.

#include <cstdint>
#include <limits>

namespace tesmo::import_detail {

inline constexpr std::int64_t kWorkPerSecond = 1'000'000'000'000;

// What a decode of a file of `fileBytes` bytes may count: the time budget of
// 1 s plus 0.1 s per MB (10^6 bytes), less 0.1 s for what is not counted
// (starting, the fitting's set-up, writing the icon).
constexpr std::int64_t WorkAllowance(std::int64_t fileBytes) {
  return kWorkPerSecond * 9 / 10 + fileBytes * (kWorkPerSecond / 10 / 1'000'000);
}

// The cost of each unit of work.
namespace work_cost {
// A byte of the file: reading it, walking its chunks, markers or blocks.
inline constexpr std::int64_t kFileByte = 15'000;
// A row a decoder walks, kept or passed over (calls, checks, skipping).
inline constexpr std::int64_t kRow = 150'000;
// A pixel handed to the fitting (both stretchings), or copied into a whole picture.
inline constexpr std::int64_t kFittedPixel = 600;
// A byte of memory a decode takes for what the picture claims (a progressive
// JPEG's coefficients, a whole picture, rows of the picture's width): fresh
// memory costs its page faults and the kernel's zeroing the first time it
// is touched, here more than the work done in it.
inline constexpr std::int64_t kMemoryByte = 7'000;
// A pixel converted to a colour from a decoder's row: palette, 8-bit
// channels, a mask bit (the cheap conversions).
inline constexpr std::int64_t kPlainPixel = 2'500;
// A pixel converted from 16-bit channels or from bit fields, or blended by its alpha.
inline constexpr std::int64_t kWidePixel = 4'000;
// PNG: a byte of image data as stored (with each row's filter byte),
// inflated and unfiltered, whatever the filter and the compression.
inline constexpr std::int64_t kPngStoredByte = 6'500;
// PNG: a byte of a row as libpng expands it (palette, grey, low bit depths).
inline constexpr std::int64_t kPngExpandedByte = 800;
// Setting libpng up for one of an icon's PNG images.
inline constexpr std::int64_t kPngAttempt = 20'000'000;
// GIF: a pixel of the frame LZW-decoded.
inline constexpr std::int64_t kGifPixel = 12'000;
// JPEG: a byte of the file as Huffman-coded data. Every Huffman code is at
// least a bit long, so a byte holds at most eight symbols, each a
// coefficient (or a run of zeros, or the end of a block) decoded.
inline constexpr std::int64_t kJpegEntropyByte = 30'000;
// JPEG: a block of one scan, whatever its band (the block's own steps, its
// first Huffman symbols when the data has run out, and in a multi-scan file
// the trip to memory for its 128 bytes of coefficients).
inline constexpr std::int64_t kJpegBlock = 50'000;
// JPEG: a coefficient of a refining scan's band, in each block: the scan
// looks at every coefficient of its band, even in a run of blocks that
// reads no bit.
inline constexpr std::int64_t kJpegRefineCoefficient = 2'500;
// JPEG: a coefficient of the band of an arithmetic-coded scan, in each
// block: arithmetic coding may spend much less than a bit on a symbol (and
// decodes on from zeros once its data has run out), so no count of bytes
// bounds it; every coefficient is counted at its densest.
inline constexpr std::int64_t kJpegArithmeticCoefficient = 90'000;
// JPEG: a block brought back to pixels, at 1/1, 1/2, 1/4 and 1/8 of its size.
inline constexpr std::int64_t kJpegInverseDct[4] = {50'000, 35'000, 30'000, 20'000};
// JPEG: a pixel of an output row (upsampling and colour conversion).
inline constexpr std::int64_t kJpegOutputPixel = 2'500;
// BMP: a pixel drawn by a run of a run-length bitmap.
inline constexpr std::int64_t kRunPixel = 1'000;
}  // namespace work_cost

// Counts the work of one decode against its allowance.
class WorkMeter {
 public:
  explicit WorkMeter(std::int64_t allowance) : allowance_(allowance) {}

  // Counts `count` units at `cost` each; false once the total has passed the
  // allowance (and from then on).
  bool Count(std::int64_t count, std::int64_t cost) {
    if (count > 0 && cost > 0) {
      const std::int64_t units = cost > kMost / count ? kMost : count * cost;
      used_ = units > kMost - used_ ? kMost : used_ + units;
    }
    return !exhausted();
  }
  bool exhausted() const { return used_ > allowance_; }
  std::int64_t used() const { return used_; }
  std::int64_t allowance() const { return allowance_; }
  // What is left.
  std::int64_t left() const { return exhausted() ? 0 : allowance_ - used_; }
  // Takes `units` out of the allowance, for work that another meter will
  // count later (a second decode of the same file).
  void SetAside(std::int64_t units) { allowance_ -= units; }

 private:
  static constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 2;
  std::int64_t allowance_;
  std::int64_t used_ = 0;
};

}  // namespace tesmo::import_detail
