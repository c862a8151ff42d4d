// Device-independent bitmaps: the pixels of BMP files and of the images
// inside icons. One conversion from stored rows to colours serves both; the
// two differ in where the bitmap comes from and in the rules around it.
//
// BMP files are streamed from their source row by row, in the order they
// are stored (bottom-up BMPs last row first: the sinks take rows in any
// order), so a large one costs a few rows of memory. Whatever the file lacks
// (a short header's tail, the palette, rows) reads as zero bytes, as if the
// file were padded; a pixel offset that points into the headers is ignored
// and the pixels taken from just after them. Run-length BMPs leave the
// pixels they never draw in the background colour 0x00B16300. Channels
// narrower than 8 bits are widened by repeating their bits (5-bit 31 → 255),
// so white stays white. Palette indexes past the palette are transparent.
//
// Icon images are held in memory with the rest of the icon file and drawn
// the way the system draws icons (see ico_decode.cpp): missing bytes leave
// their pixels in the background colour, indexes past the palette are black.
//
// Work is counted row by row (decode_work.h): every row walked, the pixels
// converted, and for run-length bitmaps every pixel a run draws.

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

// One colour channel of a 16- or 32-bit pixel: (pixel & mask) >> shift,
// `width` bits wide; a channel narrower than 8 bits has its widened values
// in a table (a 1-bit channel would otherwise take eight steps a pixel).
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, width = 0;
  std::uint8_t widened[256] = {};
};

// A value of `width` bits (1 to 7) widened to 8 by repeating its bits into
// the low ones (5 bits: v << 3 | v >> 2).
std::uint8_t RepeatBits(std::uint32_t v, int width) {
  std::uint32_t out = 0;
  for (int shift = 8 - width; shift > -width; shift -= width)
    out |= shift >= 0 ? v << shift : v >> -shift;
  return static_cast<std::uint8_t>(out & 0xFF);
}

Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  while (((mask >> c.shift) & 1) == 0) ++c.shift;
  std::uint32_t rest = mask >> c.shift;
  while (rest != 0) {
    ++c.width;
    rest >>= 1;
  }
  if (c.width < 8)
    for (std::uint32_t v = 0; v < (1u << c.width); ++v) c.widened[v] = RepeatBits(v, c.width);
  return c;
}

// A channel's value widened (or narrowed) to 8 bits: narrower values repeat
// their bits into the low ones, wider ones keep their top 8 bits.
int Widen(std::uint32_t pixel, const Channel& c) {
  if (c.width == 0) return 0;
  const std::uint32_t v = (pixel & c.mask) >> c.shift;
  if (c.width >= 8) return static_cast<int>(v >> (c.width - 8));
  return c.widened[v];
}

// How the stored pixels of a bitmap become colours.
struct PixelFormat {
  int bits = 0;
  std::vector<Colour> palette;      // bits <= 8
  Colour pastPalette = kBlack;      // an index past the palette
  Channel red, green, blue, alpha;  // 16 and 32 bits
  bool hasAlpha = false;            // alpha drawn over the background colour
};

// The work of converting one pixel of this format.
std::int64_t ConvertCost(const PixelFormat& f) {
  return f.bits >= 16 ? work_cost::kWidePixel : work_cost::kPlainPixel;
}

// Pixels [first, end) of a stored row into out[first, end).
void ConvertRow(const PixelFormat& f, const std::uint8_t* line, Colour* out, int first, int end) {
  switch (f.bits) {
    case 1:
    case 4:
    case 8: {
      const int mask = (1 << f.bits) - 1;
      for (int x = first; x < end; ++x) {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(f.bits);
        const int shift = 8 - f.bits - static_cast<int>(bit % 8);
        const auto index = static_cast<std::size_t>((line[bit / 8] >> shift) & mask);
        out[x] = index < f.palette.size() ? f.palette[index] : f.pastPalette;
      }
      break;
    }
    case 24:
      for (int x = first; x < end; ++x) {
        const std::uint8_t* p = line + 3 * static_cast<std::size_t>(x);
        out[x] = MakeColour(p[2], p[1], p[0]);
      }
      break;
    case 16:
    case 32:
      for (int x = first; x < end; ++x) {
        const std::uint32_t v = f.bits == 16 ? Le16(line + 2 * static_cast<std::size_t>(x))
                                             : Le32(line + 4 * static_cast<std::size_t>(x));
        const int r = Widen(v, f.red), g = Widen(v, f.green), b = Widen(v, f.blue);
        out[x] = f.hasAlpha ? OverBackground(r, g, b, Widen(v, f.alpha)) : MakeColour(r, g, b);
      }
      break;
    default:
      break;
  }
}

