// JPEG decoding with libjpeg, streamed, row by row into a sink, optionally
// shrunk by the decoder's DCT scaling. Rows the sink does not want are
// skipped without colour conversion (or not decoded at all where libjpeg can
// skip them).
//
// A progressive (or otherwise multi-scan) JPEG must hold every coefficient
// of the picture until its last scan: libjpeg may use no more memory than
// DecodeMemoryBudget of the file's size, so a small file that claims a large
// picture is refused before anything is filled. Each scan costs a pass over
// the blocks of its components whatever its data, so a scan that brings no
// new coefficient bit, or a component in more scans than any encoder makes,
// ends the decode (refused) before the scan is worked through.
//
// Work is counted as libjpeg does it (decode_work.h): every byte of the
// file as Huffman-coded data (at most eight symbols a byte), up front; for
// each iMCU row of each scan, its blocks, and the coefficients of the band
// in each where the work does not follow the bits (a refining scan looks at
// every coefficient of its band; arithmetic coding may decode a symbol from
// less than a bit); for each iMCU row brought back to pixels, its blocks at
// the inverse DCT's size; for each output row, its pixels. The progress
// monitor sees every iMCU row of a multi-scan file's input before the next
// is worked on, so such a file is stopped within one row of its allowance;
// a single-scan file is counted as its rows are read.

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

constexpr int kMaxScansPerComponent = 32;
// Memory kept back from libjpeg's share of the budget for everything else
// the decode holds (rows, the file's piece, the fitting).
constexpr std::int64_t kMemoryForTheRest = 16LL << 20;

// Watches the scans as libjpeg reads them (a progress monitor is called
// before each step of the input, so a new scan is seen before its data).
struct ScanGuard {
  jpeg_progress_mgr pub{};  // first: libjpeg sees only this part
  int lastScan = 0;
  int scans[MAX_COMPONENTS] = {};
  // The lowest successive-approximation bit of each coefficient so far; -1: none yet.
  signed char bits[MAX_COMPONENTS][DCTSIZE2];
};

struct JpegJob;

// The work counted so far, as libjpeg's row counters stand.
struct JpegWork {
  WorkMeter* meter = nullptr;
  int countedScan = 0;                // the scan whose input rows are counted...
  JDIMENSION countedInputRows = 0;    // ...and how many of them
  JDIMENSION countedOutputRows = 0;   // iMCU rows brought back to pixels (counted)
  std::int64_t inverseDctBlocks = 0;  // blocks of one iMCU row, every component
  std::int64_t inverseDctCost = 0;    // the cost of one at the output's size
};

struct JpegJob {
  JpegJob() {
    for (auto& component : guard.bits) std::fill(std::begin(component), std::end(component), -1);
  }
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&ci);
  }
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;
  jpeg_decompress_struct ci{};
  ScanGuard guard;
  JpegWork work;
  jpeg_error_mgr err{};
  jpeg_source_mgr src{};
  ByteSource* bytes = nullptr;
  std::jmp_buf jump{};
  bool created = false;
  bool begun = false;
  int width = 0, height = 0;  // output size
  int first = 0, end = 0;     // the columns the sink reads
  int rowsDone = 0;
  bool cmyk = false;
  std::vector<std::uint8_t> row;
  std::vector<Colour> out;
};

// The source: the ByteSource's pieces as they come, then (like libjpeg's own
// memory and file sources) an end-of-image marker for ever, with a warning.
const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr c) {
  auto* job = static_cast<JpegJob*>(c->client_data);
  std::span<const std::uint8_t> piece = job->bytes->Next();
  if (piece.empty()) {
    WARNMS(c, JWRN_JPEG_EOF);
    job->src.next_input_byte = kFakeEoi;
    job->src.bytes_in_buffer = 2;
  } else {
    job->src.next_input_byte = piece.data();
    job->src.bytes_in_buffer = piece.size();
  }
  return TRUE;
}
void SkipInput(j_decompress_ptr c, long n) {
  auto* job = static_cast<JpegJob*>(c->client_data);
  if (n <= 0) return;
  while (n > static_cast<long>(job->src.bytes_in_buffer)) {
    n -= static_cast<long>(job->src.bytes_in_buffer);
    FillInput(c);
  }
  job->src.next_input_byte += n;
  job->src.bytes_in_buffer -= static_cast<std::size_t>(n);
}
void TermSource(j_decompress_ptr) {}

