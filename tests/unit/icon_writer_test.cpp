// The .ico encoder and writer: the bytes of the file against its layout, and a
// written file read back by an independent decoder (Pillow).
#include "files/icon_writer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cannot_run.h"
#include "files/icon_header_records.h"

namespace tesmo {
namespace {

// The first 62 bytes of every file: icon directory, directory entry (32×32, no
// palette, 1 plane, 32 bits, 4264 bytes of image at offset 22), bitmap header
// (40 bytes, 32 wide, 64 high, 1 plane, 32 bits, everything else 0).
const std::vector<std::uint8_t> kHeader = {
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00,                                      // 0..5
    0x20, 0x20, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0xA8, 0x10, 0x00, 0x00,  // 6..17
    0x16, 0x00, 0x00, 0x00,                                                  // 18..21
    0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,  // 22..33
    0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 34..45
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 46..57
    0x00, 0x00, 0x00, 0x00,                                                  // 58..61
};

TEST(IconWriter, LayoutConstants) {
  EXPECT_EQ(kIconBitsOffset, 62u);
  EXPECT_EQ(kMaskBitsOffset, 4158u);
  EXPECT_EQ(kIconFileSize, 4286u);
}

TEST(IconWriter, CarriedHeaderRecordsAreTheFixedBytes) {
  std::vector<std::uint8_t> carried;
  for (int id : {101, 102, 103}) {
    auto r = IconHeaderRecord(id);
    carried.insert(carried.end(), r.begin(), r.end());
  }
  EXPECT_EQ(carried, kHeader);
  EXPECT_TRUE(IconHeaderRecord(104).empty());
}

// Each case gives the bytes of the mask-only form (every fourth byte 0); the
// form with alpha differs only in that byte, 255 wherever the mask bit is 0.
struct EncodeCase {
  const char* name;
  Image32 image;
  Colour background;
  std::array<std::uint8_t, 4> pixelBytes;  // colour-plane bytes of every pixel not listed below
  std::uint8_t maskByte;                   // mask-plane byte not listed below
  // Exceptions: file offset and the bytes from there. Pixel (c, r) is number
  // k = (31 - r) * 32 + c; its colour bytes start at 62 + 4k, its mask bit is
  // bit 7 - k % 8 of byte 4158 + k / 8.
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> exceptions;
};

Image32 With(Colour fill, std::initializer_list<std::tuple<int, int, Colour>> pixels) {
  Image32 img = Image32::Filled(fill);
  for (auto [x, y, c] : pixels) img.set(x, y, c);
  return img;
}

std::vector<EncodeCase> EncodeCases() {
  constexpr Colour kRed = 0x000000FF;
  return {
      {"all white on the start background",
       Image32::Filled(kWhite),
       kStartBackground,
       {0xFF, 0xFF, 0xFF, 0x00},
       0x00,
       {}},
      {"all background",
       Image32::Filled(kStartBackground),
       kStartBackground,
       {0, 0, 0, 0},
       0xFF,
       {}},
      // (5, 10): k = 21 * 32 + 5 = 677, colour at 62 + 2708 = 2770.
      {"one red pixel",
       With(kWhite, {{5, 10, kRed}}),
       kStartBackground,
       {0xFF, 0xFF, 0xFF, 0x00},
       0x00,
       {{2770, {0x00, 0x00, 0xFF, 0x00}}}},
      // (0, 0): k = 992, colour at 4030, mask byte 4282 bit 7. 0x00B16300 is
      // blue B1, green 63, red 00, stored in that order. White is now the
      // background, so everything else is transparent.
      {"start background colour under a white background",
       With(kWhite, {{0, 0, 0x00B16300}}),
       kWhite,
       {0, 0, 0, 0},
       0xFF,
       {{4030, {0xB1, 0x63, 0x00, 0x00}}, {4282, {0x7F}}}},
      // Bottom left (0, 31) is pixel 0: bytes 62..65 and the top bit of 4158.
      // Top right (31, 0) is pixel 1023: bytes 4154..4157 and the low bit of 4285.
      {"transparent corners",
       With(kWhite, {{0, 31, kStartBackground}, {31, 0, kStartBackground}}),
       kStartBackground,
       {0xFF, 0xFF, 0xFF, 0x00},
       0x00,
       {{62, {0, 0, 0, 0}}, {4154, {0, 0, 0, 0}}, {4158, {0x80}}, {4285, {0x01}}}},
      // 0x00123456: blue 12, green 34, red 56.
      {"opaque corners",
       With(kStartBackground, {{0, 31, 0x00123456}, {31, 0, 0x00ABCDEF}}),
       kStartBackground,
       {0, 0, 0, 0},
       0xFF,
       {{62, {0x12, 0x34, 0x56, 0x00}},
        {4154, {0xAB, 0xCD, 0xEF, 0x00}},
        {4158, {0x7F}},
        {4285, {0xFE}}}},
      // (3, 30): k = 35, mask byte 4158 + 4 = 4162, bit 7 - 3 = 4.
      {"mask bit order inside a byte",
       With(kWhite, {{3, 30, kStartBackground}}),
       kStartBackground,
       {0xFF, 0xFF, 0xFF, 0x00},
       0x00,
       {{62 + 4 * 35, {0, 0, 0, 0}}, {4162, {0x10}}}},
      // Black (9, 31), k = 9, among background pixels: colour bytes like a
      // transparent pixel's, but its mask bit (byte 4159, bit 6) is 0.
      {"opaque black among transparent pixels",
       With(kStartBackground, {{9, 31, kBlack}}),
       kStartBackground,
       {0, 0, 0, 0},
       0xFF,
       {{98, {0, 0, 0, 0}}, {4159, {0xBF}}}},
      // Transparent among black: the same colour bytes, mask bit set.
      {"transparent among opaque black",
       With(kBlack, {{9, 31, kStartBackground}}),
       kStartBackground,
       {0, 0, 0, 0},
       0x00,
       {{4159, {0x40}}}},
  };
}

std::vector<std::uint8_t> Expected(const EncodeCase& c, IconForm form) {
  std::vector<std::uint8_t> out = kHeader;
  for (int k = 0; k < 1024; ++k) out.insert(out.end(), c.pixelBytes.begin(), c.pixelBytes.end());
  out.insert(out.end(), 128, c.maskByte);
  for (const auto& [offset, bytes] : c.exceptions) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  if (form == IconForm::kAlphaAndMask) {
    for (std::size_t k = 0; k < 1024; ++k) {
      const bool transparent = (out[kMaskBitsOffset + k / 8] >> (7 - k % 8)) & 1;
      if (!transparent) out[kIconBitsOffset + 4 * k + 3] = 0xFF;
    }
  }
  return out;
}

TEST(IconWriter, EncodesEachCaseToTheLayout) {
  for (const EncodeCase& c : EncodeCases()) {
    for (IconForm form : {IconForm::kMaskOnly, IconForm::kAlphaAndMask}) {
      SCOPED_TRACE(testing::Message()
                   << c.name
                   << (form == IconForm::kMaskOnly ? " (mask only)" : " (alpha and mask)"));
      IconFileImage file;
      ASSERT_TRUE(BuildIconFile(c.image, c.background, form, file));
      const std::vector<std::uint8_t> expected = Expected(c, form);
      ASSERT_EQ(expected.size(), file.size());
      for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != expected[i]) {
          ADD_FAILURE() << "byte " << i << ": got 0x" << std::hex << int{file[i]} << ", want 0x"
                        << int{expected[i]};
          break;
        }
      }
    }
  }
}

