#include "editor/transform.h"

namespace tesmo {

namespace {
constexpr int kLast = kIconSize - 1;

// new(c, r) = old(from(c, r)), every pixel read from the old image, so the
// order of the writes does not matter.
template <typename From>
Image32 Remapped(const Image32& old, From from) {
  Image32 out;
  for (int r = 0; r < kIconSize; ++r) {
    for (int c = 0; c < kIconSize; ++c) {
      const auto [x, y] = from(c, r);
      out.set(c, r, old.at(x, y));
    }
  }
  return out;
}

struct Position {
  int x, y;
};
}  // namespace

Image32 RotatedClockwise(const Image32& old) {
  return Remapped(old, [](int c, int r) { return Position{r, kLast - c}; });
}

Image32 MirroredLeftRight(const Image32& old) {
  return Remapped(old, [](int c, int r) { return Position{kLast - c, r}; });
}

Image32 MirroredTopBottom(const Image32& old) {
  return Remapped(old, [](int c, int r) { return Position{c, kLast - r}; });
}

}  // namespace tesmo
