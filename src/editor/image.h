#pragma once
// The pixel types every part of Tesmo shares. Colours are 0x00BBGGRR values
// (red in the low byte), the way the icon's own file stores them; conversion to
// Qt's 0xAARRGGBB happens only where a pixel crosses into Qt.

#include <array>
#include <cstdint>
#include <vector>

namespace tesmo {

using Colour = std::uint32_t;

inline constexpr int kIconSize = 32;   // the icon is 32×32 cells
inline constexpr int kCellPitch = 12;  // canvas pixels per cell, grid line included
inline constexpr int kCanvasSize = kIconSize * kCellPitch;  // 384
inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kBlack = 0x00000000;
inline constexpr Colour kGridColour = 0x00E0E0E0;
inline constexpr Colour kStartBackground = 0x00B16300;

constexpr std::uint8_t RedOf(Colour c) {
  return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(Colour c) {
  return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(Colour c) {
  return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}
constexpr Colour MakeColour(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// 0x00BBGGRR to and from Qt's 0xAARRGGBB (alpha forced opaque on the way out).
constexpr std::uint32_t ToArgb(Colour c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}
constexpr Colour FromArgb(std::uint32_t argb) {
  return MakeColour(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                    static_cast<int>(argb & 0xFF));
}

// The 32×32 icon image (and its snapshots). Pixel (x, y): column x, row y.
struct Image32 {
  std::array<Colour, kIconSize * kIconSize> px{};

  static Image32 Filled(Colour c) {
    Image32 img;
    img.px.fill(c);
    return img;
  }
  static constexpr bool Inside(int x, int y) {
    return x >= 0 && y >= 0 && x < kIconSize && y < kIconSize;
  }
  Colour at(int x, int y) const { return px[static_cast<std::size_t>(y * kIconSize + x)]; }
  void set(int x, int y, Colour c) { px[static_cast<std::size_t>(y * kIconSize + x)] = c; }
  bool operator==(const Image32&) const = default;
};

// A picture of any size: a clipboard picture, a floating block, a decoded file.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Colour> px;  // row-major, width * height

  Bitmap() = default;
  Bitmap(int w, int h, Colour fill = kWhite)
      : width(w), height(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  bool empty() const { return width <= 0 || height <= 0; }
  Colour at(int x, int y) const {
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)];
  }
  void set(int x, int y, Colour c) {
    px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
       static_cast<std::size_t>(x)] = c;
  }
  bool operator==(const Bitmap&) const = default;
};

}  // namespace tesmo
