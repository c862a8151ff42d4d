#pragma once
// Whole-image transforms: a quarter turn clockwise and the two mirrors. Every
// pixel keeps its colour, the background colour's pixels included.

#include "editor/image.h"

namespace tesmo {

// new(c, r) = old(r, 31 − c): the top row becomes the right column.
Image32 RotatedClockwise(const Image32& old);
// new(c, r) = old(31 − c, r).
Image32 MirroredLeftRight(const Image32& old);
// new(c, r) = old(c, 31 − r).
Image32 MirroredTopBottom(const Image32& old);

}  // namespace tesmo
