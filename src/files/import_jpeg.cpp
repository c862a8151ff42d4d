// JPEG decoding with libjpeg, from memory, row by row into a sink, optionally
// shrunk by the decoder's DCT scaling. Rows the sink does not want are
// skipped without colour conversion (or not decoded at all where libjpeg can
// skip them).

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <memory>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

struct JpegJob {
  jpeg_decompress_struct ci{};
  jpeg_error_mgr err{};
  std::jmp_buf jump{};
  bool created = false;
  bool begun = false;
  int width = 0, height = 0;  // output size
  int rowsDone = 0;
  bool cmyk = false;
  std::vector<std::uint8_t> row;
  std::vector<Colour> out;
};

void ErrorExit(j_common_ptr c) {
  // libjpeg cannot return from here: jump back to the job's entry point.
  auto* job = static_cast<JpegJob*>(c->client_data);
  std::longjmp(job->jump, 1);
}
void Silent(j_common_ptr) {}
void SilentLevel(j_common_ptr, int) {}

void Convert(JpegJob& job) {
  const std::uint8_t* p = job.row.data();
  for (int x = 0; x < job.width; ++x) {
    if (job.cmyk) {
      // Adobe's inverted CMYK, as Photoshop writes it.
      const std::uint8_t* q = p + 4 * static_cast<std::size_t>(x);
      int k = q[3];
      job.out[static_cast<std::size_t>(x)] =
          MakeColour(k * q[0] / 255, k * q[1] / 255, k * q[2] / 255);
    } else {
      const std::uint8_t* q = p + 3 * static_cast<std::size_t>(x);
      job.out[static_cast<std::size_t>(x)] = MakeColour(q[0], q[1], q[2]);
    }
  }
}

Outcome ReadHeader(JpegJob& job, std::span<const std::uint8_t> bytes) {
  jpeg_create_decompress(&job.ci);
  job.created = true;
  job.ci.mem->max_memory_to_use = static_cast<long>(kMaxDecoderMemory);
  jpeg_mem_src(&job.ci, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&job.ci, TRUE) != JPEG_HEADER_OK) return Outcome::kFailed;
  const auto w = static_cast<std::int64_t>(job.ci.image_width);
  const auto h = static_cast<std::int64_t>(job.ci.image_height);
  if (w <= 0 || h <= 0) return Outcome::kFailed;
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return Outcome::kTooLarge;
  return Outcome::kOk;
}

Outcome Run(JpegJob& job, std::span<const std::uint8_t> bytes, RowSink& sink, int shrink) {
  Outcome o = ReadHeader(job, bytes);
  if (o != Outcome::kOk) return o;
  job.cmyk = job.ci.jpeg_color_space == JCS_CMYK || job.ci.jpeg_color_space == JCS_YCCK;
  job.ci.out_color_space = job.cmyk ? JCS_CMYK : JCS_RGB;
  job.ci.scale_num = 1;
  job.ci.scale_denom = static_cast<unsigned>(shrink);
  job.ci.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&job.ci);
  job.width = static_cast<int>(job.ci.output_width);
  job.height = static_cast<int>(job.ci.output_height);
  if (!sink.Begin(job.width, job.height)) return Outcome::kTooLarge;
  job.begun = true;
  job.row.resize(static_cast<std::size_t>(job.width) *
                 static_cast<std::size_t>(job.ci.output_components));
  job.out.resize(static_cast<std::size_t>(job.width));
  JSAMPROW rows[1] = {job.row.data()};
  while (static_cast<int>(job.ci.output_scanline) < job.height) {
    int y = static_cast<int>(job.ci.output_scanline);
    if (!sink.WantsRow(y)) {
      int next = y + 1;
      while (next < job.height && !sink.WantsRow(next)) ++next;
      if (next >= job.height) break;  // nothing more is needed
      // Skipping spares the inverse DCT and colour conversion of whole rows.
      JDIMENSION skipped = jpeg_skip_scanlines(&job.ci, static_cast<JDIMENSION>(next - y));
      job.rowsDone = static_cast<int>(job.ci.output_scanline);
      if (skipped == 0) break;
      continue;
    }
    if (jpeg_read_scanlines(&job.ci, rows, 1) != 1) break;
    job.rowsDone = y + 1;
    Convert(job);
    sink.Row(y, job.out.data());
  }
  if (job.rowsDone < job.height) FillRows(sink, job.rowsDone, job.width, job.height);
  return Outcome::kOk;
}

}  // namespace

Outcome DecodeJpeg(std::span<const std::uint8_t> bytes, RowSink& sink, int shrink) {
  auto job = std::make_unique<JpegJob>();
  job->ci.err = jpeg_std_error(&job->err);
  job->err.error_exit = ErrorExit;
  job->err.output_message = Silent;
  job->err.emit_message = SilentLevel;
  job->ci.client_data = job.get();
  Outcome result = Outcome::kFailed;
  if (setjmp(job->jump) == 0) {
    result = Run(*job, bytes, sink, shrink);
  } else if (job->begun && job->rowsDone > 0) {
    // Broken past the first rows: what was decoded stands, the rest is the
    // fixed background colour.
    FillRows(sink, job->rowsDone, job->width, job->height);
    result = Outcome::kOk;
  } else {
    result = Outcome::kFailed;
  }
  if (job->created) jpeg_destroy_decompress(&job->ci);
  return result;
}

bool JpegSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  auto job = std::make_unique<JpegJob>();
  job->ci.err = jpeg_std_error(&job->err);
  job->err.error_exit = ErrorExit;
  job->err.output_message = Silent;
  job->err.emit_message = SilentLevel;
  job->ci.client_data = job.get();
  bool ok = false;
  if (setjmp(job->jump) == 0) {
    Outcome o = ReadHeader(*job, bytes);
    ok = o != Outcome::kFailed;
    width = static_cast<int>(job->ci.image_width);
    height = static_cast<int>(job->ci.image_height);
  } else {
    ok = false;
  }
  if (job->created) jpeg_destroy_decompress(&job->ci);
  return ok;
}

}  // namespace tesmo::import_detail
