#include "files/import_decode.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/import_fit.h"
#include "files/import_formats.h"
#include "files/picture_format.h"

namespace tesmo {

using import_detail::BitmapSink;
using import_detail::ByteSource;
using import_detail::Outcome;
using import_detail::RowSink;
using import_detail::WorkMeter;
namespace work_cost = import_detail::work_cost;

int JpegShrinkFor(int width, int height) {
  const int side = std::min(width, height);
  for (int s : {8, 4, 2})
    if (side / s >= kIconSize * kMinShrunkPixelsPerCell) return s;
  return 1;
}

namespace import_detail {

ByteSource::ByteSource(const FileHandle& file, std::int64_t size)
    : file_(&file), size_(std::max<std::int64_t>(0, size)), buffer_(new std::uint8_t[kPiece]) {
  Fill();
}

bool ByteSource::Fill() {
  start_ = end_ = 0;
  // Fill the whole piece where the file has it, so that Head() sees every
  // header byte a format check needs.
  while (!failed_ && end_ < kPiece && offset_ < size_) {
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset_, kPiece - end_));
    const std::int64_t n = ReadAt(*file_, buffer_.get() + end_, want, offset_);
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
  if (inMemory_) return memory_;  // nothing is taken yet: all of it
  return {buffer_.get(), end_};
}

std::int64_t ByteSource::taken() const {
  if (inMemory_) return size_ - static_cast<std::int64_t>(memory_.size());
  return offset_ - static_cast<std::int64_t>(end_ - start_);
}

std::span<const std::uint8_t> ByteSource::Next() {
  if (inMemory_) {
    std::span<const std::uint8_t> rest = memory_;
    memory_ = {};
    return rest;
  }
  if (start_ == end_ && !Fill()) return {};
  std::span<const std::uint8_t> piece(buffer_.get() + start_, end_ - start_);
  start_ = end_;
  return piece;
}

std::size_t ByteSource::ReadSome(std::uint8_t* dst, std::size_t n) {
  if (inMemory_) {
    const std::size_t take = std::min(n, memory_.size());
    if (take > 0) std::memcpy(dst, memory_.data(), take);
    memory_ = memory_.subspan(take);
    return take;
  }
  std::size_t got = 0;
  while (got < n) {
    if (start_ == end_ && !Fill()) break;
    const std::size_t take = std::min(n - got, end_ - start_);
    std::memcpy(dst + got, buffer_.get() + start_, take);
    start_ += take;
    got += take;
  }
  return got;
}

bool ByteSource::Read(std::uint8_t* dst, std::size_t n) {
  return ReadSome(dst, n) == n;
}

void ByteSource::Skip(std::int64_t n) {
  if (n <= 0) return;
  if (inMemory_) {
    memory_ = memory_.subspan(static_cast<std::size_t>(
        std::min<std::int64_t>(n, static_cast<std::int64_t>(memory_.size()))));
    return;
  }
  const auto buffered = static_cast<std::int64_t>(end_ - start_);
  if (n <= buffered) {
    start_ += static_cast<std::size_t>(n);
    return;
  }
  // Past the buffer: the next read starts further on in the file.
  start_ = end_ = 0;
  offset_ = std::min(size_, offset_ + (n - buffered));
}

std::span<const std::uint8_t> ByteSource::All(bool& ok) {
  ok = true;
  if (inMemory_) return Next();
  // Uninitialised: every byte is overwritten by the read.
  const std::size_t buffered = end_ - start_;
  const auto total = static_cast<std::size_t>(size_ - offset_) + buffered;
  whole_.reset(new std::uint8_t[std::max<std::size_t>(total, 1)]);
  std::memcpy(whole_.get(), buffer_.get() + start_, buffered);
  start_ = end_;
  std::size_t got = buffered;
  while (got < total) {
    const std::int64_t n = ReadAt(*file_, whole_.get() + got, total - got, offset_);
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

bool FillRows(RowSink& sink, int from, int width, int height, WorkMeter& work) {
  if (from >= height || width <= 0) return !work.exhausted();
  if (!work.Count(4LL * width, work_cost::kMemoryByte)) return false;
  std::vector<Colour> fill(static_cast<std::size_t>(width), kImportBackground);
  RowRepeater rows(sink);
  for (int y = std::max(0, from); y < height; ++y) {
    if (!work.Count(1, work_cost::kRow)) return false;
    if (sink.WantsRow(y)) rows.Same(y, fill.data());
  }
  return !work.exhausted();
}

bool WithinWhole(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxWholePixels;
}

bool WithinStreamed(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
         w * h <= kMaxPicturePixels;
}

bool BitmapSink::Begin(int w, int h) {
  overSide_ = w > maxSide_ || h > maxSide_;
  if (overSide_ || !WithinWhole(w, h)) return false;
  // The bitmap is the whole of what this decode holds: within the budget.
  if (4 * static_cast<std::int64_t>(w) * h > DecodeMemoryBudget(fileBytes_)) return false;
  // Filling the picture is work too: refused before the memory is touched.
  if (!work_.Count(4 * static_cast<std::int64_t>(w) * h, work_cost::kMemoryByte)) return false;
  bitmap = Bitmap(w, h, kImportBackground);
  return true;
}

}  // namespace import_detail

namespace {

// What reading a JPEG file of `fileBytes` counts before any of its rows:
// its bytes, and its bytes as entropy-coded data.
std::int64_t JpegFileWork(std::int64_t fileBytes) {
  return fileBytes * (work_cost::kFileByte + work_cost::kJpegEntropyByte);
}

// Feeds the rows straight into the fitting, counting its work on `work`.
class FitSink : public RowSink {
 public:
  // shrinkJpegs: a large JPEG of `fileBytes` is decoded shrunk (for halftone
  // stretching only). plainOnly: only plain stretching's rows are wanted.
  FitSink(bool shrinkJpegs, std::int64_t fileBytes, WorkMeter& work, bool plainOnly = false)
      : shrinkJpegs_(shrinkJpegs), plainOnly_(plainOnly), fileBytes_(fileBytes), work_(work) {}
  int JpegShrink(int w, int h, bool multiScan) override {
    // A multi-scan JPEG is decoded once, at full size, for both stretchings:
    // holding its coefficients and working through its scans is most of its
    // cost, and a second decode for plain stretching would pay it again.
    shrink_ = shrinkJpegs_ && !multiScan ? JpegShrinkFor(w, h) : 1;
    width_ = w;
    height_ = h;
    // Plain stretching of a JPEG decoded shrunk decodes the file again, at
    // full size: what reading the file again counts, and half of what is
    // left besides, are kept for that decode.
    if (shrink_ > 1) {
      const std::int64_t reading = JpegFileWork(fileBytes_);
      setAside_ =
          std::min(work_.left(), reading + std::max<std::int64_t>(0, work_.left() - reading) / 2);
      work_.SetAside(setAside_);
    }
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
  bool WantsRow(int y) const override {
    return fitter_ && (plainOnly_ ? fitter_->WantsPlainRow(y) : fitter_->WantsRow(y));
  }
  void Row(int y, const Colour* px) override {
    work_.Count(fitter_->endColumn() - fitter_->firstColumn(), work_cost::kFittedPixel);
    fitter_->AddRow(y, px);
  }
  void PartialRow(int y, const Colour* px, int firstX, int step) override {
    work_.Count(fitter_->endColumn() - fitter_->firstColumn(), work_cost::kFittedPixel);
    fitter_->AddPartialRow(y, px, firstX, step);
  }
  // A repeated row costs its weighing (the sums of 32 cells, added for each
  // icon row it covers), not a pass over its pixels: counted as two rows.
  void RepeatRow(int y, const Colour* px) override {
    work_.Count(2, work_cost::kRow);
    fitter_->AddRepeatedRow(y, px);
  }
  void RepeatPartialRow(int y, const Colour* px, int firstX, int step) override {
    work_.Count(2, work_cost::kRow);
    fitter_->AddRepeatedRow(y, px, firstX, step);
  }
  const std::optional<SquareFitter>& fitter() const { return fitter_; }
  int shrink() const { return shrink_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The work kept for decoding a shrunk JPEG again for plain stretching.
  std::int64_t setAside() const { return setAside_; }

 private:
  bool shrinkJpegs_;
  bool plainOnly_;
  std::int64_t fileBytes_;
  WorkMeter& work_;
  int shrink_ = 1, width_ = 0, height_ = 0;
  std::int64_t setAside_ = 0;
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

// The second decode of a JPEG staged shrunk, with the work set aside for it:
// at full size, the rows plain stretching takes (the others are skipped,
// their inverse DCT spared).
std::optional<Image32> PlainFromJpeg(ByteSource& src, std::int64_t allowance) {
  WorkMeter work(allowance);
  FitSink sink(false, src.size(), work, true);
  if (!work.Count(src.size(), work_cost::kFileByte) ||
      import_detail::DecodeJpeg(src, sink, work) != Outcome::kOk || src.failed() || !sink.fitter())
    return std::nullopt;
  return sink.fitter()->Plain();
}

// A large JPEG: halftone from the shrunk decode made at load time; plain
// stretching decodes again at full size, skipping the rows it does not need,
// within the work the first decode set aside for it.
class ShrunkJpeg : public StagedPicture {
 public:
  ShrunkJpeg(std::vector<std::uint8_t> bytes, int w, int h, Image32 halftone,
             std::int64_t plainWork)
      : StagedPicture(w, h), bytes_(std::move(bytes)), halftone_(halftone), plainWork_(plainWork) {}
  std::optional<Image32> Fit(bool halftone) const override {
    if (halftone) return halftone_;
    ByteSource src(bytes_);
    return PlainFromJpeg(src, plainWork_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  Image32 halftone_;
  std::int64_t plainWork_;
};

// The same for a JPEG file: the file stays open (not held in memory) and is
// read again, as long as it is still the file that was staged.
class ShrunkJpegFile : public StagedPicture {
 public:
  ShrunkJpegFile(FileHandle file, const FileIdentity& identity, int w, int h, Image32 halftone,
                 std::int64_t plainWork)
      : StagedPicture(w, h),
        file_(std::move(file)),
        identity_(identity),
        halftone_(halftone),
        plainWork_(plainWork) {}
  std::optional<Image32> Fit(bool halftone) const override {
    if (halftone) return halftone_;
    FileIdentity now;
    if (!IdentityOf(file_, now) || now != identity_) return std::nullopt;
    ByteSource src(file_, identity_.size);
    return PlainFromJpeg(src, plainWork_);
  }

 private:
  FileHandle file_;
  FileIdentity identity_;
  Image32 halftone_;
  std::int64_t plainWork_;
};

PictureError ToError(Outcome o, bool asPng) {
  if (o == Outcome::kOk) return PictureError::kNone;
  if (o == Outcome::kTooLarge || o == Outcome::kOverBudget) return PictureError::kUnreadable;
  return asPng ? PictureError::kPngRejected : PictureError::kUnreadable;
}

// The PNG checks made before the decoder runs: the signature, then the full
// 32-bit width and height of the header chunk (bytes 16–23; missing bytes
// count as 0) against the limits.
PictureError CheckPngHeader(std::span<const std::uint8_t> d) {
  if (FormatOf(d) != PictureFormat::kPng) return PictureError::kPngRejected;
  std::uint8_t field[8] = {};
  for (std::size_t i = 0; i < 8 && 16 + i < d.size(); ++i) field[i] = d[16 + i];
  const std::int64_t w = Be32(field), h = Be32(field + 4);
  if (w == 0 || h == 0) return PictureError::kPngRejected;  // nothing to draw
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return PictureError::kUnreadable;  // no surface can be made that large
  return PictureError::kNone;
}

// Runs the decoder for `src` into `sink`, counting on `work`: first every
// byte of the data, once, whether it is read or passed over. A file read
// error reads as kFailed with `early` kUnreadable, as if the file had not
// been readable at all.
Outcome Decode(ByteSource& src, bool asPng, RowSink& sink, WorkMeter& work, PictureError& early) {
  early = PictureError::kNone;
  Outcome o = Outcome::kFailed;
  if (!work.Count(src.size(), work_cost::kFileByte)) return Outcome::kOverBudget;
  if (asPng) {
    early = CheckPngHeader(src.Head());
    if (early != PictureError::kNone) return Outcome::kFailed;
    o = import_detail::DecodePng(src, sink, work);
  } else {
    switch (FormatOf(src.Head())) {
      case PictureFormat::kJpeg:
        o = import_detail::DecodeJpeg(src, sink, work);
        break;
      case PictureFormat::kBmp:
        o = import_detail::DecodeBmp(src, sink, work);
        break;
      case PictureFormat::kGif:
        o = import_detail::DecodeGif(src, sink, work);
        break;
      case PictureFormat::kIco: {
        // Icons are read whole: their directory points anywhere in the file.
        bool ok = false;
        std::span<const std::uint8_t> bytes = src.All(ok);
        if (ok) o = import_detail::DecodeIco(bytes, sink, work);
        break;
      }
      // A PNG is read as one only when its name says so (asPng).
      case PictureFormat::kPng:
      case PictureFormat::kUnknown:
        break;
    }
  }
  if (src.failed()) {
    early = PictureError::kUnreadable;
    return Outcome::kFailed;
  }
  // Whatever the decoder made of it, a decode that counted past its
  // allowance is refused: the verdict follows the count alone.
  return work.exhausted() ? Outcome::kOverBudget : o;
}

// Stages from `src`; `keep` makes the picture that plain stretching of a
// shrunk JPEG decodes again from (given the sink that staged it).
template <typename Keep>
StageResult Stage(ByteSource& src, bool asPng, Keep keep) {
  StageResult result;
  WorkMeter work(import_detail::WorkAllowance(src.size()));
  FitSink sink(true, src.size(), work);
  PictureError early;
  Outcome o = Decode(src, asPng, sink, work, early);
  result.work = work.used();
  result.overBudget = o == Outcome::kOverBudget;
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  if (result.error != PictureError::kNone) return result;
  if (!sink.fitter()) {
    result.error = PictureError::kUnreadable;
    return result;
  }
  const SquareFitter& f = *sink.fitter();
  if (sink.shrink() > 1) {
    result.picture = keep(sink.width(), sink.height(), f.Halftone(), sink.setAside());
  } else {
    result.picture = std::make_unique<FittedPicture>(f, f.rowsWide(), f.rowCount());
  }
  if (!result.picture) result.error = PictureError::kUnreadable;
  return result;
}

DecodeResult DecodeFrom(ByteSource& src, bool asPng, int maxSide) {
  DecodeResult result;
  WorkMeter work(import_detail::WorkAllowance(src.size()));
  BitmapSink sink(src.size(), maxSide, work);
  PictureError early;
  Outcome o = Decode(src, asPng, sink, work, early);
  result.work = work.used();
  result.overBudget = o == Outcome::kOverBudget;
  result.error = early != PictureError::kNone ? early : ToError(o, asPng);
  result.overSide = sink.overSide();
  if (result.error == PictureError::kNone) result.bitmap = std::move(sink.bitmap);
  return result;
}

}  // namespace

bool ReadRegularFile(const std::string& localPath, std::vector<std::uint8_t>& out) {
  out.clear();
  OpenedFile opened = OpenRegularFile(localPath, kMaxPictureFileBytes);
  if (!opened.handle) return false;
  bool ok = true;
  out.resize(static_cast<std::size_t>(opened.identity.size));
  std::size_t got = 0;
  while (got < out.size()) {
    const std::int64_t n =
        ReadAt(opened.handle, out.data() + got, out.size() - got, static_cast<std::int64_t>(got));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  if (!ok) out.clear();
  return ok;
}

StageResult StagePicture(std::span<const std::uint8_t> bytes, bool asPng) {
  ByteSource src(bytes);
  return Stage(src, asPng, [&](int w, int h, const Image32& halftone, std::int64_t plainWork) {
    return std::make_unique<ShrunkJpeg>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), w, h,
                                        halftone, plainWork);
  });
}

StageResult StagePictureFile(const std::string& localPath, bool asPng) {
  OpenedFile opened = OpenRegularFile(localPath, kMaxPictureFileBytes);
  if (!opened.handle) return {};
  ByteSource src(opened.handle, opened.identity.size);
  const bool signature = FormatOf(src.Head()) == PictureFormat::kPng;
  StageResult result =
      Stage(src, asPng, [&](int w, int h, const Image32& halftone, std::int64_t plainWork) {
        std::unique_ptr<StagedPicture> kept;
        FileHandle again = Duplicate(opened.handle);
        if (again)
          kept = std::make_unique<ShrunkJpegFile>(std::move(again), opened.identity, w, h, halftone,
                                                  plainWork);
        return kept;
      });
  result.fileRead = !src.failed();
  result.pngSignature = result.fileRead && signature;
  return result;
}

DecodeResult DecodePicture(std::span<const std::uint8_t> bytes, bool asPng, int maxSide) {
  ByteSource src(bytes);
  return DecodeFrom(src, asPng, maxSide);
}

DecodeResult DecodePictureFile(const std::string& localPath, bool asPng) {
  OpenedFile opened = OpenRegularFile(localPath, kMaxPictureFileBytes);
  if (!opened.handle) return {};
  ByteSource src(opened.handle, opened.identity.size);
  return DecodeFrom(src, asPng, kMaxPictureSide);
}

}  // namespace tesmo
