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
using import_detail::BitmapSink;
using import_detail::ByteSource;
using import_detail::Le16;
using import_detail::Le32;
using import_detail::Outcome;
using import_detail::RowSink;
using import_detail::WithinWhole;

int JpegShrinkFor(int width, int height) {
  const int side = std::min(width, height);
  for (int s : {8, 4, 2})
    if (side / s >= kIconSize * kMinShrunkPixelsPerCell) return s;
  return 1;
}

namespace import_detail {

ByteSource::ByteSource(int fd, std::int64_t size)
    : fd_(fd), size_(std::max<std::int64_t>(0, size)), buffer_(new std::uint8_t[kPiece]) {
  Fill();
}

bool ByteSource::Fill() {
  start_ = end_ = 0;
  // Fill the whole piece where the file has it, so that Head() sees every
  // header byte a format check needs.
  while (!failed_ && end_ < kPiece && offset_ < size_) {
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset_, kPiece - end_));
    ssize_t n = ::pread(fd_, buffer_.get() + end_, want, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      break;
    }
    if (n == 0) {
      size_ = offset_;  // the file shrank meanwhile: take what is there
      break;
    }
    end_ += static_cast<std::size_t>(n);
    offset_ += n;
  }
  return end_ > 0;
}

std::span<const std::uint8_t> ByteSource::Head() const {
  if (inMemory_) return memory_;
  return {buffer_.get(), end_};
}

std::span<const std::uint8_t> ByteSource::Next() {
  if (inMemory_) {
    if (memoryTaken_) return {};
    memoryTaken_ = true;
    return memory_;
  }
  if (start_ == end_ && !Fill()) return {};
  std::span<const std::uint8_t> piece(buffer_.get() + start_, end_ - start_);
  start_ = end_;
  return piece;
}

bool ByteSource::Read(std::uint8_t* dst, std::size_t n) {
  if (inMemory_) {
    if (memoryTaken_) return n == 0;
    if (memory_.size() < n) return false;
    std::memcpy(dst, memory_.data(), n);
    memory_ = memory_.subspan(n);
    return true;
  }
  while (n > 0) {
    if (start_ == end_ && !Fill()) return false;
    const std::size_t take = std::min(n, end_ - start_);
    std::memcpy(dst, buffer_.get() + start_, take);
    start_ += take;
    dst += take;
    n -= take;
  }
  return true;
}

std::span<const std::uint8_t> ByteSource::All(bool& ok) {
  ok = true;
  if (inMemory_) return memoryTaken_ ? std::span<const std::uint8_t>() : memory_;
  // Uninitialised: every byte is overwritten by the read.
  const std::size_t buffered = end_ - start_;
  const auto total = static_cast<std::size_t>(size_ - offset_) + buffered;
  whole_.reset(new std::uint8_t[std::max<std::size_t>(total, 1)]);
  std::memcpy(whole_.get(), buffer_.get() + start_, buffered);
  start_ = end_;
  std::size_t got = buffered;
  while (got < total) {
    ssize_t n = ::pread(fd_, whole_.get() + got, total - got, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      ok = false;
      return {};
    }
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    got += static_cast<std::size_t>(n);
    offset_ += n;
  }
  return {whole_.get(), got};
}

void FillRows(RowSink& sink, int from, int width, int height) {
  if (from >= height || width <= 0) return;
  std::vector<Colour> fill(static_cast<std::size_t>(width), kImportBackground);
  for (int y = std::max(0, from); y < height; ++y)
    if (sink.WantsRow(y)) sink.Row(y, fill.data());
}

bool WithinWhole(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxWholePixels;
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
  // The file's bytes as they are (no copy), unless they must be padded.
  data = QByteArray::fromRawData(reinterpret_cast<const char*>(d.data()),
                                 static_cast<qsizetype>(d.size()));
  if (!compressed) {
    const std::int64_t stride = ((w * bits + 31) / 32) * 4;
    const std::int64_t need = static_cast<std::int64_t>(pixelsAt) + stride * h;
    if (need > static_cast<std::int64_t>(data.size()) &&
        need <= kMaxPictureFileBytes + 4 * kMaxWholePixels) {
      QByteArray padded(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
      padded.append(QByteArray(static_cast<qsizetype>(need - padded.size()), '\0'));
      data = padded;
    }
  }
  return true;
}

bool ReadWithQt(const QByteArray& data, const char* format, QImage& image) {
  QByteArray copy = data;  // QBuffer wants a modifiable array (opened read-only: no copy)
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, format);
  reader.setAllocationLimit(static_cast<int>((kMaxWholePixels * 4) >> 20) + 1);
  reader.setAutoTransform(false);
  image = QImage();
  if (!reader.read(&image) || image.isNull()) return false;
  // RGB32 is read as ARGB32 with alpha 0xFF (DecodeWithQt ignores its alpha
  // byte, as the conversion would): no copy needed.
  if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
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
    data = QByteArray::fromRawData(reinterpret_cast<const char*>(d.data()),
                                   static_cast<qsizetype>(d.size()));
    if (!ReadWithQt(data, "gif", image)) return Outcome::kFailed;
  }
  if (!WithinWhole(image.width(), image.height())) return Outcome::kFailed;
  if (!sink.Begin(image.width(), image.height())) return Outcome::kTooLarge;
  int first = 0, end = 0;
  sink.Columns(image.width(), first, end);
  first = std::clamp(first, 0, image.width());
  end = std::clamp(end, first, image.width());
  const bool opaque = image.format() == QImage::Format_RGB32;
  std::vector<Colour> row(static_cast<std::size_t>(image.width()));
  for (int y = 0; y < image.height(); ++y) {
    if (!sink.WantsRow(y)) continue;
    const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = first; x < end; ++x)
      row[static_cast<std::size_t>(x)] =
          OverBackground(qRed(p[x]), qGreen(p[x]), qBlue(p[x]), opaque ? 255 : qAlpha(p[x]));
    sink.Row(y, row.data());
  }
  return Outcome::kOk;
}

