#pragma once
// Which picture format data is, from its first bytes (its signature). The
// file's name does not count here: the import commands decide by extension
// whether a file is read as PNG, and the clipboard's data has no name.

#include <cstdint>
#include <span>

namespace tesmo {

enum class PictureFormat { kUnknown, kPng, kBmp, kGif, kJpeg, kIco };

PictureFormat FormatOf(std::span<const std::uint8_t> bytes);

}  // namespace tesmo
