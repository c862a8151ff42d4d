// GIF decoding with giflib: the first frame, streamed from the source line
// by line into the sink, on a canvas of the file's screen size.
//
// The canvas starts as the background: transparent when the frame has a
// transparent colour, else the screen's background colour (white when that
// index lies past the global colour table, black without a global table).
// The frame is drawn over it at its place, cut at the canvas's edges; its
// transparent pixels are transparent. Indexes past the frame's colour table
// are white; a frame without any colour table is drawn black for index 0
// and white for the others. Rows of a frame that breaks off keep the
// background; a frame that breaks before its first row is refused, and so
// is an LZW code size over 8 (giflib refuses it).
//
// Work is counted line by line (decode_work.h): every pixel of the frame
// that LZW decodes, whether or not the canvas shows it, and the pixels
// handed on.

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "files/import_decode.h"
#include "files/import_formats.h"

namespace tesmo::import_detail {
namespace {

int ReadFromSource(GifFileType* gif, GifByteType* dst, int n) {
  if (n <= 0) return 0;
  auto* src = static_cast<ByteSource*>(gif->UserData);
  return static_cast<int>(src->ReadSome(dst, static_cast<std::size_t>(n)));
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, CloseGif>;

Colour MapColour(const ColorMapObject* map, int index) {
  if (map == nullptr) return index == 0 ? kBlack : kWhite;
  if (index < 0 || index >= map->ColorCount || map->Colors == nullptr) return kWhite;
  const GifColorType& c = map->Colors[index];
  return MakeColour(c.Red, c.Green, c.Blue);
}

// The rows of the frame in the order they are stored: interlaced frames
// store every 8th row from 0, every 8th from 4, every 4th from 2, then every
// 2nd from 1.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  return order;
}

}  // namespace

Outcome DecodeGif(ByteSource& bytes, RowSink& sink, WorkMeter& work) {
  int error = 0;
  GifPtr gif(DGifOpen(&bytes, ReadFromSource, &error));
  if (!gif) return Outcome::kFailed;
  const int width = gif->SWidth, height = gif->SHeight;
  if (!WithinStreamed(width, height)) return Outcome::kFailed;

  // Up to the first image: the last graphic control block before it gives
  // the transparent colour.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Outcome::kFailed;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return Outcome::kFailed;  // the end, or junk
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return Outcome::kFailed;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
    }
    while (block != nullptr)
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return Outcome::kFailed;
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Outcome::kFailed;

  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* screenMap = gif->SColorMap;
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : screenMap;
  Colour background = kBlack;
  if (transparent != NO_TRANSPARENT_COLOR)
    background = kImportBackground;
  else if (screenMap != nullptr)
    background = MapColour(screenMap, gif->SBackGroundColor);
  const int frameWidth = std::max(0, frame.Width), frameHeight = std::max(0, frame.Height);
  if (static_cast<std::int64_t>(frameWidth) * frameHeight > kMaxPicturePixels)
    return Outcome::kFailed;

  // The frame's colours by index, transparency included.
  Colour colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = i == transparent ? kImportBackground : MapColour(map, i);

  std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(1, frameWidth)));
  std::vector<int> order = StoredRowOrder(frameHeight, frame.Interlace);
  // The first line is decoded before the sink is told the size: a frame that
  // breaks at once is refused without costing the sink anything.
  bool firstLine = frameWidth > 0 && frameHeight > 0;
  // A line is counted before it is decoded.
  const auto countLine = [&] {
    work.Count(1, work_cost::kRow);
    return work.Count(frameWidth, work_cost::kGifPixel);
  };
  if (firstLine && !countLine()) return Outcome::kOverBudget;
  if (firstLine && DGifGetLine(gif.get(), line.data(), frameWidth) == GIF_ERROR)
    return Outcome::kFailed;

  if (!sink.Begin(width, height)) return Outcome::kTooLarge;
  // The frame's line, the order of its rows, the canvas's row and which of its rows are done.
  if (!work.Count(
          static_cast<std::int64_t>(frameWidth) + 4LL * frameHeight + 4LL * width + height / 8,
          work_cost::kMemoryByte))
    return Outcome::kOverBudget;
  int first = 0, end = 0;
  sink.Columns(width, first, end);
  first = std::clamp(first, 0, width);
  end = std::clamp(end, first, width);
  std::vector<Colour> out(static_cast<std::size_t>(width), background);
  std::vector<bool> done(static_cast<std::size_t>(height), false);
  const int left = std::max(0, frame.Left), top = std::max(0, frame.Top);
  const int from = std::clamp(left, first, end), to = std::clamp(left + frameWidth, from, end);
  if (frameWidth > 0) {
    for (int fy : order) {
      if (!firstLine && !countLine()) return Outcome::kOverBudget;
      if (!firstLine && DGifGetLine(gif.get(), line.data(), frameWidth) == GIF_ERROR) break;
      firstLine = false;
      const int y = top + fy;
      if (y >= height || !sink.WantsRow(y)) continue;
      work.Count(2 * (to - from), work_cost::kPlainPixel);
      for (int x = from; x < to; ++x) out[static_cast<std::size_t>(x)] = colours[line[x - left]];
      sink.Row(y, out.data());
      done[static_cast<std::size_t>(y)] = true;
      std::fill(out.begin() + from, out.begin() + to, background);
    }
  }
  // The rows the frame does not cover: all the background.
  RowRepeater rows(sink);
  for (int y = 0; y < height; ++y) {
    if (!work.Count(1, work_cost::kRow)) return Outcome::kOverBudget;
    if (!done[static_cast<std::size_t>(y)] && sink.WantsRow(y)) rows.Same(y, out.data());
  }
  return work.exhausted() ? Outcome::kOverBudget : Outcome::kOk;
}

}  // namespace tesmo::import_detail