TEST(IconWriter, SavedFormCarriesFullAlphaOnOpaquePixelsOnly) {
  // Written out by hand: white, black and red opaque pixels end in FF, a
  // transparent pixel stays 00 00 00 00; header and mask are those of the
  // mask-only form.
  Image32 img = With(kWhite, {{0, 31, kBlack}, {1, 31, 0x000000FF}, {2, 31, kStartBackground}});
  IconFileImage saved, link;
  ASSERT_TRUE(BuildIconFile(img, kStartBackground, IconForm::kAlphaAndMask, saved));
  ASSERT_TRUE(BuildIconFile(img, kStartBackground, IconForm::kMaskOnly, link));
  const std::vector<std::uint8_t> firstPixels(saved.begin() + 62, saved.begin() + 62 + 16);
  EXPECT_EQ(firstPixels,
            (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                                       0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(saved[kMaskBitsOffset], 0x20);
  EXPECT_EQ(link[62 + 3], 0x00);
  EXPECT_EQ(link[62 + 7], 0x00);
  EXPECT_EQ(link[62 + 15], 0x00);
  int differing = 0;
  for (std::size_t i = 0; i < kIconFileSize; ++i) differing += saved[i] != link[i];
  EXPECT_EQ(differing, 1023);  // the fourth byte of each opaque pixel, nothing else
}

TEST(IconWriter, EachEncodingOverwritesThePlanesCompletely) {
  // The same planes reused: a new background turns the old background's
  // pixels opaque with their colour, and nothing of the first encoding stays.
  const Image32 img = With(kWhite, {{0, 31, kStartBackground}});
  IconPlanes planes;
  EncodeIcon(img, kStartBackground, IconForm::kAlphaAndMask, planes);
  EXPECT_EQ(planes.mask[0], 0x80);
  EXPECT_EQ(planes.colours[4], 0xFF);
  EXPECT_EQ(planes.colours[7], 0xFF);
  EncodeIcon(img, kWhite, IconForm::kMaskOnly, planes);
  EXPECT_EQ(planes.colours[0], 0xB1);
  EXPECT_EQ(planes.colours[1], 0x63);
  EXPECT_EQ(planes.colours[2], 0x00);
  EXPECT_EQ(planes.colours[3], 0x00);
  EXPECT_EQ(planes.mask[0], 0x7F);
  for (std::size_t i = 4; i < kIconBitsSize; ++i) ASSERT_EQ(planes.colours[i], 0) << i;
  for (std::size_t i = 1; i < kMaskBitsSize; ++i) ASSERT_EQ(planes.mask[i], 0xFF) << i;
}

// Also runs on Windows (cross-built, under wine): no POSIX calls here.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate =
          std::filesystem::temp_directory_path() / ("tesmo-ico-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IconWriter, WritesExactlyTheEncodedBytes) {
  TempFolder dir;
  const Image32 img = With(kWhite, {{5, 10, 0x000000FF}});
  for (IconForm form : {IconForm::kMaskOnly, IconForm::kAlphaAndMask}) {
    std::string error;
    ASSERT_TRUE(WriteIconFile(dir / "a.ico", img, kStartBackground, form, &error)) << error;
    IconFileImage file;
    ASSERT_TRUE(BuildIconFile(img, kStartBackground, form, file));
    EXPECT_EQ(ReadAll(dir / "a.ico"), std::vector<std::uint8_t>(file.begin(), file.end()));
  }
}

#ifndef _WIN32
// Runs `command` and returns its standard output; false when it fails.
bool Capture(const std::string& command, std::string& out) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return ::pclose(pipe) == 0;
}

// Pillow reads the colour plane and takes a 32-bit icon's transparency from
// the fourth byte of each pixel, which a saved icon fills; the mask plane is
// read too, with Pillow's own bottom-up 1-bit unpacking, located through the
// directory entry's size and offset fields. The two must agree.
const char* kPillowScript = R"PY(
import sys, struct
from PIL import Image
path = sys.argv[1]
im = Image.open(path)
assert im.format == "ICO", im.format
assert im.size == (32, 32), im.size
rgba = im.convert("RGBA")
data = open(path, "rb").read()
size, offset = struct.unpack_from("<II", data, 14)
mask = Image.frombuffer("1", (32, 32), data[offset + size - 128:offset + size], "raw", ("1", 4, -1))
for y in range(32):
    for x in range(32):
        r, g, b, a = rgba.getpixel((x, y))
        print(x, y, r, g, b, a, 1 if mask.getpixel((x, y)) else 0)
)PY";

