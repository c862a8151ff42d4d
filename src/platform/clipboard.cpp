#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>

namespace tesmo {

QImage BitmapToImage(const Bitmap& picture) {
  QImage img(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < picture.width; ++x) line[x] = ToArgb(picture.at(x, y));
  }
  return img;
}

Bitmap ImageToBitmap(const QImage& image) {
  // Non-premultiplied, so a pixel's colour survives whatever its alpha says.
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap out(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x) out.set(x, y, FromArgb(line[x]));
  }
  return out;
}

namespace {

bool TooLarge(const QSize& size, int maxSide) {
  return size.width() > maxSide || size.height() > maxSide;
}

ClipboardPicture FromImage(const QImage& image, int maxSide) {
  ClipboardPicture result;
  if (image.isNull()) return result;
  if (TooLarge(image.size(), maxSide)) {
    result.status = ClipboardPicture::Status::kTooLarge;
    return result;
  }
  result.status = ClipboardPicture::Status::kPicture;
  result.picture = ImageToBitmap(image);
  return result;
}

// Encoded picture formats, the lossless ones first.
QStringList EncodedFormats(const QMimeData* data) {
  QStringList preferred = {QStringLiteral("image/png"),   QStringLiteral("image/bmp"),
                           QStringLiteral("image/x-bmp"), QStringLiteral("image/x-MS-bmp"),
                           QStringLiteral("image/gif"),   QStringLiteral("image/jpeg")};
  QStringList found;
  const QStringList offered = data->formats();
  for (const QString& f : preferred) {
    if (offered.contains(f)) found << f;
  }
  for (const QString& f : offered) {
    if (f.startsWith(QStringLiteral("image/")) && !found.contains(f)) found << f;
  }
  return found;
}

}  // namespace

ClipboardPicture PictureFromMimeData(const QMimeData* data, int maxSide) {
  ClipboardPicture none;
  if (data == nullptr) return none;
  for (const QString& format : EncodedFormats(data)) {
    QByteArray bytes = data->data(format);
    if (bytes.isEmpty()) continue;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header gives the size; a picture past the limit is never decoded.
    const QSize size = reader.size();
    if (size.isValid() && TooLarge(size, maxSide)) {
      ClipboardPicture big;
      big.status = ClipboardPicture::Status::kTooLarge;
      return big;
    }
    const QImage image = reader.read();
    if (!image.isNull()) return FromImage(image, maxSide);
  }
  // A picture handed over inside this process (no encoding involved).
  if (data->hasImage()) return FromImage(qvariant_cast<QImage>(data->imageData()), maxSide);
  return none;
}

void SystemClipboard::PutPicture(const Bitmap& picture) {
  QClipboard* cb = QGuiApplication::clipboard();
  cb->clear();
  cb->setImage(BitmapToImage(picture));
}

ClipboardPicture SystemClipboard::TakePicture() {
  return PictureFromMimeData(QGuiApplication::clipboard()->mimeData());
}

}  // namespace tesmo
