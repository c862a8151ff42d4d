// What each unit of counted decoding work costs (src/files/decode_work.h),
// and whether the counted work bounds the time a decode takes.
//
// Each calibration case is a picture made here whose decode is dominated by
// one unit of work: rows of a one-pixel-wide picture, fitted pixels of a
// picture without data, fresh memory, PNG bytes inflated and Paeth-
// unfiltered, LZW pixels, JPEG entropy-coded bytes, blocks, refining and
// arithmetic-coded coefficients... It is decoded as the import decodes it
// (from memory, fitted for halftone; 'whole' cases as a pasted picture is
// decoded) several times, and the median CPU time (user and system: page
// faults count) is printed beside:
// - CPU ÷ count: the whole decode's time given to the case's unit, so at
//   least what one unit costs there; the unit's cost in decode_work.h must
//   be at least this;
// - counted: the work the decode counted, which must be at least its CPU
//   time ("counted ≥ CPU"), and the allowance of the file's size.
// Then the fitting alone, per pixel, and libjpeg alone: its inverse DCT and
// output of a block at each scale.
//
//   import_work [--runs N] [--case NAME|fitting|libjpeg] [--list] [CORPUS_FOLDER]
//
// With a folder (bench/import_work.sh passes the bad-file corpus), every
// picture in it is staged from its file as the editor and the converter
// stage it: CPU time against the work counted and the allowance. Under
// callgrind (bench/import_work.sh --callgrind), only the decodes are
// instrumented, so the instructions of a case are those of its decodes.
// Prints figures; nothing passes or fails.

#include <dirent.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <time.h>
#include <valgrind/callgrind.h>
#include <zlib.h>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/decode_work.h"
#include "files/import_decode.h"
#include "files/import_fit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace cost = tesmo::import_detail::work_cost;

// CPU time of the whole process, all threads, user and system, so page faults taken during a
// decode are included.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Writes the most significant byte first, as PNG stores lengths, sizes and CRCs: 0x01020304 goes
// out as 01 02 03 04.
void Put32Be(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
// Writes the least significant byte first, as the BMP header stores numbers; the casts drop any
// bits above the low 16.
void Put16Le(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low half first, each half low byte first: 40 goes out as 28 00 00 00.
void Put32Le(Bytes& out, std::uint32_t v) {
  Put16Le(out, v & 0xFFFF);
  Put16Le(out, v >> 16);
}

// ---- PNG ----

void Chunk(Bytes& out, const char* type, const std::uint8_t* data, std::size_t n) {
  Put32Be(out, static_cast<std::uint32_t>(n));
  // `at` marks the type field, because the CRC covers the type and the data but not the length
  // written before them.
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  // With n == 0 the data pointer may be null (IEND passes nullptr), so nothing is read from it.
  if (n > 0) out.insert(out.end(), data, data + n);
  // zlib's crc32 runs over n + 4 bytes and is written big-endian after the data, so each chunk
  // carries 12 bytes of framing: length, type and CRC.
  Put32Be(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(n + 4))));
}