TEST(IconWriter, PillowReadsBackASavedIconsPixelsAndTransparency) {
  if (::access("/usr/bin/python3", X_OK) != 0) TESMO_CANNOT_RUN("/usr/bin/python3 is missing");
  std::string probe;
  if (!Capture("/usr/bin/python3 -c 'import PIL' 2>&1", probe))
    TESMO_CANNOT_RUN("Pillow (python3-pil) is missing");

  TempFolder dir;
  // A picture with every kind of pixel: a gradient, black, the background in
  // a diagonal and in the corners.
  Image32 img;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) img.set(x, y, MakeColour(x * 8, y * 8, (x + y) * 4));
  }
  for (int i = 0; i < 32; ++i) img.set(i, i, kStartBackground);
  img.set(0, 31, kStartBackground);
  img.set(31, 0, kStartBackground);
  img.set(5, 7, kBlack);
  const std::string path = dir / "read back.ico";
  std::string error;
  ASSERT_TRUE(WriteIconFile(path, img, kStartBackground, IconForm::kAlphaAndMask, &error)) << error;
  const std::string script = dir / "decode.py";
  std::ofstream(script) << kPillowScript;

  std::string out;
  ASSERT_TRUE(Capture("/usr/bin/python3 '" + script + "' '" + path + "'", out)) << out;
  std::istringstream lines(out);
  int count = 0, x, y, r, g, b, alpha, transparent;
  while (lines >> x >> y >> r >> g >> b >> alpha >> transparent) {
    ++count;
    const Colour c = img.at(x, y);
    const bool wantTransparent = c == kStartBackground;
    EXPECT_EQ(transparent, wantTransparent ? 1 : 0) << x << "," << y;
    EXPECT_EQ(alpha, wantTransparent ? 0 : 255) << x << "," << y;
    // A transparent pixel's colour bytes are all 0.
    EXPECT_EQ(MakeColour(r, g, b), wantTransparent ? kBlack : c) << x << "," << y;
  }
  EXPECT_EQ(count, 1024) << out.substr(0, 500);
}
#endif  // !_WIN32

}  // namespace
}  // namespace tesmo
