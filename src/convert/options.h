#pragma once
// The command line of tesmo-convert, parsed into what to convert and how.
// Parsing never touches the file system: whether pictures exist or folders can
// be written is found out while converting, picture by picture.

#include <string>
#include <vector>

#include "editor/image.h"

namespace tesmo::convert {

// A whole-image transform, applied to the 32×32 result in the order given.
enum class Transform { kRotate, kFlipH, kFlipV };

struct Options {
  std::vector<std::string> pictures;
  std::string output;                    // -o: the one output file
  std::string folder;                    // -d: the folder for many outputs
  bool halftone = true;                  // --halftone (default) or --plain
  Colour background = kStartBackground;  // 0x00BBGGRR; pixels of it become transparent
  std::vector<Transform> transforms;
  bool force = false;    // replace existing outputs
  bool verbose = false;  // name each output written
  int jobs = 0;          // worker threads; 0 = one per core
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is usable
  bool ok() const { return error.empty(); }
};

// `args` excludes the program's own name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// "#RRGGBB" (hex digits in either case) to 0x00BBGGRR; false for anything else.
bool ParseColour(const std::string& text, Colour& colour);

// The text --help prints.
std::string UsageText();

}  // namespace tesmo::convert
