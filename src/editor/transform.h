#pragma once
// Whole-image transforms: a quarter turn clockwise and the two mirrors.

#include "editor/image.h"

namespace tesmo {

// new(c, r) = old(r, 31 − c): the top row becomes the right column.
Image32 Rotated(const Image32& old);
// mode 0: new(c, r) = old(31 − c, r) (left-right); 1: new(c, r) = old(c, 31 − r).
Image32 Flipped(const Image32& old, int mode);

}  // namespace tesmo
