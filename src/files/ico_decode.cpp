// Icon files (.ico): our own parser, because an icon must be read the way
// the system draws it. The image with the most pixels is taken (more colour
// bits break a tie), each candidate judged by its own header rather than by
// the directory, which may lie. A 32-bit image with any non-zero alpha byte
// is drawn by its alpha; any other image, a 32-bit one whose alpha bytes are
// all 0 included (what our writer and older tools make), by the mask: the
// back colour is ANDed with the mask and XORed with the colour plane, so a
// transparent pixel (mask 1, colour 0) shows the back colour 0x00B16300.
// PNG images inside an icon go through the PNG decoder.

#include <algorithm>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

struct Candidate {
  std::span<const std::uint8_t> data;
  bool png = false;
  int width = 0, height = 0, bits = 0;
  int order = 0;
};

bool IsPng(std::span<const std::uint8_t> d) {
  static const std::uint8_t kSig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  return d.size() >= 8 && std::equal(kSig, kSig + 8, d.begin());
}

// Reads the image's own header; false when it is not an image we can draw.
bool Describe(Candidate& c) {
  const auto& d = c.data;
  if (IsPng(d)) {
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
  if (d.size() < 40) return false;
  std::uint32_t headerSize = Le32(&d[0]);
  auto w = static_cast<std::int32_t>(Le32(&d[4]));
  auto h2 = static_cast<std::int32_t>(Le32(&d[8]));
  std::uint32_t bits = Le16(&d[14]);
  std::uint32_t compression = Le32(&d[16]);
  if (headerSize < 40 || headerSize > d.size() || w <= 0 || h2 < 2 || compression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (w > kMaxPictureSide || h2 / 2 > kMaxPictureSide) return false;
  c.width = w;
  c.height = h2 / 2;
  c.bits = static_cast<int>(bits);
  return true;
}

bool DrawBmp(const Candidate& c, Bitmap& out) {
  const auto& d = c.data;
  const int w = c.width, h = c.height, bits = c.bits;
  if (static_cast<std::int64_t>(w) * h > kMaxWholePixels) return false;
  const std::size_t headerSize = Le32(&d[0]);
  std::size_t paletteCount = 0;
  if (bits <= 8) {
    std::uint32_t used = Le32(&d[32]);
    paletteCount = (used > 0 && used <= (1u << bits)) ? used : (1u << bits);
  }
  const std::size_t paletteAt = headerSize;
  const std::size_t colourAt = paletteAt + 4 * paletteCount;
  const std::size_t colourStride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
  const std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(h);
  const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  auto byteAt = [&](std::size_t i, int& v) {
    if (i >= d.size()) return false;
    v = d[i];
    return true;
  };
  auto paletteColour = [&](std::size_t index) -> Colour {
    std::size_t at = paletteAt + 4 * index;
    if (index >= paletteCount || at + 2 >= d.size()) return kBlack;
    return MakeColour(d[at + 2], d[at + 1], d[at]);
  };

  // Does a 32-bit image carry alpha at all?
  bool alpha = false;
  if (bits == 32) {
    for (int y = 0; y < h && !alpha; ++y)
      for (int x = 0; x < w; ++x) {
        std::size_t at = colourAt + colourStride * y + 4 * static_cast<std::size_t>(x) + 3;
        if (at < d.size() && d[at] != 0) {
          alpha = true;
          break;
        }
      }
  }

  out = Bitmap(w, h, kImportBackground);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;  // stored bottom-up
    const std::size_t line = colourAt + colourStride * static_cast<std::size_t>(row);
    for (int x = 0; x < w; ++x) {
      Colour colour = 0;
      int a = 255;
      bool present = true;
      int b0 = 0, b1 = 0, b2 = 0, b3 = 0;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          std::size_t bitPos = static_cast<std::size_t>(x) * bits;
          present = byteAt(line + bitPos / 8, b0);
          int shift = 8 - bits - static_cast<int>(bitPos % 8);
          colour = paletteColour(static_cast<std::size_t>((b0 >> shift) & ((1 << bits) - 1)));
          break;
        }
        case 16: {
          present = byteAt(line + 2 * x, b0) && byteAt(line + 2 * x + 1, b1);
          int v = b0 | (b1 << 8);
          auto five = [](int f) { return (f << 3) | (f >> 2); };
          colour = MakeColour(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
          break;
        }
        case 24:
          present = byteAt(line + 3 * x, b0) && byteAt(line + 3 * x + 1, b1) &&
                    byteAt(line + 3 * x + 2, b2);
          colour = MakeColour(b2, b1, b0);
          break;
        default:
          present = byteAt(line + 4 * x, b0) && byteAt(line + 4 * x + 1, b1) &&
                    byteAt(line + 4 * x + 2, b2) && byteAt(line + 4 * x + 3, b3);
          colour = MakeColour(b2, b1, b0);
          a = b3;
          break;
      }
      if (!present) continue;  // beyond the file's end: stays the background colour
      Colour result;
      if (alpha) {
        result = OverBackground(RedOf(colour), GreenOf(colour), BlueOf(colour), a);
      } else {
        int m = 0;
        std::size_t at = maskAt + maskStride * static_cast<std::size_t>(row) + x / 8;
        bool masked = byteAt(at, m) && ((m >> (7 - x % 8)) & 1);
        result = ((masked ? kImportBackground : 0u) ^ colour) & 0x00FFFFFFu;
      }
      out.set(x, y, result);
    }
  }
  return true;
}

}  // namespace

Outcome DecodeIco(std::span<const std::uint8_t> bytes, RowSink& sink) {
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
    // A size that runs past the end is cut at the end (a truncated file).
    c.data = bytes.subspan(offset, std::min(size, bytes.size() - offset));
    c.order = static_cast<int>(k);
    if (Describe(c)) found.push_back(c);
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    auto areaA = static_cast<std::int64_t>(a.width) * a.height;
    auto areaB = static_cast<std::int64_t>(b.width) * b.height;
    if (areaA != areaB) return areaA > areaB;
    return a.bits > b.bits;
  });
  for (const Candidate& c : found) {
    Bitmap picture;
    if (c.png) {
      BitmapSink collect;
      ByteSource png(c.data);
      if (DecodePng(png, collect) != Outcome::kOk) continue;
      picture = std::move(collect.bitmap);
    } else if (!DrawBmp(c, picture)) {
      continue;
    }
    if (!sink.Begin(picture.width, picture.height)) return Outcome::kTooLarge;
    for (int y = 0; y < picture.height; ++y)
      if (sink.WantsRow(y)) sink.Row(y, &picture.px[static_cast<std::size_t>(y) * picture.width]);
    return Outcome::kOk;
  }
  return Outcome::kFailed;
}

}  // namespace tesmo::import_detail
