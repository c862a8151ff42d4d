#include "files/clipboard_picture.h"

#include <cstring>

#include "files/byte_order.h"
#include "files/import_decode.h"
#include "files/picture_format.h"

namespace tesmo {

namespace {

// The frame header of a JPEG: the markers are walked from the start.
std::optional<ClaimedSize> JpegSize(std::span<const std::uint8_t> d) {
  std::size_t at = 2;
  while (at + 4 <= d.size()) {
    if (d[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before a frame
    const std::size_t length = Be16(&d[at + 2]);
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > d.size()) return std::nullopt;
      return ClaimedSize{Be16(&d[at + 7]), Be16(&d[at + 5])};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

ClipboardPicture TooLarge() {
  ClipboardPicture p;
  p.status = ClipboardPicture::Status::kTooLarge;
  return p;
}

bool Fits(std::int64_t w, std::int64_t h, int maxSide) {
  return w <= maxSide && h <= maxSide;
}

}  // namespace

ClipboardPicture DecodePastedPicture(std::span<const std::uint8_t> bytes, int maxSide) {
  ClipboardPicture none;
  const PictureFormat format = FormatOf(bytes);
  // What other programs put on a clipboard: no icons.
  if (format == PictureFormat::kUnknown || format == PictureFormat::kIco) return none;
  // The size rule from the header: a picture past it is never decoded.
  if (const auto claimed = ClaimedPictureSize(bytes);
      claimed && !Fits(claimed->width, claimed->height, maxSide))
    return TooLarge();
  DecodeResult decoded = DecodePicture(bytes, format == PictureFormat::kPng, maxSide);
  if (decoded.overSide) return TooLarge();
  if (decoded.error != PictureError::kNone || decoded.bitmap.empty()) return none;
  // A decoder may size the picture other than its header did.
  if (!Fits(decoded.bitmap.width, decoded.bitmap.height, maxSide)) return TooLarge();
  ClipboardPicture result;
  result.status = ClipboardPicture::Status::kPicture;
  result.picture = std::move(decoded.bitmap);
  return result;
}

std::optional<ClaimedSize> ClaimedPictureSize(std::span<const std::uint8_t> d) {
  switch (FormatOf(d)) {
    case PictureFormat::kPng:
      // The header chunk comes first: its width and height at bytes 16–23.
      if (d.size() < 24 || std::memcmp(&d[12], "IHDR", 4) != 0) return std::nullopt;
      return ClaimedSize{Be32(&d[16]), Be32(&d[20])};
    case PictureFormat::kBmp: {
      if (d.size() < 26) return std::nullopt;
      const std::uint32_t headerSize = Le32(&d[14]);
      if (headerSize == 12) return ClaimedSize{Le16(&d[18]), Le16(&d[20])};
      const std::int64_t w = static_cast<std::int32_t>(Le32(&d[18]));
      const std::int64_t h = static_cast<std::int32_t>(Le32(&d[22]));
      return ClaimedSize{w < 0 ? -w : w, h < 0 ? -h : h};
    }
    case PictureFormat::kGif:
      if (d.size() < 10) return std::nullopt;
      return ClaimedSize{Le16(&d[6]), Le16(&d[8])};
    case PictureFormat::kJpeg:
      return JpegSize(d);
    case PictureFormat::kIco:
    case PictureFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace tesmo
