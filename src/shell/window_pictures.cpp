/*
 * Finds the built-in pictures in the generated kWindowPictures table, by exact name or by folder
 * prefix, and wraps each entry's pixels in a QImage without copying them.
 */
#include "shell/window_pictures.h"

namespace tesmo {

namespace {

QImage Wrap(const WindowPictureData& d) {
  // Each pixel is four bytes, so a row is width × 4 bytes. The const uchar* constructor gives a
  // read-only image.
  return QImage(reinterpret_cast<const uchar*>(d.pixels), d.width, d.height,
                static_cast<qsizetype>(d.width) * 4, d.format);
}

}  // namespace

QImage WindowPicture(QStringView name) {
  for (int i = 0; i < kWindowPictureCount; ++i) {
    if (name == QLatin1StringView(kWindowPictures[i].name)) return Wrap(kWindowPictures[i]);
  }
  return {};
}

QList<QImage> WindowPictures(QStringView folder) {
  QList<QImage> pictures;
  for (int i = 0; i < kWindowPictureCount; ++i) {
    const QLatin1StringView name(kWindowPictures[i].name);
    // The slash check keeps "app" from matching a sibling such as "apps". Results follow the
    // table's sorted order.
    if (name.size() > folder.size() && name.startsWith(folder) &&
        name.at(folder.size()) == QLatin1Char('/')) {
      pictures.push_back(Wrap(kWindowPictures[i]));
    }
  }
  return pictures;
}

}  // namespace tesmo
