// libFuzzer target: the picture import from bytes, every format. Each input
// is tried as a file named *.png (the PNG header check and the PNG reader)
// and as any other name (BMP, JPEG, GIF and icons, with the icon's mask
// path), both stretchings, and whole-picture decoding. The import must never
// crash, leak or read out of bounds, whatever it accepts must fit, and
// nothing it accepts may have counted more work than the input's size
// allows. Each input is decoded twice at most: staged by its signature (as
// a PNG when it has PNG's, else by its contents; the other way refuses it
// undecoded) and whole. Run with a memory limit and a time limit per input
// (fuzz/run_short.sh), so that a small input that costs much memory or time
// is caught too: time the decoders do not count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "files/decode_work.h"
#include "files/import_decode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::int64_t Allowance(std::span<const std::uint8_t> bytes) {
  return tesmo::import_detail::WorkAllowance(static_cast<std::int64_t>(bytes.size()));
}

void Stage(std::span<const std::uint8_t> bytes, bool asPng) {
  tesmo::StageResult staged = tesmo::StagePicture(bytes, asPng);
  Check(!staged.overBudget || staged.error == tesmo::PictureError::kUnreadable);
  if (staged.error != tesmo::PictureError::kNone) {
    Check(!staged.picture);
    return;
  }
  Check(staged.work <= Allowance(bytes));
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
    Check(whole.work <= Allowance(bytes));
    Check(!whole.bitmap.empty());
    Check(whole.bitmap.px.size() == static_cast<std::size_t>(whole.bitmap.width) *
                                        static_cast<std::size_t>(whole.bitmap.height));
  }
  return 0;
}
