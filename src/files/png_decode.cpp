// PNG decoding with libpng's progressive reader, from memory or streamed
// from a file, row by row into a sink. The data is handed over as it comes,
// and every row is passed on as soon as it has been inflated: a file cut off
// part-way keeps every row that arrived whole. Interlaced pictures are
// passed on pass by pass (each pass row's pixels as a partial row), so they
// are never held whole either.
//
// Checksums: the chunks before the image data (the header, palette and
// transparency) keep libpng's CRC check, so a damaged header is refused as
// before; the image data's CRCs and zlib's Adler-32 are not computed (about
// a tenth of the work). Damaged image data still ends the decode wherever
// zlib or the filters fail, with the rows before it kept.
//
// Work is counted row by row (decode_work.h): the bytes of each row as
// stored (inflating and unfiltering them), as libpng expands them, and the
// pixels converted; a decode whose count runs out is stopped at that row.
//
// Side chunks (text, colour profiles, animation frames, and any chunk
// libpng does not know) never reach libpng: they are passed over unread
// (from a file, not even read). libpng's push reader gathers a whole chunk
// before it looks at it, copying all it has gathered again each time a
// piece arrives, so a side chunk of n bytes fed in 64 KiB pieces would cost
// time as n² and memory as twice n, only to be thrown away. Only the
// header, palette, transparency, image data and end reach it, the small ones
// no longer than any valid one can be.

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

constexpr int kPasses = 7;

// Everything the decode changes lives here, on the heap, so it is intact
// after libpng jumps back out of an error; the libpng state is freed with it.
struct PngJob {
  ~PngJob() {
    if (png) png_destroy_read_struct(&png, &info, nullptr);
  }
  RowSink* sink = nullptr;
  WorkMeter* work = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0, height = 0;
  int first = 0, end = 0;        // the columns the sink reads
  bool alpha = false;            // rows are RGBA, else RGB
  bool sixteen = false;          // 16 bits a channel, high byte first
  int storedBits = 0;            // bits of a pixel as stored
  int rowPixelBytes = 0;         // bytes of a pixel in the rows libpng hands over
  std::int64_t convertCost = 0;  // the work of converting one pixel to a colour
  bool begun = false;
  bool interlaced = false;
  bool tooLarge = false;
  bool complete = false;       // every row arrived; the rest of the file is not needed
  int rowsDone = 0;            // rows delivered (plain pictures, which arrive in order)
  int passRows[kPasses] = {};  // interlaced: rows of each pass delivered
  std::vector<Colour> out;     // one row of the picture's width
  std::exception_ptr thrown;   // from the sink, inside a libpng callback
};

void Warning(png_structp, png_const_charp) {}
[[noreturn]] void Error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

int PassWidth(const PngJob& job, int pass) {
  return static_cast<int>(PNG_PASS_COLS(static_cast<png_uint_32>(job.width), pass));
}
int PassHeight(const PngJob& job, int pass) {
  return static_cast<int>(PNG_PASS_ROWS(static_cast<png_uint_32>(job.height), pass));
}

// Whether every row of every (non-empty) pass has arrived.
bool AllPassesDone(const PngJob& job) {
  for (int p = 0; p < kPasses; ++p)
    if (PassWidth(job, p) > 0 && job.passRows[p] < PassHeight(job, p)) return false;
  return true;
}

// A 16-bit channel (high byte first) scaled to 8 bits, rounded: V / 257,
// exactly as libpng's own scaling gives it.
inline std::uint32_t Scale16(const std::uint8_t* p) {
  return ((static_cast<std::uint32_t>(p[0]) << 8 | p[1]) * 255 + 32895) >> 16;
}

// One loop per form of row, without branches, so that the compiler can
// vectorise each (-O2 alone leaves them scalar).
#if defined(__GNUC__) && !defined(__clang__)
#define TESMO_VECTORISE __attribute__((optimize("tree-vectorize")))
#else
#define TESMO_VECTORISE
#endif