std::size_t Stride(int width, int bits) {
  return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

// ---- BMP files ----

// Reads a stream as if it went on with zero bytes after its end.
class PaddedReader {
 public:
  explicit PaddedReader(ByteSource& src) : src_(src) {}
  // n bytes into dst, zeros past the end; how many came from the data.
  std::size_t Get(std::uint8_t* dst, std::size_t n) {
    std::size_t got = ended_ ? 0 : src_.ReadSome(dst, n);
    if (got < n) {
      ended_ = true;
      std::memset(dst + got, 0, n - got);
    }
    position_ += static_cast<std::int64_t>(n);
    real_ += static_cast<std::int64_t>(got);
    return got;
  }
  void SkipTo(std::int64_t position) {
    if (position <= position_) return;
    if (!ended_) src_.Skip(position - position_);
    if (!ended_ && src_.taken() < position) ended_ = true;
    position_ = position;
  }
  // Every further byte is a padding zero.
  bool ended() const { return ended_ || src_.taken() >= src_.size(); }
  std::int64_t position() const { return position_; }
  std::int64_t real() const { return real_; }

 private:
  ByteSource& src_;
  bool ended_ = false;
  std::int64_t position_ = 0, real_ = 0;
};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct BmpHeader {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  std::uint32_t compression = kRgb;
  PixelFormat format;
};

// The headers, the masks and the palette, up to the pixels; false for a BMP
// we do not draw.
bool ReadBmpHeader(PaddedReader& in, BmpHeader& h) {
  std::uint8_t file[14];
  in.Get(file, sizeof file);
  if (file[0] != 'B' || file[1] != 'M') return false;
  const std::uint32_t pixelsAt = Le32(&file[10]);
  std::uint8_t info[124] = {};
  in.Get(info, 4);
  const std::uint32_t infoSize = Le32(info);
  if (infoSize != 12 && infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
    return false;
  in.Get(info + 4, infoSize - 4);
  std::uint32_t planes = 0, bits = 0, colours = 0;
  if (infoSize == 12) {
    if (in.real() < 26) return false;  // no size and depth to go by
    h.width = Le16(&info[4]);
    h.height = Le16(&info[6]);
    planes = Le16(&info[8]);
    bits = Le16(&info[10]);
  } else {
    if (in.real() < 34) return false;
    h.width = static_cast<std::int32_t>(Le32(&info[4]));
    h.height = static_cast<std::int32_t>(Le32(&info[8]));
    planes = Le16(&info[12]);
    bits = Le16(&info[14]);
    h.compression = Le32(&info[16]);
    colours = Le32(&info[32]);
  }
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.width <= 0 || h.height <= 0 || planes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
      if (bits != 8) return false;
      break;
    case kRle4:
      if (bits != 4) return false;
      break;
    case kBitFields:
      if (bits != 16 && bits != 32) return false;
      break;
    default:
      return false;
  }
  PixelFormat& f = h.format;
  f.bits = static_cast<int>(bits);
  if (bits == 16) {
    f.red = MakeChannel(0x7C00);
    f.green = MakeChannel(0x03E0);
    f.blue = MakeChannel(0x001F);
  } else if (bits == 32) {
    f.red = MakeChannel(0x00FF0000);
    f.green = MakeChannel(0x0000FF00);
    f.blue = MakeChannel(0x000000FF);
  }
  if (h.compression == kBitFields) {
    std::uint8_t masks[12];
    const std::uint8_t* m = &info[40];
    if (infoSize < 108) {  // the masks follow the header
      in.Get(masks, sizeof masks);
      m = masks;
    }
    f.red = MakeChannel(Le32(m));
    f.green = MakeChannel(Le32(m + 4));
    f.blue = MakeChannel(Le32(m + 8));
  }
  if (infoSize >= 108 && (h.compression == kBitFields || bits == 32)) {
    f.alpha = MakeChannel(Le32(&info[52]));
    f.hasAlpha = f.alpha.width > 0;
  }
  if (bits <= 8) {
    const std::uint32_t count = colours != 0 ? colours : 1u << bits;
    if (count > 256) return false;
    const std::size_t entry = infoSize == 12 ? 3 : 4;
    std::uint8_t table[256 * 4];
    in.Get(table, entry * count);
    f.palette.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* p = &table[entry * i];
      f.palette[i] = MakeColour(p[2], p[1], p[0]);
    }
    f.pastPalette = kImportBackground;
  }
  // An offset into the headers cannot be right: the pixels follow them.
  in.SkipTo(pixelsAt);
  return WithinStreamed(h.width, h.height);
}

