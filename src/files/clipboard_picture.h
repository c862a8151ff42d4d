#pragma once
// Paste's half of the clipboard: what the clipboard hands over (see
// platform/clipboard.h) decoded by Tesmo's own decoders, PNG, BMP, GIF and
// JPEG, never by Qt's image plug-ins.
//
// The size rule: a picture with a side over maxSide is refused (kTooLarge,
// the paste error) from the size its header claims, before it is decoded,
// and again after decoding; data over kMaxPasteBytes is refused the same
// way. Data that is none of the four formats, or does not decode, is
// skipped for the clipboard's next picture type. Whatever a damaged picture
// leaves undecoded has the decoders' fill colour, never stray memory.

#include <cstdint>
#include <optional>
#include <span>

#include "editor/editor.h"
#include "platform/clipboard.h"

class QMimeData;

namespace tesmo {

// The picture of one offer: kPicture, kTooLarge, or kNone when it is not a
// picture this paste takes.
ClipboardPicture PictureFromOffer(const ClipboardOffer& offer, int maxSide = kMaxPasteSide);

// The picture to paste: the first offer of the clipboard that gives one.
ClipboardPicture TakePastePicture(Clipboard& clipboard, int maxSide = kMaxPasteSide);

// The same for a QMimeData, as the clipboard would hand it over.
ClipboardPicture PastePictureFromMimeData(const QMimeData* data, int maxSide = kMaxPasteSide);

struct ClaimedSize {
  std::int64_t width = 0, height = 0;
};
// The width and height that encoded picture data claims in its header (PNG,
// BMP, GIF logical screen, JPEG frame); nullopt when the header cannot tell.
std::optional<ClaimedSize> ClaimedPictureSize(std::span<const std::uint8_t> bytes);

}  // namespace tesmo