void Rgb8Row(const std::uint8_t* row, Colour* out, int first, int end) {
  int x = first;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes at a time, the fourth (the next pixel's red) masked off; the
    // last pixel is read byte by byte, so nothing past the row is read.
    for (; x + 1 < end; ++x) {
      std::uint32_t v;
      std::memcpy(&v, row + 3 * static_cast<std::size_t>(x), 4);
      out[x] = v & 0x00FFFFFFu;
    }
  }
  for (; x < end; ++x) {
    const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
    out[x] =
        p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  }
}

TESMO_VECTORISE void Rgb16Row(const std::uint8_t* row, Colour* out, int first, int end) {
  for (int x = first; x < end; ++x) {
    const std::uint8_t* p = row + 6 * static_cast<std::size_t>(x);
    out[x] = Scale16(p) | (Scale16(p + 2) << 8) | (Scale16(p + 4) << 16);
  }
}

TESMO_VECTORISE void Rgba16Row(const std::uint8_t* row, Colour* out, int first, int end) {
  constexpr std::uint32_t kR = RedOf(kImportBackground), kG = GreenOf(kImportBackground),
                          kB = BlueOf(kImportBackground);
  for (int x = first; x < end; ++x) {
    const std::uint8_t* p = row + 8 * static_cast<std::size_t>(x);
    const std::uint32_t a = Scale16(p + 6), na = 255 - a;
    out[x] = Div255(Scale16(p) * a + kR * na + 127) |
             (Div255(Scale16(p + 2) * a + kG * na + 127) << 8) |
             (Div255(Scale16(p + 4) * a + kB * na + 127) << 16);
  }
}

// Pixels [first, end) of a decoded row into out[first, end): drawn over the
// background colour by their alpha, if they have one.
void ConvertPixels(const PngJob& job, const std::uint8_t* row, Colour* out, int first, int end) {
  if (job.sixteen)
    (job.alpha ? Rgba16Row : Rgb16Row)(row, out, first, end);
  else
    (job.alpha ? BlendRow : Rgb8Row)(row, out, first, end);
}

// The header has been read, up to the image data: set up the rows' form.
// Returns false to stop the decode.
bool Setup(PngJob& job) {
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0) return false;
  if (static_cast<std::int64_t>(w) * h > kMaxPicturePixels) {
    job.tooLarge = true;
    return false;
  }
  job.width = static_cast<int>(w);
  job.height = static_cast<int>(h);
  job.interlaced = interlace != PNG_INTERLACE_NONE;
  job.storedBits = png_get_channels(job.png, job.info) * depth;
  // Everything before the image data has been checked; skip the image
  // data's CRCs from here on.
  png_set_crc_action(job.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  // Rows as RGB or RGBA of 8 or 16 bits: palette, low-bit grey and tRNS
  // expanded, grey made RGB. The 16-to-8-bit scaling and the alpha blend are
  // done here, in one pass (ConvertPixels), not by libpng.
  job.alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(job.png, job.info, PNG_INFO_tRNS);
  job.sixteen = depth == 16;
  png_set_expand(job.png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(job.png);
  // No interlace handling: each pass row comes as it is, its own width.
  png_read_update_info(job.png, job.info);
  const std::size_t pixelBytes = (job.alpha ? 4u : 3u) * (job.sixteen ? 2u : 1u);
  job.rowPixelBytes = static_cast<int>(pixelBytes);
  job.convertCost = job.alpha || job.sixteen ? work_cost::kWidePixel : work_cost::kPlainPixel;
  // libpng's row and previous row, at their expanded width, and our row of colours.
  const std::int64_t rowMemory = (2 * static_cast<std::int64_t>(pixelBytes) + 4) * w + 64;
  if (!job.work->Count(rowMemory, work_cost::kMemoryByte)) return false;
  return png_get_rowbytes(job.png, job.info) == pixelBytes * static_cast<std::size_t>(w);
}

// Counts the work of a row (of a pass) of `pixels` pixels that libpng has
// just inflated, unfiltered and expanded; false when the work has run out.
bool CountRow(PngJob& job, int pixels) {
  const std::int64_t stored = 1 + (static_cast<std::int64_t>(pixels) * job.storedBits + 7) / 8;
  WorkMeter& work = *job.work;
  work.Count(1, work_cost::kRow);
  work.Count(stored, work_cost::kPngStoredByte);
  return work.Count(static_cast<std::int64_t>(pixels) * job.rowPixelBytes,
                    work_cost::kPngExpandedByte);
}

// The first row has arrived: only now is the sink told the size, so that a
// picture that fails before its first row (an icon's image that gives way to
// the next) costs the sink nothing. Returns false when the sink refuses it.
bool BeginSink(PngJob& job) {
  if (!job.sink->Begin(job.width, job.height)) {
    job.tooLarge = true;
    return false;
  }
  job.begun = true;
  job.sink->Columns(job.width, job.first, job.end);
  job.first = std::clamp(job.first, 0, job.width);
  job.end = std::clamp(job.end, job.first, job.width);
  job.out.assign(static_cast<std::size_t>(job.width), 0);
  return true;
}

void InfoCallback(png_structp png, png_infop) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  bool ok = false;
  try {
    ok = Setup(*job);
  } catch (...) {
    job->thrown = std::current_exception();
  }
  if (!ok) png_error(png, "refused");  // nothing with a destructor is alive here
}