void ErrorExit(j_common_ptr c) {
  // libjpeg cannot return from here: jump back to the job's entry point.
  auto* job = static_cast<JpegJob*>(c->client_data);
  std::longjmp(job->jump, 1);
}
void Silent(j_common_ptr) {}
void SilentLevel(j_common_ptr, int) {}

// Counts the iMCU rows of the current scan that libjpeg has entropy-decoded
// since the last count (a row is counted when the counter has passed it);
// false when the work has run out.
bool CountInputRows(j_decompress_ptr d, JpegWork& work) {
  if (d->comps_in_scan <= 0) return !work.meter->exhausted();
  if (d->input_scan_number != work.countedScan) {
    work.countedScan = d->input_scan_number;
    work.countedInputRows = 0;
  }
  const JDIMENSION done = std::min(d->input_iMCU_row, d->total_iMCU_rows);
  if (done <= work.countedInputRows) return !work.meter->exhausted();
  const std::int64_t rows = done - work.countedInputRows;
  work.countedInputRows = done;
  // An iMCU row of an interleaved scan is one row of MCUs; of a scan of one
  // component, v_samp_factor rows of its blocks.
  std::int64_t blocks = static_cast<std::int64_t>(d->MCUs_per_row) * d->blocks_in_MCU;
  if (d->comps_in_scan == 1 && d->cur_comp_info[0] != nullptr)
    blocks *= std::max(1, d->cur_comp_info[0]->v_samp_factor);
  work.meter->Count(rows * blocks, work_cost::kJpegBlock);
  // Sequential scans carry all 64 coefficients (Ss 0, Se 63).
  const int band = d->progressive_mode ? std::clamp(d->Se - d->Ss + 1, 1, DCTSIZE2) : DCTSIZE2;
  if (d->arith_code)
    work.meter->Count(rows * blocks * band, work_cost::kJpegArithmeticCoefficient);
  else if (d->progressive_mode && d->Ah > 0 && d->Ss > 0)
    work.meter->Count(rows * blocks * band, work_cost::kJpegRefineCoefficient);
  return !work.meter->exhausted();
}

// Counts the iMCU rows brought back to pixels since the last count.
bool CountOutputRows(j_decompress_ptr d, JpegWork& work) {
  const JDIMENSION done = std::min(d->output_iMCU_row, d->total_iMCU_rows);
  if (done > work.countedOutputRows) {
    work.meter->Count(
        static_cast<std::int64_t>(done - work.countedOutputRows) * work.inverseDctBlocks,
        work.inverseDctCost);
    work.countedOutputRows = done;
  }
  return !work.meter->exhausted();
}

void CheckScan(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  auto* guard = reinterpret_cast<ScanGuard*>(d->progress);
  auto* job = static_cast<JpegJob*>(c->client_data);
  if (!CountInputRows(d, job->work)) {
    c->err->msg_code = JERR_OUT_OF_MEMORY;  // any code: the meter says why
    (*c->err->error_exit)(c);
  }
  if (d->input_scan_number == guard->lastScan || d->comps_in_scan <= 0) return;
  guard->lastScan = d->input_scan_number;
  const int from = std::clamp(d->Ss, 0, DCTSIZE2 - 1), to = std::clamp(d->Se, from, DCTSIZE2 - 1);
  bool fresh = false, tooMany = false;
  for (int i = 0; i < d->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* comp = d->cur_comp_info[i];
    if (comp == nullptr) continue;
    const int index = std::clamp(comp->component_index, 0, MAX_COMPONENTS - 1);
    if (++guard->scans[index] > kMaxScansPerComponent) tooMany = true;
    for (int k = from; k <= to; ++k) {
      signed char& b = guard->bits[index][k];
      if (b < 0 || d->Al < b) {
        b = static_cast<signed char>(d->Al);
        fresh = true;
      }
    }
  }
  if (!fresh || tooMany) {
    c->err->msg_code = JERR_BAD_PROGRESSION;
    (*c->err->error_exit)(c);
  }
}

