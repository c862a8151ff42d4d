#pragma once
// Paste's decoding: picture data from the clipboard (see platform/clipboard.h)
// decoded by Tesmo's own decoders, PNG, BMP, GIF and JPEG, never by Qt's
// image plug-ins. Qt-free; the window hands DecodePastedPicture to the
// clipboard's paste (TakePastePicture).
//
// The size rule: a picture with a side over maxSide is refused (kTooLarge,
// the paste error) from the size its header claims, before it is decoded,
// and again after decoding. Data that is none of the four formats, or does
// not decode, is no picture (kNone). Whatever a damaged picture leaves
// undecoded has the decoders' fill colour, never stray memory.

#include <cstdint>
#include <optional>
#include <span>

#include "editor/editor.h"

namespace tesmo {

ClipboardPicture DecodePastedPicture(std::span<const std::uint8_t> bytes,
                                     int maxSide = kMaxPasteSide);

struct ClaimedSize {
  std::int64_t width = 0, height = 0;
};
// The width and height that encoded picture data claims in its header (PNG,
// BMP, GIF logical screen, JPEG frame); nullopt when the header cannot tell.
std::optional<ClaimedSize> ClaimedPictureSize(std::span<const std::uint8_t> bytes);

}  // namespace tesmo
