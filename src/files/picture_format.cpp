/*
 * Names a picture's format by testing its leading bytes against each known signature in order,
 * returning the first match, or kUnknown when none fits.
 */
#include "files/picture_format.h"

#include <algorithm>
#include <initializer_list>

namespace tesmo {

PictureFormat FormatOf(std::span<const std::uint8_t> d) {
  auto starts = [&](std::initializer_list<std::uint8_t> signature) {
    // The size check comes first, so short data is never read past its end; empty data matches
    // nothing.
    return d.size() >= signature.size() && std::equal(signature.begin(), signature.end(), d.begin());
  };
  if (starts({137, 80, 78, 71, 13, 10, 26, 10})) return PictureFormat::kPng;
  if (starts({'B', 'M'})) return PictureFormat::kBmp;
  if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
    return PictureFormat::kGif;
  if (starts({0xFF, 0xD8, 0xFF})) return PictureFormat::kJpeg;
  // An icon directory: reserved 0, type 1.
  if (starts({0, 0, 1, 0})) return PictureFormat::kIco;
  return PictureFormat::kUnknown;
}

}  // namespace tesmo