void Convert(JpegJob& job) {
  const std::uint8_t* p = job.row.data();
  Colour* out = job.out.data();
  if (job.cmyk) {
    for (int x = job.first; x < job.end; ++x) {
      // Adobe's inverted CMYK, as Photoshop writes it.
      const std::uint8_t* q = p + 4 * static_cast<std::size_t>(x);
      int k = q[3];
      out[x] = MakeColour(k * q[0] / 255, k * q[1] / 255, k * q[2] / 255);
    }
  } else {
    for (int x = job.first; x < job.end; ++x) {
      const std::uint8_t* q = p + 3 * static_cast<std::size_t>(x);
      out[x] = MakeColour(q[0], q[1], q[2]);
    }
  }
}

Outcome ReadHeader(JpegJob& job) {
  jpeg_create_decompress(&job.ci);
  job.created = true;
  job.ci.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(
      kMaxDecoderMemory, DecodeMemoryBudget(job.bytes->size()) - kMemoryForTheRest));
  job.guard.pub.progress_monitor = CheckScan;
  job.ci.progress = &job.guard.pub;
  job.src.init_source = InitSource;
  job.src.fill_input_buffer = FillInput;
  job.src.skip_input_data = SkipInput;
  job.src.resync_to_restart = jpeg_resync_to_restart;
  job.src.term_source = TermSource;
  job.ci.src = &job.src;
  if (jpeg_read_header(&job.ci, TRUE) != JPEG_HEADER_OK) return Outcome::kFailed;
  const auto w = static_cast<std::int64_t>(job.ci.image_width);
  const auto h = static_cast<std::int64_t>(job.ci.image_height);
  if (w <= 0 || h <= 0) return Outcome::kFailed;
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return Outcome::kTooLarge;
  return Outcome::kOk;
}

// The work of `rows` output rows (and of the iMCU rows they needed); false
// when it has run out.
bool CountOutput(JpegJob& job, int rows, bool converted) {
  WorkMeter& meter = *job.work.meter;
  CountInputRows(&job.ci, job.work);  // a single-scan file is entropy-decoded as it is read
  if (converted) {
    meter.Count(rows, work_cost::kRow);
    meter.Count(static_cast<std::int64_t>(rows) * job.width, work_cost::kJpegOutputPixel);
    meter.Count(static_cast<std::int64_t>(rows) * (job.end - job.first),
                job.cmyk ? work_cost::kWidePixel : work_cost::kPlainPixel);
  }
  return CountOutputRows(&job.ci, job.work);
}

int ShrinkIndex(int shrink) {
  return shrink >= 8 ? 3 : shrink >= 4 ? 2 : shrink >= 2 ? 1 : 0;
}

