// Makes the icons that the reader checks decode, and decodes an icon with Qt's
// own image reader for them.
//
//   reader_icons write FOLDER
//       FOLDER/saved.ico      the test picture as Save and tesmo-convert write it
//       FOLDER/link.ico       the same picture as the link-mode hand-over writes it
//       FOLDER/expected.txt   1,024 lines "x y r g b transparent", row by row
//   reader_icons qt-decode ICON
//       prints 1,024 lines "x y r g b a" as Qt's reader sees ICON
//
// The picture holds every kind of pixel that matters to a reader: a colour
// gradient, black and white, colours one step away from the background colour,
// and background-coloured pixels (transparent when written) in the corners, on
// a diagonal and in a block.

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/icon_writer.h"

namespace {

using tesmo::Colour;
using tesmo::Image32;
using tesmo::kStartBackground;
using tesmo::MakeColour;

Image32 TestPicture() {
  Image32 img;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) img.set(x, y, MakeColour(x * 8, 255 - y * 8, (x * y) % 256));
  }
  for (int i = 0; i < 32; ++i) img.set(i, 31 - i, kStartBackground);
  for (int y = 10; y < 14; ++y) {
    for (int x = 20; x < 26; ++x) img.set(x, y, kStartBackground);
  }
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) img.set(x, y, kStartBackground);
  img.set(5, 5, tesmo::kBlack);
  img.set(6, 5, tesmo::kWhite);
  img.set(7, 5, kStartBackground + 1);  // one step from the background: opaque
  img.set(8, 5, kStartBackground - 0x10000);
  return img;
}

int Write(const std::string& folder) {
  const Image32 img = TestPicture();
  std::string error;
  if (!tesmo::WriteIconFile(folder + "/saved.ico", img, kStartBackground,
                            tesmo::IconForm::kAlphaAndMask, &error) ||
      !tesmo::WriteIconFile(folder + "/link.ico", img, kStartBackground, tesmo::IconForm::kMaskOnly,
                            &error)) {
    std::fprintf(stderr, "reader_icons: %s\n", error.c_str());
    return 1;
  }
  FILE* out = std::fopen((folder + "/expected.txt").c_str(), "w");
  if (out == nullptr) return 1;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Colour c = img.at(x, y);
      std::fprintf(out, "%d %d %d %d %d %d\n", x, y, tesmo::RedOf(c), tesmo::GreenOf(c),
                   tesmo::BlueOf(c), c == kStartBackground ? 1 : 0);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

int QtDecode(int argc, char** argv, const char* path) {
  QCoreApplication app(argc, argv);  // for the image format plugins
  QImageReader reader(QString::fromLocal8Bit(path));
  const QImage img = reader.read();
  if (img.isNull()) {
    std::fprintf(stderr, "reader_icons: Qt cannot read %s: %s\n", path,
                 reader.errorString().toLocal8Bit().constData());
    return 1;
  }
  const QImage rgba = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < rgba.height(); ++y) {
    for (int x = 0; x < rgba.width(); ++x) {
      const QRgb p = rgba.pixel(x, y);
      std::printf("%d %d %d %d %d %d\n", x, y, qRed(p), qGreen(p), qBlue(p), qAlpha(p));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "qt-decode") == 0) return QtDecode(argc, argv, argv[2]);
  std::fprintf(stderr, "usage: reader_icons write FOLDER | qt-decode ICON\n");
  return 2;
}
