// libFuzzer target: the picture import from a file against the import of the
// same bytes from memory. The file is read in pieces (and parts of it
// skipped unread), memory all at once; both must come to the same: the same
// work counted, the same refusal or the same icons, the same whole picture.
// Inputs larger than one piece (64 KiB) reach the file reading's piece
// boundaries. Each input is decoded four times at most: staged and whole,
// from the file and from memory, each by its signature (a PNG named .png,
// anything else by its contents; the other way refuses it undecoded).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "files/import_decode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Compare(std::span<const std::uint8_t> bytes, const std::string& path, bool asPng) {
  tesmo::StageResult file = tesmo::StagePictureFile(path, asPng);
  tesmo::StageResult memory = tesmo::StagePicture(bytes, asPng);
  Check(file.fileRead);
  // The verdict follows the count alone, so the count may not depend on how
  // the bytes arrive; and nothing is accepted past its allowance.
  Check(file.work == memory.work);
  Check(file.overBudget == memory.overBudget);
  Check(file.error == memory.error);
  Check((file.picture != nullptr) == (memory.picture != nullptr));
  if (file.picture) {
    Check(file.picture->width() == memory.picture->width());
    Check(file.picture->height() == memory.picture->height());
    for (bool halftone : {true, false})
      Check(file.picture->Fit(halftone) == memory.picture->Fit(halftone));
  }
  tesmo::DecodeResult wholeFile = tesmo::DecodePictureFile(path, asPng);
  tesmo::DecodeResult wholeMemory = tesmo::DecodePicture(bytes, asPng);
  Check(wholeFile.work == wholeMemory.work);
  Check(wholeFile.error == wholeMemory.error);
  Check(wholeFile.bitmap == wholeMemory.bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory: a regular file to the import, without touching the disk.
  const int fd = ::memfd_create("picture", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (written == size) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::span<const std::uint8_t> bytes(data, size);
    Compare(bytes, path, true);
    Compare(bytes, path, false);
  }
  ::close(fd);
  return 0;
}
