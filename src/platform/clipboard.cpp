#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <vector>

#ifndef _WIN32
// The reader's type is complete here, where SystemClipboard's destructor is;
// only X11 sessions ever make one. Windows has no such reader at all: Qt's
// Windows clipboard is the only one there.
#include "platform/clipboard_x11.h"
#endif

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

ClipboardOffer ImageOffer(const QImage& image) {
  ClipboardOffer offer;
  offer.kind = ClipboardOffer::Kind::kImage;
  offer.image = image;
  return offer;
}

ClipboardOffer EncodedOffer(const QString& type, QByteArray bytes) {
  ClipboardOffer offer;
  offer.type = type;
  if (bytes.size() > kMaxPasteBytes) {
    offer.kind = ClipboardOffer::Kind::kTooLong;
  } else {
    offer.kind = ClipboardOffer::Kind::kEncoded;
    offer.bytes = std::move(bytes);
  }
  return offer;
}

}  // namespace

void VisitMimeDataPictures(const QMimeData* data, const OfferTaker& take) {
  if (data == nullptr) return;
  // A plain QMimeData was filled inside this process and holds its QImage as
  // it is. The platforms' own QMimeData classes (another program's content)
  // would make one by running Qt's image plug-ins over whatever image/* type
  // is offered: never asked for here.
#ifdef Q_OS_WIN
  // Qt's Windows clipboard makes the image from the system's bitmap formats
  // with its built-in BMP code, not from the plug-ins.
  const bool imageIsSafe = true;
#else
  const bool imageIsSafe = data->metaObject() == &QMimeData::staticMetaObject;
#endif
  if (imageIsSafe && data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull() && take(ImageOffer(image))) return;
  }
  const QStringList offered = data->formats();
  for (const char* name : kPastePictureTypes) {
    const QString type = QString::fromLatin1(name);
    if (!offered.contains(type)) continue;
    // Another program's data is fetched whole by Qt: the limit can only be
    // applied once it is here.
    QByteArray bytes = data->data(type);
    if (bytes.isEmpty()) continue;
    if (take(EncodedOffer(type, std::move(bytes)))) return;
  }
}

ClipboardPicture PictureFromOffer(const ClipboardOffer& offer, const PastedDataDecoder& decode,
                                  int maxSide) {
  ClipboardPicture result;
  switch (offer.kind) {
    case ClipboardOffer::Kind::kImage:
      if (offer.image.isNull()) break;
      if (offer.image.width() > maxSide || offer.image.height() > maxSide) {
        result.status = ClipboardPicture::Status::kTooLarge;
      } else {
        result.status = ClipboardPicture::Status::kPicture;
        result.picture = ImageToBitmap(offer.image);
      }
      break;
    case ClipboardOffer::Kind::kTooLong:
      result.status = ClipboardPicture::Status::kTooLarge;
      break;
    case ClipboardOffer::Kind::kEncoded:
      if (offer.bytes.size() > kMaxPasteBytes) {
        result.status = ClipboardPicture::Status::kTooLarge;
      } else {
        result = decode({reinterpret_cast<const std::uint8_t*>(offer.bytes.constData()),
                         static_cast<std::size_t>(offer.bytes.size())},
                        maxSide);
      }
      break;
  }
  return result;
}

ClipboardPicture TakePastePicture(Clipboard& clipboard, const PastedDataDecoder& decode,
                                  int maxSide) {
  ClipboardPicture result;
  clipboard.VisitPictures([&](const ClipboardOffer& offer) {
    result = PictureFromOffer(offer, decode, maxSide);
    return result.status != ClipboardPicture::Status::kNone;
  });
  return result;
}

ClipboardPicture PastePictureFromMimeData(const QMimeData* data, const PastedDataDecoder& decode,
                                          int maxSide) {
  ClipboardPicture result;
  VisitMimeDataPictures(data, [&](const ClipboardOffer& offer) {
    result = PictureFromOffer(offer, decode, maxSide);
    return result.status != ClipboardPicture::Status::kNone;
  });
  return result;
}

SystemClipboard::SystemClipboard() = default;
SystemClipboard::~SystemClipboard() = default;

void SystemClipboard::PutPicture(const Bitmap& picture) {
  QClipboard* cb = QGuiApplication::clipboard();
  cb->clear();
  cb->setImage(BitmapToImage(picture));
}

void SystemClipboard::VisitPictures(const OfferTaker& take) {
  QClipboard* cb = QGuiApplication::clipboard();
#ifdef TESMO_HAVE_XCB
  if (QGuiApplication::platformName() == QLatin1String("xcb") && !cb->ownsClipboard()) {
    if (!x11_) x11_ = std::make_unique<X11ClipboardReader>();
    if (!x11_->connected()) x11_ = std::make_unique<X11ClipboardReader>();  // the server restarted?
    if (x11_->connected()) {
      x11_->SetDeadline(X11ClipboardReader::Clock::now() + X11ClipboardReader::kTransferTimeout);
      std::vector<QString> wanted;
      for (const char* name : kPastePictureTypes) wanted.push_back(QString::fromLatin1(name));
      for (const QString& type : x11_->OfferedTargets(wanted)) {
        QByteArray bytes;
        const auto result = x11_->Read(type, static_cast<std::size_t>(kMaxPasteBytes), bytes);
        ClipboardOffer offer;
        offer.type = type;
        if (result == X11ClipboardReader::Result::kTooLong) {
          offer.kind = ClipboardOffer::Kind::kTooLong;
        } else if (result == X11ClipboardReader::Result::kData && !bytes.isEmpty()) {
          offer.kind = ClipboardOffer::Kind::kEncoded;
          offer.bytes = std::move(bytes);
        } else {
          continue;
        }
        if (take(offer)) return;
      }
      return;
    }
  }
#endif
  VisitMimeDataPictures(cb->mimeData(), take);
}

}  // namespace tesmo