Outcome Run(JpegJob& job, RowSink& sink) {
  Outcome o = ReadHeader(job);
  if (o != Outcome::kOk) return o;
  // A multi-scan file holds every coefficient of the picture (64 of 2 bytes
  // a block) from the first scan to the last: that memory is counted before
  // libjpeg takes it.
  const bool multiScan = jpeg_has_multiple_scans(&job.ci);
  if (multiScan) {
    std::int64_t blocks = 0;
    for (int c = 0; c < job.ci.num_components; ++c) {
      const jpeg_component_info& comp = job.ci.comp_info[c];
      blocks += static_cast<std::int64_t>(comp.width_in_blocks + comp.h_samp_factor) *
                (comp.height_in_blocks + comp.v_samp_factor);
    }
    if (!job.work.meter->Count(blocks * DCTSIZE2 * static_cast<std::int64_t>(sizeof(JCOEF)),
                               work_cost::kMemoryByte))
      return Outcome::kOverBudget;
  }
  const int shrink = sink.JpegShrink(static_cast<int>(job.ci.image_width),
                                     static_cast<int>(job.ci.image_height), multiScan);
  job.cmyk = job.ci.jpeg_color_space == JCS_CMYK || job.ci.jpeg_color_space == JCS_YCCK;
  job.ci.out_color_space = job.cmyk ? JCS_CMYK : JCS_RGB;
  job.ci.scale_num = 1;
  job.ci.scale_denom = static_cast<unsigned>(shrink);
  job.ci.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&job.ci);  // a multi-scan file's input is decoded (and counted) here
  job.width = static_cast<int>(job.ci.output_width);
  job.height = static_cast<int>(job.ci.output_height);
  for (int c = 0; c < job.ci.num_components; ++c) {
    const jpeg_component_info& comp = job.ci.comp_info[c];
    job.work.inverseDctBlocks +=
        static_cast<std::int64_t>(comp.width_in_blocks + comp.h_samp_factor) * comp.v_samp_factor;
  }
  job.work.inverseDctCost = work_cost::kJpegInverseDct[ShrinkIndex(shrink)];
  // libjpeg's rows of samples (up to three iMCU rows of every component, for
  // upsampling with context), our row of samples and our row of colours.
  std::int64_t rowMemory = static_cast<std::int64_t>(job.width) * (job.ci.output_components + 4);
  for (int c = 0; c < job.ci.num_components; ++c) {
    const jpeg_component_info& comp = job.ci.comp_info[c];
    rowMemory += 3 * static_cast<std::int64_t>(comp.width_in_blocks + comp.h_samp_factor) *
                 DCTSIZE2 * comp.v_samp_factor;
  }
  if (!job.work.meter->Count(rowMemory, work_cost::kMemoryByte) || !CountOutput(job, 0, false))
    return Outcome::kOverBudget;
  if (!sink.Begin(job.width, job.height)) return Outcome::kTooLarge;
  job.begun = true;
  sink.Columns(job.width, job.first, job.end);
  job.first = std::clamp(job.first, 0, job.width);
  job.end = std::clamp(job.end, job.first, job.width);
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
      // Skipping spares the inverse DCT and colour conversion of whole rows
      // (libjpeg may still decode the few rows around the ends of the skip:
      // those are counted as brought back to pixels).
      JDIMENSION skipped = jpeg_skip_scanlines(&job.ci, static_cast<JDIMENSION>(next - y));
      job.rowsDone = static_cast<int>(job.ci.output_scanline);
      job.work.meter->Count(2 * job.work.inverseDctBlocks, job.work.inverseDctCost);
      job.work.countedOutputRows = std::min(job.ci.output_iMCU_row, job.ci.total_iMCU_rows);
      if (!CountOutput(job, 0, false)) return Outcome::kOverBudget;
      if (skipped == 0) break;
      continue;
    }
    if (jpeg_read_scanlines(&job.ci, rows, 1) != 1) break;
    job.rowsDone = y + 1;
    if (!CountOutput(job, 1, true)) return Outcome::kOverBudget;
    Convert(job);
    sink.Row(y, job.out.data());
  }
  if (job.rowsDone < job.height &&
      !FillRows(sink, job.rowsDone, job.width, job.height, *job.work.meter))
    return Outcome::kOverBudget;
  return job.work.meter->exhausted() ? Outcome::kOverBudget : Outcome::kOk;
}

}  // namespace

Outcome DecodeJpeg(ByteSource& bytes, RowSink& sink, WorkMeter& work) {
  auto job = std::make_unique<JpegJob>();
  job->work.meter = &work;
  if (!work.Count(bytes.size(), work_cost::kJpegEntropyByte)) return Outcome::kOverBudget;
  job->ci.err = jpeg_std_error(&job->err);
  job->err.error_exit = ErrorExit;
  job->err.output_message = Silent;
  job->err.emit_message = SilentLevel;
  job->ci.client_data = job.get();
  job->bytes = &bytes;
  // libjpeg's errors jump back here; the job (and libjpeg's state with it)
  // is freed however this ends, an exception from the sink included.
  if (setjmp(job->jump) == 0) return Run(*job, sink);
  if (work.exhausted()) return Outcome::kOverBudget;
  if (job->begun && job->rowsDone > 0) {
    // Broken past the first rows: what was decoded stands, the rest is the
    // fixed background colour.
    return FillRows(sink, job->rowsDone, job->width, job->height, work) ? Outcome::kOk
                                                                        : Outcome::kOverBudget;
  }
  return Outcome::kFailed;
}

}  // namespace tesmo::import_detail
