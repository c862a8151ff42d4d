#include "editor/transform.h"

namespace tesmo {

namespace {
constexpr int kLast = kIconSize - 1;
}

Image32 Rotated(const Image32& old) {
  Image32 out;
  for (int r = 0; r < kIconSize; ++r) {
    for (int c = 0; c < kIconSize; ++c) out.set(c, r, old.at(r, kLast - c));
  }
  return out;
}

Image32 Flipped(const Image32& old, int mode) {
  Image32 out;
  for (int r = 0; r < kIconSize; ++r) {
    for (int c = 0; c < kIconSize; ++c) {
      out.set(c, r, mode == 0 ? old.at(kLast - c, r) : old.at(c, kLast - r));
    }
  }
  return out;
}

}  // namespace tesmo
