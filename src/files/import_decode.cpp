#include "files/import_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/import_fit.h"
#include "files/import_formats.h"

namespace tesmo {

using import_detail::Be32;
using import_detail::Le16;
using import_detail::Le32;
using import_detail::Outcome;
using import_detail::RowSink;

bool ReadRegularFile(const std::string& localPath, std::vector<std::uint8_t>& out) {
  out.clear();
  // Non-blocking, so that opening a fifo returns at once; fstat then refuses it.
  int fd = ::open(localPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            st.st_size <= kMaxPictureFileBytes;
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;  // the file shrank meanwhile: take what is there
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

Colour OverBackground(int r, int g, int b, int a) {
  if (a >= 255) return MakeColour(r, g, b);
  if (a <= 0) return kImportBackground;
  auto mix = [a](int c, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
  return MakeColour(mix(r, RedOf(kImportBackground)), mix(g, GreenOf(kImportBackground)),
                    mix(b, BlueOf(kImportBackground)));
}

int JpegShrinkFor(int width, int height) {
  const int side = std::min(width, height);
  for (int s : {8, 4, 2})
    if (side / s >= kIconSize * kMinShrunkPixelsPerCell) return s;
  return 1;
}

namespace import_detail {

void FillRows(RowSink& sink, int from, int width, int height) {
  if (from >= height || width <= 0) return;
  std::vector<Colour> fill(static_cast<std::size_t>(width), kImportBackground);
  for (int y = std::max(0, from); y < height; ++y)
    if (sink.WantsRow(y)) sink.Row(y, fill.data());
}

}  // namespace import_detail

namespace {

const std::uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

enum class Kind { kUnknown, kBmp, kJpeg, kGif, kIco };

Kind Sniff(std::span<const std::uint8_t> d) {
  auto starts = [&](std::initializer_list<int> sig) {
    if (d.size() < sig.size()) return false;
    std::size_t i = 0;
    for (int v : sig)
      if (d[i++] != v) return false;
    return true;
  };
  if (starts({'B', 'M'})) return Kind::kBmp;
  if (starts({0xFF, 0xD8, 0xFF})) return Kind::kJpeg;
  if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
    return Kind::kGif;
  if (starts({0, 0, 1, 0})) return Kind::kIco;
  return Kind::kUnknown;
}

bool WithinWhole(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxWholePixels;
}

// Checks what a BMP's header claims before anything is allocated, and makes
// sure every row of an uncompressed BMP is present: Qt's reader leaves the
// rows of a short file as whatever memory held, so short files are padded
// with zero bytes here. Returns false for a BMP the limits or the format rule out.
bool PrepareBmp(std::span<const std::uint8_t> d, QByteArray& data, bool& compressed) {
  if (d.size() < 26) return false;
  const std::uint32_t pixelsAt = Le32(&d[10]);
  const std::uint32_t headerSize = Le32(&d[14]);
  std::int64_t w = 0, h = 0;
  std::uint32_t bits = 0, compression = 0;
  if (headerSize == 12) {
    w = Le16(&d[18]);
    h = Le16(&d[20]);
    bits = Le16(&d[24]);
  } else if (headerSize >= 40 && d.size() >= 34) {
    w = static_cast<std::int32_t>(Le32(&d[18]));
    h = static_cast<std::int32_t>(Le32(&d[22]));
    bits = Le16(&d[28]);
    compression = Le32(&d[30]);
  } else {
    return false;
  }
  h = h < 0 ? -h : h;
  if (!WithinWhole(w, h)) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  compressed = compression == 1 || compression == 2;
  if (compression != 0 && compression != 3 && !compressed) return false;
  data = QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
  if (!compressed) {
    const std::int64_t stride = ((w * bits + 31) / 32) * 4;
    const std::int64_t need = static_cast<std::int64_t>(pixelsAt) + stride * h;
    if (need > static_cast<std::int64_t>(data.size()) &&
        need <= kMaxPictureFileBytes + 4 * kMaxWholePixels)
      data.append(QByteArray(static_cast<qsizetype>(need - data.size()), '\0'));
  }
  return true;
}

bool ReadWithQt(const QByteArray& data, const char* format, QImage& image) {
  QByteArray copy = data;  // QBuffer wants a modifiable array
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, format);
  reader.setAllocationLimit(static_cast<int>((kMaxWholePixels * 4) >> 20) + 1);
  reader.setAutoTransform(false);
  image = QImage();
  if (!reader.read(&image) || image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_ARGB32);
  return !image.isNull();
}

Outcome DecodeWithQt(std::span<const std::uint8_t> d, Kind kind, RowSink& sink) {
  QByteArray data;
  QImage image;
  if (kind == Kind::kBmp) {
    bool compressed = false;
    if (!PrepareBmp(d, data, compressed)) return Outcome::kFailed;
    if (!ReadWithQt(data, "bmp", image)) return Outcome::kFailed;
    if (compressed) {
      // A run-length BMP can end early and leave pixels undrawn. Read it a
      // second time: pixels the two readings disagree on were never drawn.
      QImage again;
      if (!ReadWithQt(data, "bmp", again) || again.size() != image.size()) return Outcome::kFailed;
      for (int y = 0; y < image.height(); ++y) {
        auto* a = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(again.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
          if (a[x] != b[x]) a[x] = ToArgb(kImportBackground);
      }
    }
  } else {
    if (d.size() < 10) return Outcome::kFailed;
    if (!WithinWhole(Le16(&d[6]), Le16(&d[8]))) return Outcome::kFailed;
    data = QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
    if (!ReadWithQt(data, "gif", image)) return Outcome::kFailed;
  }
  if (!WithinWhole(image.width(), image.height())) return Outcome::kFailed;
  if (!sink.Begin(image.width(), image.height())) return Outcome::kTooLarge;
  std::vector<Colour> row(static_cast<std::size_t>(image.width()));
  for (int y = 0; y < image.height(); ++y) {
    if (!sink.WantsRow(y)) continue;
    const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[static_cast<std::size_t>(x)] =
          OverBackground(qRed(p[x]), qGreen(p[x]), qBlue(p[x]), qAlpha(p[x]));
    sink.Row(y, row.data());
  }
  return Outcome::kOk;
}

// Collects the whole picture.
class BitmapSink : public RowSink {
 public:
  Bitmap bitmap;
  bool Begin(int w, int h) override {
    if (!WithinWhole(w, h)) return false;
    bitmap = Bitmap(w, h, kImportBackground);
    return true;
  }
  bool WantsRow(int) const override { return true; }
  void Row(int y, const Colour* px) override {
    std::copy(px, px + bitmap.width,
              bitmap.px.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
};

// Feeds the rows straight into the fitting.
class FitSink : public RowSink {
 public:
  // shrink > 1: the rows come from a width × height picture decoded shrunk.
  explicit FitSink(int shrink = 1, int width = 0, int height = 0)
      : shrink_(shrink), width_(width), height_(height) {}
  bool Begin(int w, int h) override {
    if (shrink_ == 1) {
      fitter_.emplace(w, h);
    } else {
      fitter_.emplace(width_, height_, shrink_);
      if (fitter_->rowsWide() != w || fitter_->rowCount() != h) return false;
    }
    return true;
  }
  bool WantsRow(int y) const override { return fitter_ && fitter_->WantsRow(y); }
  void Row(int y, const Colour* px) override { fitter_->AddRow(y, px); }
  const std::optional<SquareFitter>& fitter() const { return fitter_; }

 private:
  int shrink_, width_, height_;
  std::optional<SquareFitter> fitter_;
};

class FittedPicture : public StagedPicture {
 public:
  FittedPicture(const SquareFitter& f, int w, int h)
      : StagedPicture(w, h), plain_(f.Plain()), halftone_(f.Halftone()) {}
  std::optional<Image32> Fit(bool halftone) const override { return halftone ? halftone_ : plain_; }

 private:
  Image32 plain_, halftone_;
};

// A large JPEG: halftone from the shrunk decode made at load time; plain
// stretching decodes again at full size, skipping the rows it does not need.
class ShrunkJpeg : public StagedPicture {
 public:
  ShrunkJpeg(std::vector<std::uint8_t> bytes, int w, int h, Image32 halftone)
      : StagedPicture(w, h), bytes_(std::move(bytes)), halftone_(halftone) {}
  std::optional<Image32> Fit(bool halftone) const override {
    if (halftone) return halftone_;
    FitSink sink;
    if (import_detail::DecodeJpeg(bytes_, sink, 1) != Outcome::kOk || !sink.fitter())
      return std::nullopt;
    return sink.fitter()->Plain();
  }

 private:
  std::vector<std::uint8_t> bytes_;
  Image32 halftone_;
};

PictureError ToError(Outcome o, bool asPng) {
  if (o == Outcome::kOk) return PictureError::kNone;
  if (o == Outcome::kTooLarge) return PictureError::kUnreadable;
  return asPng ? PictureError::kPngRejected : PictureError::kUnreadable;
}

// The PNG checks made before the decoder runs: the signature, then the full
// 32-bit width and height of the header chunk (bytes 16–23; missing bytes
// count as 0) against the limits.
PictureError CheckPngHeader(std::span<const std::uint8_t> d) {
  if (d.size() < 8 || !std::equal(kPngSignature, kPngSignature + 8, d.begin()))
    return PictureError::kPngRejected;
  std::uint8_t field[8] = {};
  for (std::size_t i = 0; i < 8 && 16 + i < d.size(); ++i) field[i] = d[16 + i];
  const std::int64_t w = Be32(field), h = Be32(field + 4);
  if (w == 0 || h == 0) return PictureError::kPngRejected;  // nothing to draw
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return PictureError::kUnreadable;  // no surface can be made that large
  return PictureError::kNone;
}

// Runs the decoder for `bytes` into `sink` (JPEG at `shrink`).
Outcome Decode(std::span<const std::uint8_t> bytes, bool asPng, RowSink& sink, int shrink,
               PictureError& early) {
  early = PictureError::kNone;
  if (asPng) {
    early = CheckPngHeader(bytes);
    if (early != PictureError::kNone) return Outcome::kFailed;
    return import_detail::DecodePng(bytes, sink);
  }
  switch (Sniff(bytes)) {
    case Kind::kJpeg:
      return import_detail::DecodeJpeg(bytes, sink, shrink);
    case Kind::kIco:
      return import_detail::DecodeIco(bytes, sink);
    case Kind::kBmp:
      return DecodeWithQt(bytes, Kind::kBmp, sink);
    case Kind::kGif:
      return DecodeWithQt(bytes, Kind::kGif, sink);
    case Kind::kUnknown:
      break;
  }
  return Outcome::kFailed;
}

}  // namespace

StageResult StagePicture(std::span<const std::uint8_t> bytes, bool asPng) {
  StageResult result;
  int shrink = 1, w = 0, h = 0;
  if (!asPng && Sniff(bytes) == Kind::kJpeg) {
    if (!import_detail::JpegSize(bytes, w, h)) return result;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        static_cast<std::int64_t>(w) * h > kMaxPicturePixels)
      return result;
    shrink = JpegShrinkFor(w, h);
  }
  FitSink sink(shrink, w, h);
  PictureError early;
  Outcome o = Decode(bytes, asPng, sink, shrink, early);
  if (early != PictureError::kNone) {
    result.error = early;
    return result;
  }
  result.error = ToError(o, asPng);
  if (result.error != PictureError::kNone) return result;
  if (!sink.fitter()) {
    result.error = PictureError::kUnreadable;
    return result;
  }
  const SquareFitter& f = *sink.fitter();
  if (shrink > 1) {
    result.picture = std::make_unique<ShrunkJpeg>(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()), w, h, f.Halftone());
  } else {
    result.picture = std::make_unique<FittedPicture>(f, f.rowsWide(), f.rowCount());
  }
  return result;
}

DecodeResult DecodePicture(std::span<const std::uint8_t> bytes, bool asPng) {
  DecodeResult result;
  BitmapSink sink;
  PictureError early;
  Outcome o = Decode(bytes, asPng, sink, 1, early);
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  if (result.error == PictureError::kNone) result.bitmap = std::move(sink.bitmap);
  return result;
}

DecodeResult DecodePictureFile(const std::string& localPath, bool asPng) {
  std::vector<std::uint8_t> bytes;
  if (!ReadRegularFile(localPath, bytes)) return {};
  return DecodePicture(bytes, asPng);
}

}  // namespace tesmo
