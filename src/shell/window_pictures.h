#pragma once
// The window's own pictures: toolbar and tool buttons, the colour spectrum and
// the application icon. They are decoded from resources/*.png when the program
// is built (resources/bake_pictures.cpp), so that start-up shows them without
// decoding a PNG or loading Qt's image plugins.

#include <QImage>
#include <QList>
#include <QStringView>

namespace tesmo {

struct WindowPictureData {
  const char* name;  // the file's path under resources/, without ".png"
  int width;
  int height;
  QImage::Format format;  // as a QPixmap holds it: RGB32, or premultiplied ARGB32
  const quint32* pixels;  // width × height, row after row
};
// Generated at build time, sorted by name.
extern const WindowPictureData kWindowPictures[];
extern const int kWindowPictureCount;

// The picture resources/NAME.png ("buttons/help"); its pixels are the
// program's read-only data, not a copy, and a QPixmap made of it shares them.
// A null image for a name that has none.
QImage WindowPicture(QStringView name);

// Every picture in one folder of resources/ ("app"), in the order of their names.
QList<QImage> WindowPictures(QStringView folder);

}  // namespace tesmo