int RowY(const BmpHeader& h, std::int64_t stored) {
  return static_cast<int>(h.topDown ? stored : h.height - 1 - stored);
}

Outcome DrawStoredRows(PaddedReader& in, const BmpHeader& h, RowSink& sink, int first, int end,
                       WorkMeter& work) {
  const int width = static_cast<int>(h.width);
  const std::size_t stride = Stride(width, h.format.bits);
  std::vector<std::uint8_t> line(stride);
  std::vector<Colour> out(static_cast<std::size_t>(width));
  bool zeroRowReady = false;  // `out` holds the row that zero bytes make
  RowRepeater zeroRows(sink);
  for (std::int64_t r = 0; r < h.height; ++r) {
    if (!work.Count(1, work_cost::kRow)) return Outcome::kOverBudget;
    const int y = RowY(h, r);
    if (in.ended()) {
      // Past the end every row is the same: zero bytes.
      if (!sink.WantsRow(y)) continue;
      if (!zeroRowReady) {
        work.Count(end - first, ConvertCost(h.format));
        std::fill(line.begin(), line.end(), 0);
        ConvertRow(h.format, line.data(), out.data(), first, end);
        zeroRowReady = true;
      }
      zeroRows.Same(y, out.data());
      continue;
    }
    if (!sink.WantsRow(y)) {
      in.SkipTo(in.position() + static_cast<std::int64_t>(stride));
      continue;
    }
    work.Count(end - first, ConvertCost(h.format));
    in.Get(line.data(), stride);
    ConvertRow(h.format, line.data(), out.data(), first, end);
    sink.Row(y, out.data());
  }
  return work.exhausted() ? Outcome::kOverBudget : Outcome::kOk;
}

// Run-length rows: runs of one index (two alternating ones in RLE4) and
// absolute runs, with escapes for the end of a row, of the bitmap and for a
// jump ahead. Pixels past the row's end are dropped; pixels never drawn are
// the background colour.
Outcome DrawRunLengthRows(PaddedReader& in, const BmpHeader& h, RowSink& sink, WorkMeter& work) {
  const int width = static_cast<int>(h.width);
  const bool four = h.compression == kRle4;
  const PixelFormat& f = h.format;
  std::vector<Colour> out(static_cast<std::size_t>(width), kImportBackground);
  std::int64_t r = 0;
  int x = 0;
  bool drew = false;
  bool rowDrawn = false;  // a pixel of the current row was drawn
  auto put = [&](int index) {
    if (x < width) {
      out[static_cast<std::size_t>(x)] = static_cast<std::size_t>(index) < f.palette.size()
                                             ? f.palette[static_cast<std::size_t>(index)]
                                             : f.pastPalette;
      drew = rowDrawn = true;
    }
    ++x;
  };
  // Rows without a drawn pixel are all the background: handed over as repeats.
  RowRepeater rows(sink);
  // A row handed on and cleared for the next; false when the work ran out.
  auto nextRow = [&] {
    work.Count(1, work_cost::kRow);
    const int y = RowY(h, r);
    if (rowDrawn) {
      if (!work.Count(width, work_cost::kRunPixel)) return false;
      if (sink.WantsRow(y)) rows.Next(y, out.data());
      rows.Forget();  // the next blank row differs from this one
      std::fill(out.begin(), out.end(), kImportBackground);
    } else if (sink.WantsRow(y)) {
      rows.Same(y, out.data());
    }
    rowDrawn = false;
    ++r;
    x = 0;
    return !work.exhausted();
  };
  // The pixels a run of `count` draws from column x.
  auto countRun = [&](int count) {
    return work.Count(std::clamp(width - x, 0, count), work_cost::kRunPixel);
  };
  std::uint8_t pair[2], data[256];
  while (r < h.height && in.Get(pair, 2) == 2) {
    if (pair[0] > 0) {  // a run of one index (RLE4: two, alternating)
      if (!countRun(pair[0])) return Outcome::kOverBudget;
      for (int i = 0; i < pair[0] && x < width; ++i)
        put(four ? ((i % 2 == 0) ? pair[1] >> 4 : pair[1] & 15) : pair[1]);
      continue;
    }
    if (pair[1] == 0) {  // end of the row
      if (!nextRow()) return Outcome::kOverBudget;
    } else if (pair[1] == 1) {  // end of the bitmap
      break;
    } else if (pair[1] == 2) {  // jump right and down (towards the end of the file)
      if (in.Get(pair, 2) != 2) break;
      // The jump keeps the column whichever rows it skips. Columns past the
      // row's end are all alike (their pixels are dropped), so the column
      // stops there: millions of jumps cannot carry it around.
      const int column = x;
      for (int k = 0; k < pair[1] && r < h.height; ++k)
        if (!nextRow()) return Outcome::kOverBudget;
      x = static_cast<int>(std::min<std::int64_t>(width, std::int64_t{column} + pair[0]));
    } else {  // an absolute run of pair[1] indexes, padded to a whole 16-bit word
      const int count = pair[1];
      const std::size_t bytes = four ? (static_cast<std::size_t>(count) + 1) / 2 : count;
      const std::size_t got = in.Get(data, (bytes + 1) / 2 * 2);
      if (got < bytes) break;
      if (!countRun(count)) return Outcome::kOverBudget;
      for (int i = 0; i < count && x < width; ++i)
        put(four ? ((i % 2 == 0) ? data[i / 2] >> 4 : data[i / 2] & 15) : data[i]);
    }
  }
  if (!drew) return Outcome::kFailed;
  // The row in progress, then the rows never reached.
  while (r < h.height)
    if (!nextRow()) return Outcome::kOverBudget;
  return Outcome::kOk;
}

