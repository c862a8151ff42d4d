#pragma once
// The .ico writer: one 32×32 image, 32 bits per pixel plus a 1-bit mask,
// always 4,286 bytes. A pixel is transparent exactly when it equals the
// background colour of the moment. No Qt here.
//
// The icon comes in two forms that differ only in the fourth byte of each
// opaque pixel (see IconForm). Saved icons carry 255 there, so that every
// reader shows them; the link-mode hand-over keeps 0, the bytes its companion
// program was built against.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/image.h"

namespace tesmo {

inline constexpr std::size_t kIcoDirHeadSize = 6;    // record 101
inline constexpr std::size_t kIcoDirEntrySize = 16;  // record 102
inline constexpr std::size_t kIcoBmpHeadSize = 40;   // record 103
inline constexpr std::size_t kIconBitsSize = 4096;   // 1,024 pixels × B, G, R, alpha
inline constexpr std::size_t kMaskBitsSize = 128;    // 1,024 bits, 1 = transparent
inline constexpr std::size_t kIconBitsOffset = kIcoDirHeadSize + kIcoDirEntrySize + kIcoBmpHeadSize;
inline constexpr std::size_t kMaskBitsOffset = kIconBitsOffset + kIconBitsSize;  // 4158
inline constexpr std::size_t kIconFileSize = kMaskBitsOffset + kMaskBitsSize;    // 4286

// The fourth byte of every opaque pixel. Transparent pixels are the same in
// both forms: four bytes 0 and mask bit 1; so is every other byte of the file.
enum class IconForm {
  // 255: the colour plane carries the transparency too. Readers that take a
  // 32-bit icon's transparency from that byte alone (GdkPixbuf, Qt, Pillow,
  // ImageMagick) then show the drawn colours; Windows shows the same.
  kAlphaAndMask,
  // 0: transparency lives in the mask alone, which Windows falls back to when
  // every fourth byte is 0. Only for the link-mode hand-over files, whose
  // reader expects exactly these bytes; other readers show such an icon as
  // fully transparent.
  kMaskOnly,
};

// The two planes, both in encoding order: rows from the bottom (row 31) up,
// columns left to right within a row; pixel k is column k % 32 of row 31 - k / 32.
struct IconPlanes {
  std::array<std::uint8_t, kIconBitsSize> colours{};  // four bytes a pixel: blue, green, red, form byte
  std::array<std::uint8_t, kMaskBitsSize> mask{};      // one bit a pixel, 1 = transparent
};

using IconFileImage = std::array<std::uint8_t, kIconFileSize>;

// Overwrites both planes from `image`; every pixel equal to `background` gets
// colour bytes 0, 0, 0, 0 and mask bit 1, every other pixel its blue, green and
// red bytes, the fourth byte of `form` (255 or 0), and mask bit 0. The first
// pixel of each group of eight sits in the most significant bit of its mask byte.
void EncodeIcon(const Image32& image, Colour background, IconForm form, IconPlanes& planes);

// The complete file: header records 101, 102 and 103 as carried in the
// program, then the colour plane, then the mask. False when the carried header records
// do not have their fixed sizes (the file would not be an icon).
bool BuildIconFile(const Image32& image, Colour background, IconForm form, IconFileImage& file);

// Encodes `image` against `background` in `form` and writes the 4,286 bytes
// to `path` safely (see safe_file.h): afterwards the file holds exactly the
// new icon, or on failure its old contents, and `error` (when given) the
// system's reason.
bool WriteIconFile(const std::string& path, const Image32& image, Colour background, IconForm form,
                   std::string* error = nullptr);

}  // namespace tesmo
