// Picture import figures: time and peak memory of importing (load + fit, both
// stretchings) beside a full-size decode of the same file with the same
// library, for a 24-megapixel JPEG, a 4000×4000 PNG with alpha, a 1920×1080
// BMP and a 20000×100 PNG. Prints a table; nothing passes or fails.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "files/import_decode.h"

namespace {

// Returns the number after `key` on the first line of /proc/self/status that starts with it, in
// the kB the kernel reports; std::stol skips the spaces and stops at " kB". Returns -1 when no
// line matches.
long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

// Runs `op` and returns {milliseconds, peak extra resident megabytes}.
std::pair<double, double> Measure(const std::function<void()>& op) {
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // restart the high-water mark
  // The resident size before the operation is subtracted from the high-water mark after it, so the
  // figure is what the operation added at its peak.
  long before = StatusKb("VmRSS:");
  auto t0 = std::chrono::steady_clock::now();
  op();
  auto t1 = std::chrono::steady_clock::now();
  long peak = StatusKb("VmHWM:");
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(),
          static_cast<double>(peak - before) / 1024.0};
}

QImage Scene(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Red rises across the picture and green down it (x = 3000 of 6000 gives r = 127). Blue is
      // an XOR of 7-pixel columns and 5-pixel rows. Alpha, when asked for, cycles every 256 along
      // the diagonals.
      int r = (x * 255) / w, g = (y * 255) / h, b = ((x / 7) ^ (y / 5)) & 0xFF;
      line[x] = qRgba(r, g, b, alpha ? (x + y) & 0xFF : 255);
    }
  }
  return img;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  struct Case {
    const char* label;
    QString file;
    int w, h;
    bool alpha;
    const char* format;
  };
  const Case cases[] = {
      {"JPEG 6000x4000 (24 MP)", dir.path() + "/photo.jpg", 6000, 4000, false, "JPEG"},
      {"PNG 4000x4000 alpha", dir.path() + "/alpha.png", 4000, 4000, true, "PNG"},
      {"BMP 1920x1080", dir.path() + "/screen.bmp", 1920, 1080, false, "BMP"},
      {"PNG 20000x100", dir.path() + "/strip.png", 20000, 100, false, "PNG"},
  };
  for (const Case& c : cases) {
    // JPEG is saved at quality 90, and -1 leaves the other formats at Qt's default. A file that
    // cannot be written ends the run before any figure is printed.
    if (!Scene(c.w, c.h, c.alpha).save(c.file, c.format, c.format[0] == 'J' ? 90 : -1)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(c.file));
      return 1;
    }
  }
  std::printf("%-24s %10s | %12s %9s | %12s %9s | %12s %9s\n", "picture", "file MB", "import+half",
              "peak MB", "import+plain", "peak MB", "full decode", "peak MB");
  for (const Case& c : cases) {
    const std::string path = c.file.toStdString();
    // Only "PNG" has 'N' as its second letter; JPEG and BMP give false.
    const bool png = c.format[1] == 'N';
    auto import = [&](bool halftone) {
      return Measure([&] {
        auto staged = tesmo::StagePictureFile(path, png);
        if (!staged.picture || !staged.picture->Fit(halftone))
          std::fprintf(stderr, "import failed\n");
      });
    };
    // The two stretchings and the full decode run one after another, each with its own reset of
    // the high-water mark. A failure is printed, but its time is still shown.
    auto half = import(true);
    auto plain = import(false);
    auto full = Measure([&] {
      auto r = tesmo::DecodePictureFile(path, png);
      if (r.error != tesmo::PictureError::kNone) std::fprintf(stderr, "decode failed\n");
    });
    std::printf("%-24s %10.1f | %9.1f ms %9.1f | %9.1f ms %9.1f | %9.1f ms %9.1f\n", c.label,
                static_cast<double>(QFileInfo(c.file).size()) / 1048576.0, half.first, half.second,
                plain.first, plain.second, full.first, full.second);
  }
  return 0;
}