// ---- icons ----

// The bitmap of an icon image: header, palette, colour plane, AND mask.
struct IconLayout {
  PixelFormat format;
  std::size_t colourAt = 0, colourStride = 0, maskAt = 0, maskStride = 0;
};

IconLayout LayOut(const IconDib& dib) {
  const auto& d = dib.data;
  IconLayout l;
  PixelFormat& f = l.format;
  f.bits = dib.bits;
  const std::size_t headerSize = Le32(&d[0]);
  std::size_t paletteCount = 0;
  if (dib.bits <= 8) {
    const std::uint32_t used = Le32(&d[32]);
    paletteCount = (used > 0 && used <= (1u << dib.bits)) ? used : (1u << dib.bits);
    f.palette.resize(paletteCount, kBlack);  // entries past the data: black
    for (std::size_t i = 0; i < paletteCount; ++i) {
      const std::size_t at = headerSize + 4 * i;
      if (at + 2 < d.size()) f.palette[i] = MakeColour(d[at + 2], d[at + 1], d[at]);
    }
  } else if (dib.bits == 16) {
    f.red = MakeChannel(0x7C00);
    f.green = MakeChannel(0x03E0);
    f.blue = MakeChannel(0x001F);
  } else if (dib.bits == 32) {
    f.red = MakeChannel(0x00FF0000);
    f.green = MakeChannel(0x0000FF00);
    f.blue = MakeChannel(0x000000FF);
  }
  l.colourAt = headerSize + 4 * paletteCount;
  l.colourStride = Stride(dib.width, dib.bits);
  l.maskAt = l.colourAt + l.colourStride * static_cast<std::size_t>(dib.height);
  l.maskStride = Stride(dib.width, 1);
  return l;
}

}  // namespace

Outcome DecodeBmp(ByteSource& bytes, RowSink& sink, WorkMeter& work) {
  PaddedReader in(bytes);
  BmpHeader h;
  if (!ReadBmpHeader(in, h)) return Outcome::kFailed;
  if (in.ended()) return Outcome::kFailed;  // not one byte of pixels: nothing to draw
  const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
  if (!sink.Begin(width, height)) return Outcome::kTooLarge;
  // A stored row and a row of colours.
  if (!work.Count(static_cast<std::int64_t>(Stride(width, h.format.bits)) + 4LL * width,
                  work_cost::kMemoryByte))
    return Outcome::kOverBudget;
  int first = 0, end = 0;
  sink.Columns(width, first, end);
  first = std::clamp(first, 0, width);
  end = std::clamp(end, first, width);
  if (h.compression == kRle8 || h.compression == kRle4) return DrawRunLengthRows(in, h, sink, work);
  return DrawStoredRows(in, h, sink, first, end, work);
}