// An interlaced pass row: pixel i of `row` is pixel firstX + i·step of row y.
void DeliverPassRow(PngJob& job, int pass, int y, const std::uint8_t* row) {
  const int firstX = PNG_PASS_START_COL(pass), step = PNG_PASS_COL_OFFSET(pass);
  const int count = PassWidth(job, pass);
  // The walk over the pass row and over the row's pixels of this pass, and
  // the conversion of those the sink reads.
  job.work->Count(count + job.width / step + 1, work_cost::kPlainPixel);
  job.work->Count((job.end - job.first) / step + 1, job.convertCost);
  for (int i = 0; i < count; ++i) {
    const int x = firstX + i * step;
    if (x >= job.first && x < job.end) ConvertPixels(job, row, job.out.data() + x - i, i, i + 1);
  }
  job.sink->PartialRow(y, job.out.data(), firstX, step);
  for (int x = firstX; x < job.width; x += step) job.out[static_cast<std::size_t>(x)] = 0;
}

void RowCallback(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  if (row == nullptr) return;
  bool refused = false;
  try {
    refused = !job->begun && !BeginSink(*job);
  } catch (...) {
    job->thrown = std::current_exception();
  }
  if (refused || job->thrown) png_error(png, "refused");
  try {
    const int n = static_cast<int>(rowNumber);
    if (!job->interlaced) {
      job->rowsDone = n + 1;
      if (CountRow(*job, job->width) && job->sink->WantsRow(n)) {
        job->work->Count(job->end - job->first, job->convertCost);
        ConvertPixels(*job, row, job->out.data(), job->first, job->end);
        job->sink->Row(n, job->out.data());
      }
      job->complete = job->rowsDone >= job->height;
    } else if (pass >= 0 && pass < kPasses) {
      const int y = PNG_PASS_START_ROW(pass) + n * PNG_PASS_ROW_OFFSET(pass);
      job->passRows[pass] = n + 1;
      if (CountRow(*job, PassWidth(*job, pass)) && y < job->height && job->sink->WantsRow(y))
        DeliverPassRow(*job, pass, y, row);
      job->complete = AllPassesDone(*job);
    }
  } catch (...) {
    job->thrown = std::current_exception();
  }
  if (job->thrown) png_error(png, "sink");
  if (job->work->exhausted()) png_error(png, "work");
}

