// libFuzzer target: the picture import from bytes, every format. Each input
// is tried as a file named *.png (the PNG header check and the PNG reader)
// and as any other name (BMP, JPEG, GIF and icons, with the icon's mask
// path), both stretchings, and whole-picture decoding. The import must never
// crash, leak or read out of bounds, and whatever it accepts must fit. Run
// with a memory limit and a time limit per input (fuzz/run_short.sh), so
// that a small input that costs much memory or time is caught too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "files/import_decode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Stage(std::span<const std::uint8_t> bytes, bool asPng) {
  tesmo::StageResult staged = tesmo::StagePicture(bytes, asPng);
  if (staged.error != tesmo::PictureError::kNone) {
    Check(!staged.picture);
    return;
  }
  Check(staged.picture != nullptr);
  Check(staged.picture->width() > 0 && staged.picture->height() > 0);
  // Both stretchings; each either fits or says it cannot.
  (void)staged.picture->Fit(true);
  (void)staged.picture->Fit(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  Stage(bytes, true);
  Stage(bytes, false);
  // The whole picture at its own size, within the memory budget of the input's size.
  tesmo::DecodeResult whole = tesmo::DecodePicture(bytes, size > 0 && (data[0] & 1));
  if (whole.error == tesmo::PictureError::kNone) {
    Check(!whole.bitmap.empty());
    Check(whole.bitmap.px.size() == static_cast<std::size_t>(whole.bitmap.width) *
                                        static_cast<std::size_t>(whole.bitmap.height));
  }
  return 0;
}
