// Icon files (.ico): our own parser, because an icon must be read the way
// the system draws it. The image with the most pixels is taken (more colour
// bits break a tie), each candidate judged by its own header rather than by
// the directory, which may lie. A 32-bit image with any non-zero alpha byte
// is drawn by its alpha; any other image, a 32-bit one whose alpha bytes are
// all 0 included (what our writer and older tools make), by the mask (see
// dib_decode.cpp). PNG images inside an icon go through the PNG decoder.
//
// The chosen image is streamed into the sink like any picture. A PNG image
// that fails before its first row gives way to the next candidate; the work
// spent on candidates that fail is held to what the file holds: an image
// that failed is not tried again however many directory entries point at
// it, and once the failed attempts have read about twice the file, no
// further PNG image is tried. The bitmap images are still tried then: they
// fail only on their size, before anything is drawn, so a file of damaged
// PNG images cannot hide the sound bitmap among them.

#include <algorithm>
#include <set>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"
#include "files/picture_format.h"

namespace tesmo::import_detail {
namespace {

// What an attempt at a PNG image counts for, in bytes read, besides the
// bytes it reads (the decoder's set-up): a file of thousands of tiny PNG
// images cannot buy thousands of attempts.
constexpr std::int64_t kAttemptCost = 4096;

struct Candidate {
  std::size_t offset = 0;
  std::span<const std::uint8_t> data;
  bool png = false;
  IconDib dib;
  int width = 0, height = 0, bits = 0;
};

// Reads the image's own header; false when it is not an image we can draw.
bool Describe(Candidate& c) {
  const auto& d = c.data;
  if (FormatOf(d) == PictureFormat::kPng) {
    if (d.size() < 24) return false;
    c.png = true;
    std::uint32_t w = Be32(&d[16]), h = Be32(&d[20]);
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxPictureSide) ||
        h > static_cast<std::uint32_t>(kMaxPictureSide))
      return false;
    c.width = static_cast<int>(w);
    c.height = static_cast<int>(h);
    c.bits = 32;
    return true;
  }
  if (!DescribeIconDib(d, c.dib)) return false;
  c.width = c.dib.width;
  c.height = c.dib.height;
  c.bits = c.dib.bits;
  return true;
}

}  // namespace

Outcome DecodeIco(std::span<const std::uint8_t> bytes, RowSink& sink, WorkMeter& work) {
  if (bytes.size() < 6 || Le16(&bytes[0]) != 0 || Le16(&bytes[2]) != 1) return Outcome::kFailed;
  const std::size_t count = Le16(&bytes[4]);
  std::vector<Candidate> found;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t entry = 6 + 16 * k;
    if (entry + 16 > bytes.size()) break;  // the directory claims more than the file holds
    const std::size_t size = Le32(&bytes[entry + 8]);
    const std::size_t offset = Le32(&bytes[entry + 12]);
    if (offset >= bytes.size() || size == 0) continue;
    Candidate c;
    c.offset = offset;
    // A size that runs past the end is cut at the end (a truncated file).
    c.data = bytes.subspan(offset, std::min(size, bytes.size() - offset));
    if (Describe(c)) found.push_back(c);
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    auto areaA = static_cast<std::int64_t>(a.width) * a.height;
    auto areaB = static_cast<std::int64_t>(b.width) * b.height;
    if (areaA != areaB) return areaA > areaB;
    return a.bits > b.bits;
  });
  std::set<std::size_t> failedAt;  // offsets of PNG images that failed
  std::int64_t spent = 0;
  const std::int64_t allowance = 2 * static_cast<std::int64_t>(bytes.size()) + 16 * kAttemptCost;
  for (const Candidate& c : found) {
    if (!c.png) {
      // A bitmap fails only on its size, before anything is drawn.
      const Outcome drawn = DrawIconDib(c.dib, sink, work);
      if (drawn == Outcome::kOk || drawn == Outcome::kOverBudget) return drawn;
      continue;
    }
    if (failedAt.count(c.offset) != 0 || spent > allowance) continue;
    // Each attempt counts its set-up and its bytes: the icon's own bytes
    // were counted once, an image's are read again for every attempt.
    work.Count(1, work_cost::kPngAttempt);
    if (!work.Count(static_cast<std::int64_t>(c.data.size()), work_cost::kFileByte))
      return Outcome::kOverBudget;
    ByteSource png(c.data);
    const Outcome decoded = DecodePng(png, sink, work);
    if (decoded == Outcome::kOk || decoded == Outcome::kOverBudget) return decoded;
    failedAt.insert(c.offset);
    spent += png.taken() + kAttemptCost;
  }
  return Outcome::kFailed;
}

}  // namespace tesmo::import_detail