// A zlib stream of `rows` rows, each a filter byte then row(y) (all of
// rowBytes), compressed as asked.
Bytes ZlibRows(int rows, std::size_t rowBytes, std::uint8_t filter,
               const std::function<void(int, std::uint8_t*)>& row, int level, int strategy) {
  z_stream z{};
  // Window bits 15 give a zlib-wrapped stream, the form IDAT data takes; memory level 9 is zlib's
  // largest. Level and strategy come from the caller: 0 stores the data, and Z_HUFFMAN_ONLY writes
  // only literals.
  deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy);
  // The output starts at 1 MiB and doubles whenever less than 64 KiB is left before a deflate
  // call. `line` holds the filter byte and one row.
  Bytes out(1 << 20), line(rowBytes + 1);
  std::size_t used = 0;
  auto pump = [&](int flush) {
    // Calls deflate again for as long as it fills all the output it was given. Once room is left
    // over, the row has been consumed and `line` can be reused.
    do {
      if (out.size() - used < (1 << 16)) out.resize(out.size() * 2);
      z.next_out = out.data() + used;
      z.avail_out = static_cast<uInt>(out.size() - used);
      deflate(&z, flush);
      used = out.size() - z.avail_out;
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  // Each row is offered whole. Its bytes are stored as given, so a decoder applies the named
  // filter to them.
  for (int y = 0; y < rows; ++y) {
    line[0] = filter;
    row(y, line.data() + 1);
    z.next_in = line.data();
    z.avail_in = static_cast<uInt>(line.size());
    pump(Z_NO_FLUSH);
  }
  int r;
  // Z_FINISH is repeated, growing the buffer as needed, until deflate reports the end of the
  // stream.
  do {
    if (out.size() - used < (1 << 16)) out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    r = deflate(&z, Z_FINISH);
    used = out.size() - z.avail_out;
  } while (r != Z_STREAM_END);
  deflateEnd(&z);
  // Trims the buffer to the compressed length.
  out.resize(used);
  return out;
}

Bytes Png(int w, int h, int depth, int colourType, const Bytes& data, std::size_t idatSize,
          const Bytes& beforeData = {}) {
  Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
  Bytes ihdr;
  Put32Be(ihdr, static_cast<std::uint32_t>(w));
  Put32Be(ihdr, static_cast<std::uint32_t>(h));
  // Sets bit depth and colour type, then compression, filter method and interlacing all to 0,
  // which makes a non-interlaced picture.
  ihdr.insert(ihdr.end(),
              {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
  Chunk(out, "IHDR", ihdr.data(), ihdr.size());
  // Chunks the caller gives, such as PLTE and tRNS, go between IHDR and the first IDAT.
  out.insert(out.end(), beforeData.begin(), beforeData.end());
  // Cuts the stream into IDAT chunks of idatSize bytes, the last one shorter. idatSize 1 gives one
  // chunk per byte. idatSize must be above 0, or the loop never advances. An empty stream gives no
  // IDAT.
  for (std::size_t i = 0; i < data.size(); i += idatSize)
    Chunk(out, "IDAT", data.data() + i, std::min(idatSize, data.size() - i));
  Chunk(out, "IEND", nullptr, 0);
  return out;
}

// ---- BMP ----

Bytes Bmp(int w, int h, int bits, std::uint32_t compression, const Bytes& extra,
          const Bytes& pixels) {
  Bytes info;
  // Builds a 40-byte info header: its own size, width, height (positive, so BMP rows run
  // bottom-up), one plane, bits per pixel, compression and the pixel data's size. The four zero
  // words leave resolution and colour counts unset.
  Put32Le(info, 40);
  Put32Le(info, static_cast<std::uint32_t>(w));
  Put32Le(info, static_cast<std::uint32_t>(h));
  Put16Le(info, 1);
  Put16Le(info, static_cast<std::uint32_t>(bits));
  Put32Le(info, compression);
  Put32Le(info, static_cast<std::uint32_t>(pixels.size()));
  for (int i = 0; i < 4; ++i) Put32Le(info, 0);
  Bytes out = {'B', 'M'};
  // The pixels begin after the 14-byte file header, the info header and `extra` (a palette or
  // bitfield masks). The file-size field is that offset plus the pixels.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + extra.size());
  Put32Le(out, static_cast<std::uint32_t>(offset + pixels.size()));
  Put32Le(out, 0);
  Put32Le(out, offset);
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// ---- GIF ----

Bytes Gif(int w, int h, const std::function<std::uint8_t(int, int)>& index) {
  Bytes out;
  int error = 0;
  // giflib calls the lambda for every piece it writes, and the lambda appends that piece to `out`
  // through UserData.
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* o = static_cast<Bytes*>(g->UserData);
        o->insert(o->end(), data, data + n);
        return n;
      },
      &error);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  // Fills 256 palette entries, each channel derived from the index; i * 7 wraps to a byte.
  for (int i = 0; i < 256; ++i)
    map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                      static_cast<GifByteType>(i * 7)};
  // Writes one screen with 8 bits of colour resolution and the global table. Then comes one image
  // at (0, 0) covering it, not interlaced and without a local table, written a row at a time from
  // `index`.
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::vector<GifPixelType> line(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = index(x, y);
    EGifPutLine(gif, line.data(), w);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// The same GIF with its image data re-cut into sub-blocks of one byte each
// (a length byte and a data byte): giflib's work for each block, twice a byte.
Bytes OneByteBlocks(const Bytes& gif) {
  // Header (13), global table (768), image descriptor (10), code size (1).
  const std::size_t dataAt = 13 + 768 + 10 + 1;
  // Copies everything up to and including the LZW code size. These offsets hold for Gif's output,
  // which has a 256-entry global table and no extension blocks.
  Bytes out(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(dataAt));
  Bytes data;
  std::size_t at = dataAt;
  // Walks the sub-blocks (a length byte, then that many data bytes) until the zero-length block,
  // collecting their data in order.
  while (at < gif.size() && gif[at] != 0) {
    data.insert(data.end(), gif.begin() + static_cast<std::ptrdiff_t>(at + 1),
                gif.begin() + static_cast<std::ptrdiff_t>(at + 1 + gif[at]));
    at += 1 + gif[at];
  }
  // Writes every data byte as a block of length 1, which doubles the image data, then adds the
  // block terminator and the GIF trailer.
  for (std::uint8_t b : data) out.insert(out.end(), {1, b});
  out.insert(out.end(), {0, 0x3B});
  return out;
}

// ---- JPEG, from coefficients ----

struct JpegSpec {
  // Sizes are in pixels; 1 component is grey and 3 are YCbCr.
  int width = 0, height = 0, components = 1;
  bool subsampled = false;  // 4:2:0 (the luma sampled 2 × 2)
  bool arithmetic = false;
  bool progressive = false;    // libjpeg's own progression
  bool everyBitAScan = false;  // 13 scans a component, each a new bit
  // The restart interval counts MCUs, with 0 for none; in grey each MCU is a single block.
  unsigned restartInterval = 0;
  // The coefficients: dense random values (1 to 3 either way), all 1, or zeros.
  bool dense = false;
  bool ones = false;
};

Bytes Jpeg(const JpegSpec& s) {
  // Writes a JPEG from coefficients set here, through jpeg_write_coefficients, so no pixels are
  // ever transformed; the file is libjpeg's own encoding of those values.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates `buffer` and sets `size` as it writes; the buffer is freed after the
  // compressor is destroyed.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(s.width);
  c.image_height = static_cast<JDIMENSION>(s.height);
  c.input_components = s.components;
  c.in_color_space = s.components == 3 ? JCS_YCbCr : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  // Sets the file's colour space to the input's, so the components are written as given, without
  // conversion.
  jpeg_set_colorspace(&c, c.in_color_space);
  for (int i = 0; i < s.components; ++i) {
    const bool luma = i == 0 && s.subsampled;
    // Luma is sampled 2 × 2 and chroma 1 × 1 when subsampled; every component uses quantisation
    // table 0.
    c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = luma ? 2 : 1;
    c.comp_info[i].quant_tbl_no = 0;
  }
  unsigned int ones[DCTSIZE2];
  std::fill(std::begin(ones), std::end(ones), 1u);
  // A table of all ones at scale 100 keeps each coefficient exactly as set.
  jpeg_add_quant_table(&c, 0, ones, 100, TRUE);
  c.arith_code = s.arithmetic ? TRUE : FALSE;
  // Huffman tables are optimised for the coefficients actually written; arithmetic coding has no
  // tables to optimise.
  c.optimize_coding = s.arithmetic ? FALSE : TRUE;
  c.restart_interval = s.restartInterval;
  std::vector<jpeg_scan_info> scans;
  if (s.progressive) jpeg_simple_progression(&c);
  // Replaces any progression with custom scans: DC at Al 1, then refined to Al 0. Then each
  // component gets an AC first scan (1 to 63) at Al 10 and ten refinements down to Al 0, which
  // makes 13 scans for grey.
  if (s.everyBitAScan) {
    jpeg_scan_info dc{};
    dc.comps_in_scan = s.components;
    for (int i = 0; i < s.components; ++i) dc.component_index[i] = i;
    dc.Al = 1;
    scans.push_back(dc);
    dc.Ah = 1;
    dc.Al = 0;
    scans.push_back(dc);
    // libjpeg writes at most 10 bits of successive approximation (it reads 13).
    for (int i = 0; i < s.components; ++i)
      for (int al = 10; al >= 0; --al) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = i;
        ac.Ss = 1;
        ac.Se = 63;
        ac.Ah = al == 10 ? 0 : al + 1;
        ac.Al = al;
        scans.push_back(ac);
      }
    // scan_info points into `scans`, which stays alive until jpeg_finish_compress below.
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  }
  const int maxH = s.subsampled ? 2 : 1;
  jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
  std::vector<JDIMENSION> wide(static_cast<std::size_t>(s.components)),
      high(static_cast<std::size_t>(s.components));
  for (int i = 0; i < s.components; ++i) {
    const int samp = c.comp_info[i].h_samp_factor;
    const auto blocks = [&](int side) {
      // Counts the blocks a component needs across `side` pixels, from its share of the samples,
      // rounded up to whole MCUs of `samp` blocks. For width 2049 subsampled, luma has 2049
      // samples and 257 blocks, rounded to 258; chroma has (2049 + 1) / 2 = 1025 samples and 129
      // blocks.
      const int samples = (side * samp + maxH - 1) / maxH;
      return static_cast<JDIMENSION>((samples + 7) / 8);
    };
    const auto round = [&](JDIMENSION v) { return (v + samp - 1) / samp * samp; };
    wide[static_cast<std::size_t>(i)] = round(blocks(s.width));
    high[static_cast<std::size_t>(i)] = round(blocks(s.height));
    // The arrays are requested pre-zeroed (TRUE), so a zero-coefficient spec needs no filling;
    // each access covers samp block rows.
    arrays[i] = (*c.mem->request_virt_barray)(
        reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, TRUE, wide[static_cast<std::size_t>(i)],
        high[static_cast<std::size_t>(i)], static_cast<JDIMENSION>(samp));
  }
  (*c.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&c));
  // A fixed seed makes every run of the program write the same file.
  std::mt19937 random(7);
  // Only the dense and all-ones specs are filled; the others keep the zeros.
  for (int i = 0; i < s.components && (s.dense || s.ones); ++i)
    for (JDIMENSION row = 0; row < high[static_cast<std::size_t>(i)]; ++row) {
      JBLOCKARRAY blocks =
          (*c.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&c), arrays[i], row, 1, TRUE);
      for (JDIMENSION b = 0; b < wide[static_cast<std::size_t>(i)]; ++b)
        for (int k = 0; k < DCTSIZE2; ++k) {
          // Dense values run from 1 to 3, with the sign taken from a second draw. All-ones sets
          // every coefficient, DC included, to +1 and draws nothing.
          const int v = s.ones ? 1 : static_cast<int>(random() % 3) + 1;
          blocks[0][b][k] = static_cast<JCOEF>(s.ones || (random() & 1) ? v : -v);
        }
    }
  // jpeg_write_coefficients begins compression from the arrays, and jpeg_finish_compress writes
  // the scans.
  jpeg_write_coefficients(&c, arrays);
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// A photo-like picture: smooth light over the frame, edges, and fine noise
// (what a camera's JPEG or a screenshot's PNG holds), as RGB rows.
void PhotoRow(int w, int h, int y, std::uint8_t* rgb, std::mt19937& random) {
  for (int x = 0; x < w; ++x) {
    // light runs from 0 to about 250 over the frame (x = w/2 at y = 0 gives 80). edge adds 0, 30
    // or 60 in tiles of 97 × 61, and noise adds 0 to 23. Each channel is capped at 255.
    const int light = (x * 160 / w + y * 90 / h);
    const int edge = ((x / 97 + y / 61) % 3) * 30;
    const int noise = static_cast<int>(random() % 24);
    rgb[3 * x] = static_cast<std::uint8_t>(std::min(255, light + edge + noise));
    rgb[3 * x + 1] = static_cast<std::uint8_t>(std::min(255, light / 2 + noise + 40));
    // Blue falls as the light rises: at light 240 it is 120 plus edge / 2 and the noise.
    rgb[3 * x + 2] = static_cast<std::uint8_t>(std::min(255, 200 - light / 3 + edge / 2 + noise));
  }
}

Bytes PhotoJpeg(int w, int h, bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  // Quality 90, with the tables forced into baseline range. Progressive files use libjpeg's own
  // scan script.
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // A fixed seed; the rows are made and written one at a time through the single row buffer.
  std::mt19937 random(1);
  Bytes row(static_cast<std::size_t>(w) * 3);
  JSAMPROW rows[1] = {row.data()};
  for (int y = 0; y < h; ++y) {
    PhotoRow(w, h, y, row.data(), random);
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

Bytes PhotoPng(int w, int h) {
  std::mt19937 random(2);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3);
  // Builds an 8-bit RGBA PNG (colour type 6) in which every row carries filter 1, compressed at
  // zlib level 6 and cut into 1 MiB IDAT chunks.
  return Png(w, h, 8, 6,
             ZlibRows(
                 h, static_cast<std::size_t>(w) * 4, 1,
                 [&](int y, std::uint8_t* r) {
                   // The shared generator carries on from row to row. Alpha runs from 255 down to
                   // 192 and repeats every 64 along the diagonals.
                   PhotoRow(w, h, y, rgb.data(), random);
                   for (int x = 0; x < w; ++x) {
                     std::memcpy(r + 4 * x, &rgb[3 * static_cast<std::size_t>(x)], 3);
                     r[4 * x + 3] = static_cast<std::uint8_t>(255 - (x + y) % 64);
                   }
                 },
                 6, Z_DEFAULT_STRATEGY),
             1 << 20);
}

// ---- cases ----

struct Case {
  const char* name;
  const char* unit;       // the unit the case measures ("" for a check only)
  std::int64_t unitCost;  // its cost in decode_work.h
  std::function<Bytes()> make;
  std::function<std::int64_t(const Bytes&)> count;  // how many of the unit
  bool asPng = false;
  bool whole = false;  // a whole-picture decode (DecodePicture) instead of staging
};

// Serves the counts that depend only on the case, not on the bytes made.
std::int64_t Fixed(std::int64_t n) {
  return n;
}

// Each case pairs a maker of bytes with a count of its unit. unitCost is decode_work.h's figure
// for that unit, in picoseconds, printed divided by 1e3 as ns.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // -- a byte of the file --
  cases.push_back({"png_idat_chunks_of_one_byte", "file byte", cost::kFileByte,
                   [] {
                     // 1000 rows of 1000 grey bytes are stored uncompressed (level 0) and cut into
                     // one-byte IDAT chunks of 12 framing bytes each. The file is thus some 13 MB
                     // for a 1 MB picture, and the count is the file's size.
                     const Bytes z = ZlibRows(
                         1000, 1000, 0, [](int, std::uint8_t* r) { std::memset(r, 0x55, 1000); }, 0,
                         Z_DEFAULT_STRATEGY);
                     return Png(1000, 1000, 8, 0, z, 1);
                   },
                   [](const Bytes& b) { return static_cast<std::int64_t>(b.size()); }, true});
  cases.push_back({"bmp_rle_ten_million_empty_jumps", "file byte", cost::kFileByte,
                   [] {
                     // A palette of 256 four-byte entries, then ten million four-byte records
                     // (about 40 MB) for a 16 × 16 picture with compression 1. The count is the
                     // file's size.
                     Bytes palette(1024, 0), runs;
                     for (int i = 0; i < 10'000'000; ++i) runs.insert(runs.end(), {0, 2, 0, 0});
                     runs.insert(runs.end(), {4, 7, 0, 1});
                     return Bmp(16, 16, 8, 1, palette, runs);
                   },
                   [](const Bytes& b) { return static_cast<std::int64_t>(b.size()); }});
  cases.push_back({"jpeg_restart_marker_every_block", "file byte", cost::kFileByte,
                   [] {
                     JpegSpec s;
                     s.width = s.height = 2048;
                     // A restart interval of one MCU puts a marker after each of the 65,536 blocks
                     // of a 2048 × 2048 grey picture.
                     s.restartInterval = 1;
                     return Jpeg(s);
                   },
                   [](const Bytes& b) { return static_cast<std::int64_t>(b.size()); }});
  cases.push_back({"gif_data_in_one_byte_blocks", "file byte", cost::kFileByte,
                   [] {
                     std::mt19937 random(11);
                     // Random indices over 1500 × 1500 pixels, with the image data re-cut into
                     // one-byte blocks.
                     return OneByteBlocks(
                         Gif(1500, 1500, [&](int, int) { return random() & 255; }));
                   },
                   [](const Bytes& b) { return static_cast<std::int64_t>(b.size()); }});
  // -- a row --
  cases.push_back({"bmp_1x1000000", "row", cost::kRow,
                   [] { return Bmp(1, 1'000'000, 24, 0, {}, Bytes(4'000'000, 0x33)); },
                   [](const Bytes&) { return Fixed(1'000'000); }});
  cases.push_back({"png_grey_1x1000000", "row", cost::kRow,
                   [] {
                     // One pixel wide and a million rows high: each row is a filter byte and one
                     // grey sample, in 64 KiB IDAT chunks.
                     return Png(
                         1, 1'000'000, 8, 0,
                         ZlibRows(
                             1'000'000, 1, 0,
                             [](int y, std::uint8_t* r) { r[0] = static_cast<std::uint8_t>(y); }, 6,
                             Z_DEFAULT_STRATEGY),
                         1 << 16);
                   },
                   [](const Bytes&) { return Fixed(1'000'000); }, true});
  // -- a pixel fitted, a pixel converted --
  // Rows a file never sent: one row, fitted, then repeated (counted as rows).
  cases.push_back({"bmp_10954_square_one_byte_of_data", "row", cost::kRow,
                   [] { return Bmp(10954, 10954, 24, 0, {}, Bytes(1, 0x80)); },
                   [](const Bytes&) { return Fixed(10954); }});
  // A 4000 × 4000 24-bit BMP with one byte of pixel data, decoded whole. The count takes four
  // bytes per output pixel: 4 × 16,000,000 = 64,000,000.
  cases.push_back({"bmp_4000_square_one_byte_of_data_whole", "memory byte", cost::kMemoryByte,
                   [] { return Bmp(4000, 4000, 24, 0, {}, Bytes(1, 0x80)); },
                   [](const Bytes&) { return Fixed(4LL * 4000 * 4000); }, false, true});
  cases.push_back({"bmp_one_bit_8000_square", "plain pixel", cost::kPlainPixel,
                   [] {
                     // Two palette entries of four bytes. At 8000 / 8 = 1000 bytes a row, already
                     // a multiple of four, the pixels come to 8,000,000 bytes, their pattern
                     // shifting every 1000 bytes.
                     const Bytes palette = {0, 0, 255, 0, 255, 200, 0, 0};
                     Bytes px(8000ULL / 8 * 8000);
                     for (std::size_t i = 0; i < px.size(); ++i)
                       px[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
                     return Bmp(8000, 8000, 1, 0, palette, px);
                   },
                   [](const Bytes&) { return Fixed(8000LL * 8000); }});
  cases.push_back({"bmp_bitfields_one_bit_channels_4096_square", "wide pixel", cost::kWidePixel,
                   [] {
                     Bytes masks;
                     // Bitfields compression (3) with one-bit masks for the three channels, at
                     // bits 20, 10 and 0. The 4096 × 4096 pixels take four bytes each, 64 MiB.
                     Put32Le(masks, 1u << 20);
                     Put32Le(masks, 1u << 10);
                     Put32Le(masks, 1u);
                     Bytes px(4096ULL * 4096 * 4);
                     for (std::size_t i = 0; i < px.size(); ++i)
                       px[i] = static_cast<std::uint8_t>(i * 13);
                     return Bmp(4096, 4096, 32, 3, masks, px);
                   },
                   [](const Bytes&) { return Fixed(4096LL * 4096); }});
  cases.push_back({"png_rgba16_random_3000_square", "wide pixel", cost::kWidePixel,
                   [] {
                     // 16-bit RGBA takes eight bytes a pixel (24,000 a row), filled with a pattern
                     // that varies by column and row and compressed at level 1.
                     return Png(3000, 3000, 16, 6,
                                ZlibRows(
                                    3000, 3000 * 8, 0,
                                    [](int y, std::uint8_t* r) {
                                      for (int i = 0; i < 3000 * 8; ++i)
                                        r[i] = static_cast<std::uint8_t>((i * 31) ^ (y * 17));
                                    },
                                    1, Z_DEFAULT_STRATEGY),
                                1 << 20);
                   },
                   [](const Bytes&) { return Fixed(3000LL * 3000); }, true});
  // -- PNG bytes inflated and unfiltered --
  auto constantPng = [](int w, int h, int depth, int type, std::size_t pixelBytes,
                        std::uint8_t filter, int strategy) {
    // Every byte of a row equals its filter number (4, Paeth, in the cases below), compressed at
    // zlib level 1 with the given strategy, in 1 MiB IDAT chunks.
    return Png(w, h, depth, type,
               ZlibRows(
                   h, static_cast<std::size_t>(w) * pixelBytes, filter,
                   [w, pixelBytes, filter](int, std::uint8_t* r) {
                     std::memset(r, filter, static_cast<std::size_t>(w) * pixelBytes);
                   },
                   1, strategy),
               1 << 20);
  };
  const auto stored = [](int w, int h, std::size_t pixelBytes) {
    return [w, h, pixelBytes](const Bytes&) {
      // Counts the bytes inflate yields: the filter byte plus the row, for each row. 1,000,000 ×
      // 30 RGB gives 30 × 3,000,001 = 90,000,030.
      return static_cast<std::int64_t>(h) * (1 + static_cast<std::int64_t>(w) * pixelBytes);
    };
  };
  // Colour type 2 at 8 bits: RGB, three bytes a pixel.
  cases.push_back({"png_rgb8_paeth_1000000x30", "PNG stored byte", cost::kPngStoredByte,
                   [=] { return constantPng(1'000'000, 30, 8, 2, 3, 4, Z_DEFAULT_STRATEGY); },
                   stored(1'000'000, 30, 3), true});
  // Colour type 6 at 16 bits: eight bytes a pixel, so 11 × 8,000,001 = 88,000,011 are counted.
  cases.push_back({"png_rgba16_paeth_1000000x11", "PNG stored byte", cost::kPngStoredByte,
                   [=] { return constantPng(1'000'000, 11, 16, 6, 8, 4, Z_DEFAULT_STRATEGY); },
                   stored(1'000'000, 11, 8), true});
  // Grey at one byte a pixel: 70 × 1,000,001 = 70,000,070.
  cases.push_back({"png_grey8_paeth_1000000x70", "PNG stored byte", cost::kPngStoredByte,
                   [=] { return constantPng(1'000'000, 70, 8, 0, 1, 4, Z_DEFAULT_STRATEGY); },
                   stored(1'000'000, 70, 1), true});
  // The same picture, but Z_HUFFMAN_ONLY writes every byte as a literal, with no back-references.
  cases.push_back({"png_rgb8_paeth_literals_only_1000000x30", "PNG stored byte",
                   cost::kPngStoredByte,
                   [=] { return constantPng(1'000'000, 30, 8, 2, 3, 4, Z_HUFFMAN_ONLY); },
                   stored(1'000'000, 30, 3), true});
  cases.push_back({"png_rgb8_random_1000000x30", "PNG stored byte", cost::kPngStoredByte,
                   [] {
                     std::mt19937 random(5);
                     // Values from 0 to 7 drawn at random, with filter 1, at level 6.
                     return Png(1'000'000, 30, 8, 2,
                                ZlibRows(
                                    30, 3'000'000, 1,
                                    [&](int, std::uint8_t* r) {
                                      for (int i = 0; i < 3'000'000; ++i)
                                        r[i] = static_cast<std::uint8_t>(random() & 7);
                                    },
                                    6, Z_DEFAULT_STRATEGY),
                                1 << 20);
                   },
                   stored(1'000'000, 30, 3), true});
  cases.push_back({"png_palette_1bit_trns_1000000x120", "PNG expanded byte", cost::kPngExpandedByte,
                   [] {
                     Bytes extra;
                     // A two-colour palette with an alpha for each entry. At one bit a pixel, a
                     // 1,000,000-pixel row is 125,000 bytes, and the count takes four expanded
                     // bytes a pixel: 480,000,000.
                     const std::uint8_t plte[6] = {255, 0, 0, 0, 0, 255};
                     Chunk(extra, "PLTE", plte, 6);
                     const std::uint8_t trns[2] = {128, 255};
                     Chunk(extra, "tRNS", trns, 2);
                     return Png(1'000'000, 120, 1, 3,
                                ZlibRows(
                                    120, 125'000, 0,
                                    [](int, std::uint8_t* r) { std::memset(r, 0x5A, 125'000); }, 1,
                                    Z_DEFAULT_STRATEGY),
                                1 << 20, extra);
                   },
                   [](const Bytes&) { return Fixed(120LL * 1'000'000 * 4); }, true});
  // -- GIF pixels decoded --
  cases.push_back({"gif_random_3000_square", "GIF pixel", cost::kGifPixel,
                   [] {
                     std::mt19937 random(3);
                     // Random indices, counted one per pixel: 9,000,000.
                     return Gif(3000, 3000, [&](int, int) { return random() & 255; });
                   },
                   [](const Bytes&) { return Fixed(3000LL * 3000); }});
  // Every pixel has index 9: 36,000,000 pixels of one colour.
  cases.push_back({"gif_one_colour_6000_square", "GIF pixel", cost::kGifPixel,
                   [] { return Gif(6000, 6000, [](int, int) { return 9; }); },
                   [](const Bytes&) { return Fixed(6000LL * 6000); }});
  // -- JPEG --
  const auto blocksOf = [](int w, int h, int components, int perBlock) {
    // Counts whole blocks as ceil(w / 8) × ceil(h / 8) × components × perBlock; a side of 2048
    // gives 256 × 256 = 65,536.
    return [=](const Bytes&) {
      return static_cast<std::int64_t>((w + 7) / 8) * ((h + 7) / 8) * components * perBlock;
    };
  };
  const auto fileSize = [](const Bytes& b) { return static_cast<std::int64_t>(b.size()); };
  // Returns a case's maker: a spec with the given side and components, adjusted by the case and
  // encoded only when the case runs.
  const auto jpeg = [](int side, int components, auto adjust) {
    return [=] {
      JpegSpec s;
      s.width = s.height = side;
      s.components = components;
      adjust(s);
      return Jpeg(s);
    };
  };
  // With no adjustment this is all-zero baseline grey: 1,048,576 blocks, each counted once.
  cases.push_back({"jpeg_zero_grey_8192", "JPEG block", cost::kJpegBlock,
                   jpeg(8192, 1, [](JpegSpec&) {}), blocksOf(8192, 8192, 1, 1)});
  // The grey entropy cases count the file's bytes. They differ in restart markers and in the
  // coefficients: zero, random, or all ones.
  cases.push_back({"jpeg_restart_marker_every_block_grey_2048", "JPEG entropy byte",
                   cost::kJpegEntropyByte,
                   jpeg(2048, 1, [](JpegSpec& s) { s.restartInterval = 1; }), fileSize});
  cases.push_back({"jpeg_dense_huffman_grey_2048", "JPEG entropy byte", cost::kJpegEntropyByte,
                   jpeg(2048, 1, [](JpegSpec& s) { s.dense = true; }), fileSize});
  cases.push_back({"jpeg_ones_huffman_grey_2048", "JPEG entropy byte", cost::kJpegEntropyByte,
                   jpeg(2048, 1, [](JpegSpec& s) { s.ones = true; }), fileSize});
  cases.push_back({"jpeg_dense_progressive_ycbcr_2048", "JPEG entropy byte", cost::kJpegEntropyByte,
                   jpeg(2048, 3,
                        [](JpegSpec& s) {
                          s.dense = true;
                          s.progressive = true;
                        }),
                   fileSize});
  // Ten refinement scans of 63 AC coefficients per block: 65,536 × 630 = 41,287,680 counted.
  cases.push_back({"jpeg_every_bit_a_scan_zero_grey_2048", "JPEG refining coefficient",
                   cost::kJpegRefineCoefficient,
                   jpeg(2048, 1, [](JpegSpec& s) { s.everyBitAScan = true; }),
                   blocksOf(2048, 2048, 1, 10 * 63)});
  // 64 coefficients per block: 65,536 × 64 = 4,194,304 counted.
  cases.push_back({"jpeg_dense_arithmetic_grey_2048", "JPEG arithmetic coefficient",
                   cost::kJpegArithmeticCoefficient,
                   jpeg(2048, 1,
                        [](JpegSpec& s) {
                          s.dense = true;
                          s.arithmetic = true;
                        }),
                   blocksOf(2048, 2048, 1, 64)});
  cases.push_back({"jpeg_ones_arithmetic_grey_2048", "JPEG arithmetic coefficient",
                   cost::kJpegArithmeticCoefficient,
                   jpeg(2048, 1,
                        [](JpegSpec& s) {
                          s.ones = true;
                          s.arithmetic = true;
                        }),
                   blocksOf(2048, 2048, 1, 64)});
  // 36,864 blocks of 1536 × 1536 grey, with 191 coefficients counted for each: 7,041,024.
  cases.push_back({"jpeg_dense_arithmetic_progressive_grey_1536", "JPEG arithmetic coefficient",
                   cost::kJpegArithmeticCoefficient,
                   jpeg(1536, 1,
                        [](JpegSpec& s) {
                          s.dense = true;
                          s.arithmetic = true;
                          s.progressive = true;
                        }),
                   // libjpeg's progression for grey: DC, refined; 1-5, 6-63,
                   // 1-63 refined twice.
                   blocksOf(1536, 1536, 1, 2 + 5 + 58 + 63 + 63)});
  // 512 × 512 = 262,144 blocks, each counted six times.
  cases.push_back({"jpeg_zero_progressive_grey_4096", "JPEG block", cost::kJpegBlock,
                   jpeg(4096, 1, [](JpegSpec& s) { s.progressive = true; }),
                   // libjpeg's progression for grey: six scans.
                   blocksOf(4096, 4096, 1, 6)});
  // -- JPEG blocks brought back to pixels --
  // Whole pictures (memory, inverse DCT, output) and a shrunk one: checks of
  // the count; libjpeg's own inverse DCT is measured alone below.
  cases.push_back({"jpeg_zero_ycbcr420_4096_whole", "", 0,
                   jpeg(4096, 3, [](JpegSpec& s) { s.subsampled = true; }), fileSize, false, true});
  // Check-only cases have no unit and a cost of 0; their CPU ÷ count column divides by the file's
  // size.
  cases.push_back({"jpeg_dense_ycbcr_2048_whole", "", 0,
                   jpeg(2048, 3, [](JpegSpec& s) { s.dense = true; }), fileSize, false, true});
  // Staged and fitted rather than decoded whole, with the entropy bytes counted by file size.
  cases.push_back({"jpeg_dense_ycbcr_4096_shrunk", "JPEG entropy byte", cost::kJpegEntropyByte,
                   jpeg(4096, 3, [](JpegSpec& s) { s.dense = true; }), fileSize});
  // -- pictures as people have them: how much of their allowance they count --
  cases.push_back(
      {"photo_jpeg_24mp", "", 0, [] { return PhotoJpeg(6000, 4000, false); }, fileSize});
  // These are counted by file size only, so that the work they count can be set beside their
  // allowance.
  cases.push_back(
      {"photo_jpeg_24mp_progressive", "", 0, [] { return PhotoJpeg(6000, 4000, true); }, fileSize});
  cases.push_back(
      {"photo_png_alpha_4000_square", "", 0, [] { return PhotoPng(4000, 4000); }, fileSize, true});
  return cases;
}

// libjpeg alone, on a JPEG of all-zero coefficients: the median CPU seconds
// of decoding it at 1/scale, reading every row (or, with skip, skipping
// them all: the entropy decoding without the inverse DCT).
double LibjpegSeconds(const Bytes& jpeg, int scale, bool skip, int runs) {
  std::vector<double> times;
  // Each run builds a fresh decompressor over the same bytes.
  for (int r = 0; r < runs; ++r) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // The header is read before the clock starts, so only jpeg_start_decompress and the rows are
    // timed.
    jpeg_read_header(&d, TRUE);
    d.scale_num = 1;
    // libjpeg scales by scale_num / scale_denom; 1, 2, 4 and 8 are passed here. The integer slow
    // inverse DCT is chosen, and three components come out as RGB.
    d.scale_denom = static_cast<unsigned>(scale);
    d.dct_method = JDCT_ISLOW;
    d.out_color_space = d.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    const double t0 = CpuSeconds();
    CALLGRIND_START_INSTRUMENTATION;
    jpeg_start_decompress(&d);
    if (skip) {
      // Skips every row but the last, which the loop below then reads, so every row has been
      // passed before jpeg_finish_decompress.
      jpeg_skip_scanlines(&d, d.output_height - 1);
    }
    Bytes row(static_cast<std::size_t>(d.output_width) *
              static_cast<std::size_t>(d.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (d.output_scanline < d.output_height) jpeg_read_scanlines(&d, rows, 1);
    CALLGRIND_STOP_INSTRUMENTATION;
    times.push_back(CpuSeconds() - t0);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
  }
  std::sort(times.begin(), times.end());
  // Takes the median: index 2 of the sorted times for 5 runs, and the upper of the two middle
  // times for an even count.
  return times[times.size() / 2];
}

void PrintLibjpeg(int runs) {
  std::printf(
      "\nlibjpeg alone, baseline JPEGs of all-zero coefficients, 8192 x 8192 (median of %d):"
      " the entropy decoding of a block (every row skipped), and the inverse DCT with the"
      " output of a block at each scale (every row read, less the entropy decoding).\n\n"
      "| picture | entropy ns/block | 1/1 ns/block | 1/2 | 1/4 | 1/8 |\n"
      "|---|---:|---:|---:|---:|---:|\n",
      runs);
  for (int components : {1, 3}) {
    JpegSpec s;
    // 8192 × 8192 with all-zero coefficients, grey first, then YCbCr 4:2:0.
    s.width = s.height = 8192;
    s.components = components;
    s.subsampled = components == 3;
    const Bytes jpeg = Jpeg(s);
    const double blocks = components == 3 ? 1024.0 * 1024 * 6 : 1024.0 * 1024;
    // Skipping every row at full scale gives the entropy decoding alone. It is subtracted from
    // each full read, leaving the inverse DCT and output.
    const double entropy = LibjpegSeconds(jpeg, 1, true, runs);
    std::printf("| %s | %.1f (%.0f ms) |", components == 3 ? "YCbCr 4:2:0" : "grey",
                entropy / blocks * 1e9, entropy * 1e3);
    for (int scale : {1, 2, 4, 8}) {
      const double t = LibjpegSeconds(jpeg, scale, false, runs);
      std::printf(" %.1f (%.0f ms) |", (t - entropy) / blocks * 1e9, t * 1e3);
    }
    std::printf("\n");
    // Each row of the table shows as soon as it is done.
    std::fflush(stdout);
  }
}

// The fitting alone: a 10954 × 10954 picture of two alternating rows, both
// stretchings' sums, per pixel handed over.
void PrintFitting(int runs) {
  const int side = 10954;
  // Two rows of random 24-bit colours, alternated, so neighbouring rows differ.
  std::vector<tesmo::Colour> a(side), b(side);
  std::mt19937 random(4);
  for (int x = 0; x < side; ++x) {
    a[static_cast<std::size_t>(x)] = random() & 0xFFFFFF;
    b[static_cast<std::size_t>(x)] = random() & 0xFFFFFF;
  }
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const double t0 = CpuSeconds();
    CALLGRIND_START_INSTRUMENTATION;
    // The fitter is built inside the timed part, so its allocation is counted; rows are added in
    // order from 0 to side - 1.
    tesmo::SquareFitter fitter(side, side);
    for (int y = 0; y < side; ++y) fitter.AddRow(y, (y & 1 ? a : b).data());
    CALLGRIND_STOP_INSTRUMENTATION;
    times.push_back(CpuSeconds() - t0);
    if (fitter.Halftone() == tesmo::Image32{}) std::printf(" ");  // keeps the work
  }
  std::sort(times.begin(), times.end());
  const double t = times[times.size() / 2];
  // Costs are in picoseconds, so dividing by 1e3 prints kFittedPixel in ns beside the measured
  // figure.
  std::printf(
      "\nThe fitting alone (both stretchings), 10954 x 10954 (median of %d): %.0f ms,"
      " %.3f ns a pixel (cost %.2f).\n",
      runs, t * 1e3, t / (static_cast<double>(side) * side) * 1e9,
      static_cast<double>(cost::kFittedPixel) / 1e3);
}

struct Figures {
  double cpu = 0;            // median CPU seconds of a decode
  std::int64_t counted = 0;  // work counted (picoseconds of the reference machine)
  bool refused = false;
};

// Work and refusal are taken from the last run, and the time is the median of all runs.
Figures Run(const std::function<std::pair<std::int64_t, bool>()>& decode, int runs) {
  std::vector<double> times;
  Figures f;
  for (int i = 0; i < runs; ++i) {
    const double t0 = CpuSeconds();
    CALLGRIND_START_INSTRUMENTATION;
    const auto [work, refused] = decode();
    CALLGRIND_STOP_INSTRUMENTATION;
    times.push_back(CpuSeconds() - t0);
    f.counted = work;
    f.refused = refused;
  }
  std::sort(times.begin(), times.end());
  f.cpu = times[times.size() / 2];
  return f;
}

std::pair<std::int64_t, bool> StageAndFit(const std::string& path, const Bytes* bytes, bool asPng) {
  // Stages from memory when bytes are given, otherwise from the file at `path`. The halftone fit's
  // result is dropped; only the staging's work and error are returned.
  tesmo::StageResult r =
      bytes ? tesmo::StagePicture(*bytes, asPng) : tesmo::StagePictureFile(path, asPng);
  if (r.picture) (void)r.picture->Fit(true);
  return {r.work, r.error != tesmo::PictureError::kNone};
}

double Ms(std::int64_t work) {
  // Work is in picoseconds: 2,500,000,000 gives 2.5 ms.
  return static_cast<double>(work) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  // Five runs unless --runs says otherwise.
  int runs = 5;
  std::string only, folder;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      // At least one run: a value atoi cannot read gives 0, and so 1.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--case" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else {
      // Any other argument is taken as the folder, and so is a --runs or --case with no value
      // after it; the last one wins.
      folder = a;
    }
  }
  const std::vector<Case> cases = Cases();
  // --list only names the cases and exits before anything is made.
  if (list) {
    for (const Case& c : cases) std::printf("%s\n", c.name);
    return 0;
  }
  if (only == "libjpeg") {
    PrintLibjpeg(runs);
    return 0;
  }
  if (only == "fitting") {
    PrintFitting(runs);
    return 0;
  }
  // The calibration table is printed when no folder is given, or whenever a case is named; a name
  // that matches no case leaves the table empty.
  if (folder.empty() || !only.empty()) {
    std::printf(
        "Calibration: median CPU time of %d decodes (from memory, fitted for halftone"
        " unless 'whole'); CPU ÷ count gives all of the decode's time to the case's"
        " unit; counted = the work the decode counted, in ms of the reference"
        " machine.\n\n",
        runs);
    std::printf(
        "| case | unit | count | CPU ms | CPU ÷ count, ns | cost, ns | counted ms |"
        " allowance ms | counted ≥ CPU |\n|---|---|---:|---:|---:|---:|---:|---:|---|\n");
    for (const Case& c : cases) {
      if (!only.empty() && only != c.name) continue;
      // Each picture is made once, outside the timing, and every run decodes the same bytes.
      const Bytes bytes = c.make();
      const Figures f = Run(
          [&]() -> std::pair<std::int64_t, bool> {
            // 'whole' cases decode the full picture with DecodePicture; the others are staged from
            // memory and fitted. Any error is reported as refused.
            if (c.whole) {
              tesmo::DecodeResult r = tesmo::DecodePicture(bytes, c.asPng);
              return {r.work, r.error != tesmo::PictureError::kNone};
            }
            return StageAndFit({}, &bytes, c.asPng);
          },
          runs);
      // The count is taken from the bytes made; for file-size cases it is their length.
      const std::int64_t n = c.count(bytes);
      // The whole decode's time given to the case's unit: at least what one
      // costs in this case.
      std::printf("| %s%s | %s | %lld | %.1f | %.2f | %.2f | %.1f | %.0f | %s |\n", c.name,
                  f.refused ? " (refused)" : "", c.unit, static_cast<long long>(n), f.cpu * 1e3,
                  f.cpu / static_cast<double>(n) * 1e9, static_cast<double>(c.unitCost) / 1e3,
                  Ms(f.counted),
                  Ms(tesmo::import_detail::WorkAllowance(static_cast<std::int64_t>(bytes.size()))),
                  Ms(f.counted) >= f.cpu * 1e3 ? "yes" : "NO");
      // Flushes so each row of the table shows as soon as it is done.
      std::fflush(stdout);
    }
    // The fitting and libjpeg tables follow only a full run, not a single named case.
    if (only.empty()) {
      PrintFitting(runs);
      PrintLibjpeg(runs);
    }
  }
  // The folder is read only when no case is named.
  if (!folder.empty() && only.empty()) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        struct stat st {};
        // Keeps only regular files, so . and .., and any subfolders, drop out; .expect files are
        // skipped.
        if (::stat((folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            !n.ends_with(".expect"))
          names.push_back(n);
      }
      ::closedir(d);
    }
    // Sorts by name so the table's order does not follow readdir's.
    std::sort(names.begin(), names.end());
    std::printf(
        "\nThe pictures of %s, staged from their files and fitted for halftone"
        " (median of %d): CPU time against the work counted and the allowance of the"
        " file's size.\n\n| file | KB | CPU ms | counted ms | allowance ms | counted ≥ CPU |"
        " result |\n|---|---:|---:|---:|---:|---|---|\n",
        folder.c_str(), runs);
    for (const std::string& n : names) {
      const std::string path = folder + "/" + n;
      struct stat st {};
      ::stat(path.c_str(), &st);
      // A file counts as PNG only by a lower- or upper-case .png ending; every other name gives
      // false.
      const bool png = n.size() > 4 && (n.ends_with(".png") || n.ends_with(".PNG"));
      // Staged from the file, as the editor stages it, rather than from memory.
      const Figures f = Run([&] { return StageAndFit(path, nullptr, png); }, runs);
      // The allowance comes from the file's size on disk.
      std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %s | %s |\n", n.c_str(),
                  static_cast<double>(st.st_size) / 1024.0, f.cpu * 1e3, Ms(f.counted),
                  Ms(tesmo::import_detail::WorkAllowance(st.st_size)),
                  Ms(f.counted) >= f.cpu * 1e3 ? "yes" : "NO", f.refused ? "refused" : "staged");
      std::fflush(stdout);
    }
  }
  return 0;
}