void EndCallback(png_structp png, png_infop) {
  static_cast<PngJob*>(png_get_progressive_ptr(png))->complete = true;
}

// Rows (or pass rows) that never arrived, as the background colour; false
// when the work ran out first.
bool FillMissing(PngJob& job) {
  WorkMeter& work = *job.work;
  if (!job.interlaced) return FillRows(*job.sink, job.rowsDone, job.width, job.height, work);
  for (int pass = 0; pass < kPasses; ++pass) {
    if (PassWidth(job, pass) == 0) continue;
    const int firstX = PNG_PASS_START_COL(pass), step = PNG_PASS_COL_OFFSET(pass);
    work.Count(2 * (job.width / step + 1), work_cost::kPlainPixel);
    for (int x = firstX; x < job.width; x += step)
      job.out[static_cast<std::size_t>(x)] = kImportBackground;
    bool repeat = false;  // the pass's missing rows are all alike
    for (int r = job.passRows[pass]; r < PassHeight(job, pass); ++r) {
      if (!work.Count(1, work_cost::kRow)) return false;
      const int y = PNG_PASS_START_ROW(pass) + r * PNG_PASS_ROW_OFFSET(pass);
      if (!job.sink->WantsRow(y)) continue;
      if (repeat)
        job.sink->RepeatPartialRow(y, job.out.data(), firstX, step);
      else
        job.sink->PartialRow(y, job.out.data(), firstX, step);
      repeat = true;
    }
    for (int x = firstX; x < job.width; x += step) job.out[static_cast<std::size_t>(x)] = 0;
  }
  return !work.exhausted();
}

bool AnyRowArrived(const PngJob& job) {
  if (!job.interlaced) return job.rowsDone > 0;
  return std::any_of(std::begin(job.passRows), std::end(job.passRows), [](int n) { return n > 0; });
}

// Walks the chunks of the stream and hands libpng the signature and the
// chunks it needs, passing over the rest.
class ChunkFilter {
 public:
  explicit ChunkFilter(PngJob& job) : job_(job) {}

  // Feeds what libpng needs of `piece`; returns how many bytes after the
  // piece are to be passed over (the rest of a side chunk). Sets ended()
  // when the stream can go no further: a chunk too long for what it is, or
  // a critical chunk libpng would refuse (it would gather it whole first).
  std::int64_t Feed(std::span<const std::uint8_t> piece) {
    std::size_t at = 0;
    while (at < piece.size() && !ended_) {
      const std::size_t left = piece.size() - at;
      switch (state_) {
        case State::kSignature: {
          const std::size_t n = std::min<std::size_t>(left, 8 - signatureSeen_);
          Pass(piece.subspan(at, n));
          signatureSeen_ += n;
          at += n;
          if (signatureSeen_ == 8) state_ = State::kChunkHead;
          break;
        }
        case State::kChunkHead: {
          const std::size_t n = std::min<std::size_t>(left, sizeof head_ - headSeen_);
          std::memcpy(head_ + headSeen_, piece.data() + at, n);
          headSeen_ += n;
          at += n;
          if (headSeen_ == sizeof head_) StartChunk();
          break;
        }
        case State::kPass:
        case State::kSkip: {
          const std::size_t n = static_cast<std::size_t>(
              std::min<std::int64_t>(static_cast<std::int64_t>(left), rest_));
          if (state_ == State::kPass) Pass(piece.subspan(at, n));
          at += n;
          rest_ -= n;
          if (rest_ == 0) state_ = State::kChunkHead;
          break;
        }
      }
    }
    if (state_ == State::kSkip && rest_ > 0 && !ended_) {
      const std::int64_t beyond = rest_;
      rest_ = 0;
      state_ = State::kChunkHead;
      return beyond;
    }
    return 0;
  }
  bool ended() const { return ended_ || job_.complete; }

 private:
  enum class State { kSignature, kChunkHead, kPass, kSkip };
  // The longest palette (256 entries of 3 bytes) is the longest chunk besides
  // the image data that a valid PNG hands libpng.
  static constexpr std::uint32_t kMaxSmallChunk = 768;