// Feeds the rows straight into the fitting.
class FitSink : public RowSink {
 public:
  // shrinkJpegs: a large JPEG is decoded shrunk (for halftone stretching only).
  explicit FitSink(bool shrinkJpegs) : shrinkJpegs_(shrinkJpegs) {}
  int JpegShrink(int w, int h) override {
    shrink_ = shrinkJpegs_ ? JpegShrinkFor(w, h) : 1;
    width_ = w;
    height_ = h;
    return shrink_;
  }
  bool Begin(int w, int h) override {
    if (shrink_ == 1) {
      fitter_.emplace(w, h);
    } else {
      fitter_.emplace(width_, height_, shrink_);
      if (fitter_->rowsWide() != w || fitter_->rowCount() != h) return false;
    }
    return true;
  }
  void Columns(int width, int& first, int& end) const override {
    first = fitter_ ? fitter_->firstColumn() : 0;
    end = fitter_ ? fitter_->endColumn() : width;
  }
  bool WantsRow(int y) const override { return fitter_ && fitter_->WantsRow(y); }
  void Row(int y, const Colour* px) override { fitter_->AddRow(y, px); }
  const std::optional<SquareFitter>& fitter() const { return fitter_; }
  int shrink() const { return shrink_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool shrinkJpegs_;
  int shrink_ = 1, width_ = 0, height_ = 0;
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

std::optional<Image32> PlainFromJpeg(ByteSource& src) {
  FitSink sink(false);
  if (import_detail::DecodeJpeg(src, sink) != Outcome::kOk || src.failed() || !sink.fitter())
    return std::nullopt;
  return sink.fitter()->Plain();
}

// A large JPEG: halftone from the shrunk decode made at load time; plain
// stretching decodes again at full size, skipping the rows it does not need.
class ShrunkJpeg : public StagedPicture {
 public:
  ShrunkJpeg(std::vector<std::uint8_t> bytes, int w, int h, Image32 halftone)
      : StagedPicture(w, h), bytes_(std::move(bytes)), halftone_(halftone) {}
  std::optional<Image32> Fit(bool halftone) const override {
    if (halftone) return halftone_;
    ByteSource src(bytes_);
    return PlainFromJpeg(src);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  Image32 halftone_;
};

// The same for a JPEG file: the file stays open (not held in memory) and is
// read again, as long as it is still the file that was staged.
class ShrunkJpegFile : public StagedPicture {
 public:
  ShrunkJpegFile(int fd, const struct stat& st, int w, int h, Image32 halftone)
      : StagedPicture(w, h), fd_(fd), st_(st), halftone_(halftone) {}
  ~ShrunkJpegFile() override { ::close(fd_); }
  ShrunkJpegFile(const ShrunkJpegFile&) = delete;
  ShrunkJpegFile& operator=(const ShrunkJpegFile&) = delete;
  std::optional<Image32> Fit(bool halftone) const override {
    if (halftone) return halftone_;
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || now.st_size != st_.st_size ||
        now.st_mtim.tv_sec != st_.st_mtim.tv_sec || now.st_mtim.tv_nsec != st_.st_mtim.tv_nsec)
      return std::nullopt;
    ByteSource src(fd_, st_.st_size);
    return PlainFromJpeg(src);
  }

 private:
  int fd_;
  struct stat st_;
  Image32 halftone_;
};

PictureError ToError(Outcome o, bool asPng) {
  if (o == Outcome::kOk) return PictureError::kNone;
  if (o == Outcome::kTooLarge) return PictureError::kUnreadable;
  return asPng ? PictureError::kPngRejected : PictureError::kUnreadable;
}

bool HasPngSignature(std::span<const std::uint8_t> d) {
  return d.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, d.begin());
}

// The PNG checks made before the decoder runs: the signature, then the full
// 32-bit width and height of the header chunk (bytes 16–23; missing bytes
// count as 0) against the limits.
PictureError CheckPngHeader(std::span<const std::uint8_t> d) {
  if (!HasPngSignature(d)) return PictureError::kPngRejected;
  std::uint8_t field[8] = {};
  for (std::size_t i = 0; i < 8 && 16 + i < d.size(); ++i) field[i] = d[16 + i];
  const std::int64_t w = Be32(field), h = Be32(field + 4);
  if (w == 0 || h == 0) return PictureError::kPngRejected;  // nothing to draw
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return PictureError::kUnreadable;  // no surface can be made that large
  return PictureError::kNone;
}

// Runs the decoder for `src` into `sink`. A file read error reads as kFailed
// with `early` kUnreadable, as if the file had not been readable at all.
Outcome Decode(ByteSource& src, bool asPng, RowSink& sink, PictureError& early) {
  early = PictureError::kNone;
  Outcome o = Outcome::kFailed;
  if (asPng) {
    early = CheckPngHeader(src.Head());
    if (early != PictureError::kNone) return Outcome::kFailed;
    o = import_detail::DecodePng(src, sink);
  } else {
    const Kind kind = Sniff(src.Head());
    if (kind == Kind::kJpeg) {
      o = import_detail::DecodeJpeg(src, sink);
    } else if (kind != Kind::kUnknown) {
      bool ok = false;
      std::span<const std::uint8_t> bytes = src.All(ok);
      if (ok) {
        o = kind == Kind::kIco ? import_detail::DecodeIco(bytes, sink)
                               : DecodeWithQt(bytes, kind, sink);
      }
    }
  }
  if (src.failed()) {
    early = PictureError::kUnreadable;
    return Outcome::kFailed;
  }
  return o;
}

// Stages from `src`; `keep` makes the picture that plain stretching of a
// shrunk JPEG decodes again from (given the sink that staged it).
template <typename Keep>
StageResult Stage(ByteSource& src, bool asPng, Keep keep) {
  StageResult result;
  FitSink sink(true);
  PictureError early;
  Outcome o = Decode(src, asPng, sink, early);
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  if (result.error != PictureError::kNone) return result;
  if (!sink.fitter()) {
    result.error = PictureError::kUnreadable;
    return result;
  }
  const SquareFitter& f = *sink.fitter();
  if (sink.shrink() > 1) {
    result.picture = keep(sink.width(), sink.height(), f.Halftone());
  } else {
    result.picture = std::make_unique<FittedPicture>(f, f.rowsWide(), f.rowCount());
  }
  if (!result.picture) result.error = PictureError::kUnreadable;
  return result;
}

// Opens a regular file of at most kMaxPictureFileBytes; -1 otherwise. Opened
// non-blocking, so that opening a fifo returns at once; fstat then refuses it.
int OpenRegularFile(const std::string& localPath, struct stat& st) {
  int fd = ::open(localPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      st.st_size <= kMaxPictureFileBytes)
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

bool ReadRegularFile(const std::string& localPath, std::vector<std::uint8_t>& out) {
  out.clear();
  struct stat st {};
  int fd = OpenRegularFile(localPath, st);
  if (fd < 0) return false;
  bool ok = true;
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
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

StageResult StagePicture(std::span<const std::uint8_t> bytes, bool asPng) {
  ByteSource src(bytes);
  return Stage(src, asPng, [&](int w, int h, const Image32& halftone) {
    return std::make_unique<ShrunkJpeg>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), w, h,
                                        halftone);
  });
}

StageResult StagePictureFile(const std::string& localPath, bool asPng) {
  struct stat st {};
  int fd = OpenRegularFile(localPath, st);
  if (fd < 0) return {};
  ByteSource src(fd, st.st_size);
  const bool signature = HasPngSignature(src.Head());
  StageResult result = Stage(src, asPng, [&](int w, int h, const Image32& halftone) {
    std::unique_ptr<StagedPicture> kept;
    int again = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (again >= 0) kept = std::make_unique<ShrunkJpegFile>(again, st, w, h, halftone);
    return kept;
  });
  ::close(fd);
  result.fileRead = !src.failed();
  result.pngSignature = result.fileRead && signature;
  return result;
}

DecodeResult DecodePicture(std::span<const std::uint8_t> bytes, bool asPng) {
  DecodeResult result;
  BitmapSink sink;
  PictureError early;
  ByteSource src(bytes);
  Outcome o = Decode(src, asPng, sink, early);
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  if (result.error == PictureError::kNone) result.bitmap = std::move(sink.bitmap);
  return result;
}

DecodeResult DecodePictureFile(const std::string& localPath, bool asPng) {
  DecodeResult result;
  struct stat st {};
  int fd = OpenRegularFile(localPath, st);
  if (fd < 0) return result;
  BitmapSink sink;
  PictureError early;
  ByteSource src(fd, st.st_size);
  Outcome o = Decode(src, asPng, sink, early);
  ::close(fd);
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  if (result.error == PictureError::kNone) result.bitmap = std::move(sink.bitmap);
  return result;
}

}  // namespace tesmo
