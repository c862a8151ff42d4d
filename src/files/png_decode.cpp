// PNG decoding with libpng, from memory or streamed from a file, row by row
// into a sink. Interlaced pictures need the whole picture at once and are
// held (within kMaxWholePixels).
//
// Checksums: the chunks before the image data (the header, palette and
// transparency) keep libpng's CRC check, so a damaged header is refused as
// before; the image data's CRCs and zlib's Adler-32 are not computed (about
// a tenth of the work). Damaged image data still ends the decode wherever
// zlib or the filters fail, with the rows before it kept.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

// Everything the decode changes lives here, on the heap, so it is intact
// after libpng jumps back out of an error.
struct PngJob {
  ByteSource* data = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0, height = 0;
  int first = 0, end = 0;  // the columns the sink reads
  bool begun = false;
  bool interlaced = false;
  int rowsDone = 0;      // rows fully delivered (plain pictures)
  bool anyPass = false;  // some interlaced data arrived
  bool tooLarge = false;
  std::vector<std::uint8_t> row;    // one RGBA row
  std::vector<std::uint8_t> whole;  // interlaced: every RGBA row
  std::vector<Colour> out;
};

void ReadData(png_structp png, png_bytep dst, png_size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (!job->data->Read(dst, n)) png_error(png, "truncated");
}

void Warning(png_structp, png_const_charp) {}
[[noreturn]] void Error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void Deliver(PngJob& job, RowSink& sink, int y, const std::uint8_t* rgba) {
  BlendRow(rgba, job.out.data(), job.first, job.end);
  sink.Row(y, job.out.data());
}

void FillRgba(std::vector<std::uint8_t>& buf) {
  for (std::size_t i = 0; i + 3 < buf.size(); i += 4) {
    buf[i] = RedOf(kImportBackground);
    buf[i + 1] = GreenOf(kImportBackground);
    buf[i + 2] = BlueOf(kImportBackground);
    buf[i + 3] = 0xFF;
  }
}

// Runs the decode; returns through longjmp on any libpng error.
Outcome Run(PngJob& job, RowSink& sink) {
  png_set_read_fn(job.png, &job, ReadData);
  png_set_user_limits(job.png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(job.png, 8u << 20);  // text and other side chunks
  png_read_info(job.png, job.info);
  // Everything before the image data has been checked; skip the image
  // data's CRCs from here on.
  png_set_crc_action(job.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0) return Outcome::kFailed;
  if (static_cast<std::int64_t>(w) * h > kMaxPicturePixels) return Outcome::kTooLarge;
  job.width = static_cast<int>(w);
  job.height = static_cast<int>(h);
  job.interlaced = interlace != PNG_INTERLACE_NONE;
  if (job.interlaced && static_cast<std::int64_t>(w) * h > kMaxWholePixels)
    return Outcome::kTooLarge;

  png_set_expand(job.png);  // palette, low-bit grey and tRNS to RGB(A)
  if (depth == 16) png_set_scale_16(job.png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(job.png);
  png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  if (png_get_rowbytes(job.png, job.info) != 4 * static_cast<std::size_t>(w))
    return Outcome::kFailed;

  if (!sink.Begin(job.width, job.height)) return Outcome::kTooLarge;
  job.begun = true;
  sink.Columns(job.width, job.first, job.end);
  job.first = std::clamp(job.first, 0, job.width);
  job.end = std::clamp(job.end, job.first, job.width);
  job.out.resize(w);
  const std::size_t stride = 4 * static_cast<std::size_t>(w);
  if (!job.interlaced) {
    job.row.resize(stride);
    for (int y = 0; y < job.height; ++y) {
      png_read_row(job.png, job.row.data(), nullptr);
      job.rowsDone = y + 1;
      if (sink.WantsRow(y)) Deliver(job, sink, y, job.row.data());
    }
    return Outcome::kOk;
  }
  job.whole.resize(stride * h);
  FillRgba(job.whole);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < job.height; ++y) {
      png_read_row(job.png, job.whole.data() + stride * static_cast<std::size_t>(y), nullptr);
      job.anyPass = true;
    }
  }
  return Outcome::kOk;
}

}  // namespace

// -O2 leaves this loop scalar; it is a fifth of a large PNG's decode.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void BlendRow(const std::uint8_t* rgba, Colour* out, int first, int end) {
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

Outcome DecodePng(ByteSource& bytes, RowSink& sink) {
  auto job = std::make_unique<PngJob>();
  job->data = &bytes;
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (!job->png) return Outcome::kFailed;
  png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  job->info = png_create_info_struct(job->png);
  if (!job->info) {
    png_destroy_read_struct(&job->png, nullptr, nullptr);
    return Outcome::kFailed;
  }
  Outcome result = Outcome::kFailed;
  if (setjmp(png_jmpbuf(job->png)) == 0) {
    result = Run(*job, sink);
  } else {
    // A damaged or truncated stream: what arrived stands, the rest is the
    // fixed background colour. Nothing arrived: the file is refused.
    if (job->begun && !job->interlaced && job->rowsDone > 0) {
      FillRows(sink, job->rowsDone, job->width, job->height);
      result = Outcome::kOk;
    } else if (job->begun && job->interlaced && job->anyPass) {
      result = Outcome::kOk;
    } else {
      result = Outcome::kFailed;
    }
  }
  if (result == Outcome::kOk && job->interlaced) {
    const std::size_t stride = 4 * static_cast<std::size_t>(job->width);
    for (int y = 0; y < job->height; ++y)
      if (sink.WantsRow(y)) Deliver(*job, sink, y, job->whole.data() + stride * y);
  }
  png_destroy_read_struct(&job->png, &job->info, nullptr);
  return result;
}

}  // namespace tesmo::import_detail
