// libFuzzer target: the icon encoder. Any image and background make, in
// either form, a file of exactly 4,286 bytes that the import reads back pixel
// for pixel, every pixel of the background colour arriving transparent (as
// the import's own back colour); the two forms differ only in the fourth byte
// of opaque pixels. The first 4 bytes give the background, the next 4,096 the
// pixels (missing bytes are 0).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/icon_writer.h"
#include "files/import_decode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

tesmo::Colour Take(const std::uint8_t*& p, std::size_t& left) {
  std::uint8_t b[4] = {0, 0, 0, 0};
  std::size_t n = left < 4 ? left : 4;
  std::memcpy(b, p, n);
  p += n;
  left -= n;
  return static_cast<tesmo::Colour>(b[0] | (b[1] << 8) | (b[2] << 16));  // 0x00BBGGRR
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* p = data;
  std::size_t left = size;
  const tesmo::Colour background = Take(p, left);
  tesmo::Image32 image;
  for (auto& px : image.px) px = Take(p, left);

  tesmo::IconFileImage forms[2];
  const tesmo::IconForm kForms[2] = {tesmo::IconForm::kAlphaAndMask, tesmo::IconForm::kMaskOnly};
  for (int f = 0; f < 2; ++f) {
    tesmo::IconPlanes planes;
    tesmo::EncodeIcon(image, background, kForms[f], planes);
    tesmo::IconFileImage& file = forms[f];
    Check(tesmo::BuildIconFile(image, background, kForms[f], file));
    Check(std::memcmp(file.data() + tesmo::kIconBitsOffset, planes.colours.data(),
                      tesmo::kIconBitsSize) == 0);
    Check(std::memcmp(file.data() + tesmo::kMaskBitsOffset, planes.mask.data(),
                      tesmo::kMaskBitsSize) == 0);

    // Read back through the import: a 32×32 picture fits onto itself unchanged.
    tesmo::StageResult staged = tesmo::StagePicture(file, false);
    Check(staged.error == tesmo::PictureError::kNone && staged.picture);
    Check(staged.picture->width() == 32 && staged.picture->height() == 32);
    auto back = staged.picture->Fit(false);
    Check(back.has_value());
    for (std::size_t i = 0; i < image.px.size(); ++i) {
      const tesmo::Colour want = image.px[i] == background ? tesmo::kImportBackground : image.px[i];
      Check(back->px[i] == want);
    }
  }
  for (std::size_t i = 0; i < tesmo::kIconFileSize; ++i) {
    const bool alphaByte = i >= tesmo::kIconBitsOffset && i < tesmo::kMaskBitsOffset &&
                           (i - tesmo::kIconBitsOffset) % 4 == 3;
    if (!alphaByte) Check(forms[0][i] == forms[1][i]);
  }
  return 0;
}