  static bool Is(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
  }

  void StartChunk() {
    headSeen_ = 0;
    const std::uint32_t length = Be32(head_);
    const std::uint8_t* type = head_ + 4;
    const bool critical = (type[0] & 0x20) == 0;
    const bool needed = Is(type, "IHDR") || Is(type, "PLTE") || Is(type, "IDAT") ||
                        Is(type, "IEND") || Is(type, "tRNS");
    // Past 2^31 − 1 a length is invalid; libpng would stop there too.
    if (length > 0x7FFFFFFFu || (critical && !needed) ||
        (needed && !Is(type, "IDAT") && length > kMaxSmallChunk)) {
      ended_ = true;
      return;
    }
    rest_ = static_cast<std::int64_t>(length) + 4;  // the data and its CRC
    if (needed) {
      Pass({head_, sizeof head_});
      state_ = State::kPass;
    } else {
      state_ = State::kSkip;
    }
  }

  void Pass(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || job_.complete) return;
    png_process_data(job_.png, job_.info, const_cast<png_bytep>(bytes.data()), bytes.size());
  }

  PngJob& job_;
  State state_ = State::kSignature;
  std::size_t signatureSeen_ = 0;
  std::uint8_t head_[8] = {};  // a chunk's length and type
  std::size_t headSeen_ = 0;
  std::int64_t rest_ = 0;  // bytes of the current chunk still to pass or to pass over
  bool ended_ = false;
};

}  // namespace

// -O2 leaves this loop scalar; it is a fifth of a large PNG's decode.
TESMO_VECTORISE void BlendRow(const std::uint8_t* rgba, Colour* out, int first, int end) {
  constexpr std::uint32_t kR = RedOf(kImportBackground), kG = GreenOf(kImportBackground),
                          kB = BlueOf(kImportBackground);
  for (int x = first; x < end; ++x) {
    const std::uint8_t* p = rgba + 4 * static_cast<std::size_t>(x);
    const std::uint32_t a = p[3], na = 255 - a;
    const std::uint32_t r = Div255(p[0] * a + kR * na + 127);
    const std::uint32_t g = Div255(p[1] * a + kG * na + 127);
    const std::uint32_t b = Div255(p[2] * a + kB * na + 127);
    out[x] = r | (g << 8) | (b << 16);
  }
}

Outcome DecodePng(ByteSource& bytes, RowSink& sink, WorkMeter& work) {
  auto job = std::make_unique<PngJob>();
  job->sink = &sink;
  job->work = &work;
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (!job->png) return Outcome::kFailed;
  job->info = png_create_info_struct(job->png);
  if (!job->info) return Outcome::kFailed;
  png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_user_limits(job->png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(job->png, 8u << 20);
  png_set_progressive_read_fn(job->png, job.get(), InfoCallback, RowCallback, EndCallback);
  ChunkFilter filter(*job);
  // On any libpng error (damaged data, a refusal in a callback) it jumps
  // back here and the decode ends with what arrived.
  if (setjmp(png_jmpbuf(job->png)) == 0) {
    while (!filter.ended()) {
      std::span<const std::uint8_t> piece = bytes.Next();
      if (piece.empty()) break;
      bytes.Skip(filter.Feed(piece));
    }
  }
  if (job->thrown) std::rethrow_exception(job->thrown);
  if (work.exhausted()) return Outcome::kOverBudget;
  if (job->tooLarge) return Outcome::kTooLarge;
  // A damaged or truncated stream: what arrived stands, the rest is the
  // fixed background colour. Nothing arrived: the file is refused.
  if (!job->begun || !AnyRowArrived(*job)) return Outcome::kFailed;
  return FillMissing(*job) ? Outcome::kOk : Outcome::kOverBudget;
}

}  // namespace tesmo::import_detail
