#pragma once
// Inside the picture decoders: each format feeds decoded rows, top to bottom,
// to a sink. Not for use outside the import code.

#include <cstdint>
#include <span>

#include "editor/image.h"

namespace tesmo::import_detail {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // The decoded size; false refuses it (over a limit) and ends the decode.
  virtual bool Begin(int width, int height) = 0;
  // Whether row y is needed; a decoder may skip the work for rows that are not.
  virtual bool WantsRow(int y) const = 0;
  virtual void Row(int y, const Colour* px) = 0;
};

enum class Outcome { kOk, kFailed, kTooLarge };

// Sends rows [from, height) that the sink wants as kImportBackground.
void FillRows(RowSink& sink, int from, int width, int height);

Outcome DecodePng(std::span<const std::uint8_t> bytes, RowSink& sink);
// `shrink` 1, 2, 4 or 8: libjpeg's DCT scaling.
Outcome DecodeJpeg(std::span<const std::uint8_t> bytes, RowSink& sink, int shrink);
bool JpegSize(std::span<const std::uint8_t> bytes, int& width, int& height);
Outcome DecodeIco(std::span<const std::uint8_t> bytes, RowSink& sink);

inline std::uint32_t Le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace tesmo::import_detail