bool DescribeIconDib(std::span<const std::uint8_t> d, IconDib& dib) {
  if (d.size() < 40) return false;
  const std::uint32_t headerSize = Le32(&d[0]);
  const auto w = static_cast<std::int32_t>(Le32(&d[4]));
  const auto h2 = static_cast<std::int32_t>(Le32(&d[8]));
  const std::uint32_t bits = Le16(&d[14]);
  const std::uint32_t compression = Le32(&d[16]);
  if (headerSize < 40 || headerSize > d.size() || w <= 0 || h2 < 2 || compression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (w > kMaxPictureSide || h2 / 2 > kMaxPictureSide) return false;
  dib.data = d;
  dib.width = w;
  dib.height = h2 / 2;
  dib.bits = static_cast<int>(bits);
  return true;
}

// A 32-bit image with any non-zero alpha byte is drawn by its alpha; any
// other image by the mask: the background colour ANDed with the mask, XORed
// with the colour, so that a transparent pixel (mask 1, colour 0) shows the
// background colour. Pixels whose bytes lie past the data stay the
// background colour; a missing mask byte reads as opaque.
Outcome DrawIconDib(const IconDib& dib, RowSink& sink, WorkMeter& work) {
  const auto& d = dib.data;
  const int w = dib.width, h = dib.height;
  if (!WithinStreamed(w, h)) return Outcome::kFailed;
  const IconLayout l = LayOut(dib);
  bool alpha = false;
  if (dib.bits == 32) {
    // Only the bytes the data holds can carry alpha.
    for (int row = 0; row < h && !alpha; ++row) {
      const std::size_t line = l.colourAt + l.colourStride * static_cast<std::size_t>(row);
      if (line >= d.size()) break;
      for (std::size_t at = line + 3;
           at < std::min(d.size(), line + 4 * static_cast<std::size_t>(w)); at += 4)
        if (d[at] != 0) {
          alpha = true;
          break;
        }
    }
  }
  if (!sink.Begin(w, h)) return Outcome::kTooLarge;
  // A padded stored row and two rows of colours.
  if (!work.Count(static_cast<std::int64_t>(l.colourStride) + 8LL * w, work_cost::kMemoryByte))
    return Outcome::kOverBudget;
  int first = 0, end = 0;
  sink.Columns(w, first, end);
  first = std::clamp(first, 0, w);
  end = std::clamp(end, first, w);
  std::vector<std::uint8_t> padded(l.colourStride);
  std::vector<Colour> out(static_cast<std::size_t>(w), kImportBackground);
  const std::vector<Colour> missing(static_cast<std::size_t>(w), kImportBackground);
  RowRepeater missingRows(sink);
  for (int row = 0; row < h; ++row) {
    if (!work.Count(1, work_cost::kRow)) return Outcome::kOverBudget;
    const int y = h - 1 - row;  // stored bottom-up
    if (!sink.WantsRow(y)) continue;
    const std::size_t line = l.colourAt + l.colourStride * static_cast<std::size_t>(row);
    const std::size_t present = line < d.size() ? std::min(l.colourStride, d.size() - line) : 0;
    if (present == 0) {  // past the data's end: the whole row is the background colour
      missingRows.Same(y, missing.data());
      continue;
    }
    const std::uint8_t* stored = d.data() + std::min(line, d.size());
    if (present < l.colourStride) {
      std::fill(padded.begin(), padded.end(), 0);
      std::copy(stored, stored + present, padded.begin());
      stored = padded.data();
    }
    // The conversion, then the alpha or the mask: both count as a wide pixel.
    work.Count(end - first, 2 * work_cost::kWidePixel);
    ConvertRow(l.format, stored, out.data(), first, end);
    const std::size_t maskLine = l.maskAt + l.maskStride * static_cast<std::size_t>(row);
    for (int x = first; x < end; ++x) {
      Colour& c = out[static_cast<std::size_t>(x)];
      const std::size_t need = (static_cast<std::size_t>(x + 1) * dib.bits + 7) / 8;
      if (need > present) {
        c = kImportBackground;  // beyond the data's end
      } else if (alpha) {
        c = OverBackground(RedOf(c), GreenOf(c), BlueOf(c), stored[4 * x + 3]);
      } else {
        const std::size_t at = maskLine + static_cast<std::size_t>(x) / 8;
        const bool masked = at < d.size() && ((d[at] >> (7 - x % 8)) & 1);
        c = ((masked ? kImportBackground : 0u) ^ c) & 0x00FFFFFFu;
      }
    }
    sink.Row(y, out.data());
  }
  return work.exhausted() ? Outcome::kOverBudget : Outcome::kOk;
}

}  // namespace tesmo::import_detail
