/*
 * Builds the 4,286-byte icon: EncodeIcon turns the image into the colour plane and mask,
 * BuildIconFile puts the three carried header records before them, and WriteIconFile hands the
 * result to the file replacement. The header records are size-checked first, so every part lands
 * at its fixed offset.
 */
#include "files/icon_writer.h"

#include <algorithm>
#include <span>

#include "files/icon_header_records.h"
#include "system/safe_file.h"

namespace tesmo {

void EncodeIcon(const Image32& image, Colour background, IconForm form, IconPlanes& planes) {
  const std::uint8_t opaqueAlpha = form == IconForm::kAlphaAndMask ? 0xFF : 0x00;
  std::array<std::uint8_t, kIconSize * kIconSize> transparent{};
  std::size_t k = 0;
  // Rows run bottom-up so that k follows encoding order: k 0 is column 0 of row 31, k 32 is column
  // 0 of row 30.
  for (int row = kIconSize - 1; row >= 0; --row) {
    for (int column = 0; column < kIconSize; ++column, ++k) {
      const Colour c = image.at(column, row);
      std::uint8_t* out = &planes.colours[4 * k];
      if (c != background) {
        out[0] = BlueOf(c);
        out[1] = GreenOf(c);
        out[2] = RedOf(c);
        out[3] = opaqueAlpha;
        transparent[k] = 0;
      } else {
        out[0] = out[1] = out[2] = out[3] = 0;
        transparent[k] = 1;
      }
    }
  }
  for (std::size_t j = 0; j < kMaskBitsSize; ++j) {
    std::uint8_t bits = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      // Mask byte j packs pixels 8j to 8j+7, the first in the top bit: flags 1,0,0,0,0,0,0,1 give
      // 0x81.
      bits = static_cast<std::uint8_t>((bits << 1) | transparent[8 * j + b]);
    }
    planes.mask[j] = bits;
  }
}

bool BuildIconFile(const Image32& image, Colour background, IconForm form, IconFileImage& file) {
  const std::span<const std::uint8_t> dirHead = IconHeaderRecord(101);
  const std::span<const std::uint8_t> dirEntry = IconHeaderRecord(102);
  const std::span<const std::uint8_t> bmpHead = IconHeaderRecord(103);
  // Exact sizes keep the copies within the array: 6 + 16 + 40 + 4096 + 128 = 4286.
  if (dirHead.size() != kIcoDirHeadSize || dirEntry.size() != kIcoDirEntrySize ||
      bmpHead.size() != kIcoBmpHeadSize) {
    return false;
  }
  IconPlanes planes;
  EncodeIcon(image, background, form, planes);
  auto out = file.begin();
  out = std::copy(dirHead.begin(), dirHead.end(), out);
  out = std::copy(dirEntry.begin(), dirEntry.end(), out);
  out = std::copy(bmpHead.begin(), bmpHead.end(), out);
  out = std::copy(planes.colours.begin(), planes.colours.end(), out);
  std::copy(planes.mask.begin(), planes.mask.end(), out);
  return true;
}

bool WriteIconFile(const std::string& path, const Image32& image, Colour background, IconForm form,
                   std::string* error) {
  IconFileImage file;
  if (!BuildIconFile(image, background, form, file)) {
    if (error) *error = "icon header records are missing or damaged";
    return false;
  }
  return ReplaceFileContents(path, file, error);
}

}  // namespace tesmo
