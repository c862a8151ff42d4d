// The decoders against hostile and damaged files, made by
// tests/make_bad_pictures.py: every kind of BMP and GIF they take, pictures
// cut short (every row that arrived counts, the rest is a stated colour,
// never leftover memory), small files that claim large pictures or multiply
// their own work, and the decoders' state freed however a decode ends.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bad_pictures.h"
#include "files/import_decode.h"
#include "files/import_fit.h"
#include "files/import_formats.h"

namespace tesmo {
namespace {

std::vector<std::uint8_t> Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The corpus is made once for the whole program.
class Corpus : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    ASSERT_TRUE(test::MakeBadPictures(dir_->path().toStdString()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Path(const std::string& name) {
    return dir_->path().toStdString() + "/" + name;
  }
  static QTemporaryDir* dir_;
};
QTemporaryDir* Corpus::dir_ = nullptr;

// NAME.expect: width, height, then every pixel (0x00BBGGRR), 32-bit little-endian.
Bitmap ReadExpectation(const std::string& path) {
  const std::vector<std::uint8_t> b = Slurp(path);
  auto u32 = [&](std::size_t i) { return Le32(&b[i]); };
  Bitmap out(static_cast<int>(u32(0)), static_cast<int>(u32(4)));
  for (std::size_t i = 0; i < out.px.size(); ++i) out.px[i] = u32(8 + 4 * i);
  return out;
}

std::vector<std::string> VariantNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (!n.ends_with(".expect") && n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

using ImportVariants = Corpus;

TEST_F(ImportVariants, EveryVariantGivesItsExpectedPixels) {
  const std::vector<std::string> names = VariantNames(Path("variants"));
  ASSERT_GE(names.size(), 31u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = Path("variants/" + name);
    const bool png = name.ends_with(".png");
    const Bitmap want = ReadExpectation(path.substr(0, path.size() - 4) + ".expect");
    // From the file, and from memory as a pasted picture comes.
    DecodeResult fromFile = DecodePictureFile(path, png);
    ASSERT_EQ(fromFile.error, PictureError::kNone);
    EXPECT_EQ(fromFile.bitmap, want);
    const std::vector<std::uint8_t> bytes = Slurp(path);
    DecodeResult fromMemory = DecodePicture(bytes, png);
    ASSERT_EQ(fromMemory.error, PictureError::kNone);
    EXPECT_EQ(fromMemory.bitmap, want);
    // Streamed into the fitting (rows in the file's order): the same icons.
    StageResult staged = StagePictureFile(path, png);
    ASSERT_EQ(staged.error, PictureError::kNone);
    EXPECT_EQ(*staged.picture->Fit(true), FitPicture(want, true));
    EXPECT_EQ(*staged.picture->Fit(false), FitPicture(want, false));
  }
}

TEST_F(ImportVariants, SixteenBitWhiteArrivesWhite) {
  // Bit replication widens 5 and 6 bits to 8: 31 → 255, 63 → 255, 16 → 132.
  for (const char* name : {"variants/bmp_16_565.bmp", "variants/bmp_16_555.bmp"}) {
    DecodeResult r = DecodePictureFile(Path(name), false);
    ASSERT_EQ(r.error, PictureError::kNone) << name;
    EXPECT_EQ(r.bitmap.at(0, 0), 0x00FFFFFFu) << name;
  }
  // One 5-6-5 pixel, value 16 in each channel (green 32 of 63): 132, 130, 132.
  std::vector<std::uint8_t> bmp = Slurp(Path("variants/bmp_16_565.bmp"));
  const std::size_t pixels = Le32(&bmp[10]);
  const std::uint16_t v = (16 << 11) | (32 << 5) | 16;
  bmp[pixels] = static_cast<std::uint8_t>(v & 0xFF);  // the first stored pixel: bottom left
  bmp[pixels + 1] = static_cast<std::uint8_t>(v >> 8);
  DecodeResult r = DecodePicture(bmp, false);
  ASSERT_EQ(r.error, PictureError::kNone);
  EXPECT_EQ(r.bitmap.at(0, r.bitmap.height - 1), MakeColour(132, 130, 132));
}

using ImportDamaged = Corpus;

// Rows [0, n) of `cut` are those of `whole`, the others the background colour.
void ExpectFirstRows(const Bitmap& cut, const Bitmap& whole, int n) {
  ASSERT_EQ(cut.width, whole.width);
  ASSERT_EQ(cut.height, whole.height);
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < cut.width; ++x)
      ASSERT_EQ(cut.at(x, y), y < n ? whole.at(x, y) : kImportBackground) << x << "," << y;
}

TEST_F(ImportDamaged, EveryPngRowThatArrivedIsKept) {
  // One stored deflate block after the 2-byte zlib header: row r (its filter
  // byte and 3 bytes a pixel) has arrived whole when the file holds its end.
  struct Case {
    const char *cut, *whole;
    int rowBytes, rows;
  };
  const Case cases[] = {{"png_cut_20.png", "png_rows_whole.png", 1 + 400 * 3, 6},
                        {"png_cut_30.png", "png_rows_whole.png", 1 + 400 * 3, 9},
                        {"png_short_cut.png", "png_short_whole.png", 1 + 30 * 3, 19}};
  const std::size_t dataAt = 8 + 25 + 8 + 2 + 5;  // signature, IHDR, IDAT head, zlib, block head
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    const std::size_t size = Slurp(Path(c.cut)).size();
    ASSERT_EQ((size - dataAt) / static_cast<std::size_t>(c.rowBytes),
              static_cast<std::size_t>(c.rows));
    DecodeResult whole = DecodePictureFile(Path(c.whole), true);
    DecodeResult cut = DecodePictureFile(Path(c.cut), true);
    ASSERT_EQ(whole.error, PictureError::kNone);
    ASSERT_EQ(cut.error, PictureError::kNone);
    ExpectFirstRows(cut.bitmap, whole.bitmap, c.rows);
    StageResult staged = StagePictureFile(Path(c.cut), true);
    ASSERT_EQ(staged.error, PictureError::kNone);
    EXPECT_EQ(*staged.picture->Fit(true), FitPicture(cut.bitmap, true));
  }
}

TEST_F(ImportDamaged, InterlacedPngsStreamPassByPass) {
  DecodeResult plain = DecodePictureFile(Path("png_not_interlaced.png"), true);
  DecodeResult interlaced = DecodePictureFile(Path("png_interlaced.png"), true);
  ASSERT_EQ(plain.error, PictureError::kNone);
  ASSERT_EQ(interlaced.error, PictureError::kNone);
  EXPECT_EQ(interlaced.bitmap, plain.bitmap);
  StageResult a = StagePictureFile(Path("png_not_interlaced.png"), true);
  StageResult b = StagePictureFile(Path("png_interlaced.png"), true);
  for (bool halftone : {true, false}) {
    EXPECT_EQ(*a.picture->Fit(halftone), *b.picture->Fit(halftone));
    EXPECT_EQ(*b.picture->Fit(halftone), FitPicture(plain.bitmap, halftone));
  }
  // Cut short: the passes that arrived stand, every other pixel is the
  // background colour; the first pass arrived whole.
  DecodeResult cut = DecodePictureFile(Path("png_interlaced_cut.png"), true);
  ASSERT_EQ(cut.error, PictureError::kNone);
  int kept = 0, missing = 0;
  for (int y = 0; y < cut.bitmap.height; ++y)
    for (int x = 0; x < cut.bitmap.width; ++x) {
      const Colour c = cut.bitmap.at(x, y);
      if (c == plain.bitmap.at(x, y)) {
        ++kept;
      } else {
        ASSERT_EQ(c, kImportBackground) << x << "," << y;
        ++missing;
      }
      if (x % 8 == 0 && y % 8 == 0) {
        EXPECT_EQ(c, plain.bitmap.at(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(kept, 0);
  EXPECT_GT(missing, 0);
  StageResult staged = StagePictureFile(Path("png_interlaced_cut.png"), true);
  ASSERT_EQ(staged.error, PictureError::kNone);
  EXPECT_EQ(*staged.picture->Fit(true), FitPicture(cut.bitmap, true));
  EXPECT_EQ(*staged.picture->Fit(false), FitPicture(cut.bitmap, false));
}

TEST_F(ImportDamaged, MissingPixelsAreAStatedColourNeverLeftoverMemory) {
  // Leave a busy picture's pixels behind in freed memory first.
  {
    DecodeResult busy = DecodePictureFile(Path("photo.jpg"), false);
    ASSERT_EQ(busy.error, PictureError::kNone);
  }
  // A GIF cut inside its frame: the rows decoded, then the screen's
  // background colour (green); red and blue are the frame's only colours.
  const Colour red = MakeColour(255, 0, 0), blue = MakeColour(0, 0, 255),
               green = MakeColour(0, 255, 0);
  for (bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory ? "from memory" : "from the file");
    DecodeResult gif = fromMemory ? DecodePicture(Slurp(Path("gif_cut_in_frame.gif")), false)
                                  : DecodePictureFile(Path("gif_cut_in_frame.gif"), false);
    ASSERT_EQ(gif.error, PictureError::kNone);
    ASSERT_EQ(gif.bitmap.width, 64);
    int decodedRows = 0;
    for (int y = 0; y < 64; ++y) {
      const bool decoded = gif.bitmap.at(0, y) != green;
      if (decoded) {
        ASSERT_EQ(decodedRows, y) << "a decoded row after a missing one";
        ++decodedRows;
      }
      for (int x = 0; x < 64; ++x) {
        const Colour want = ((x * 7 + y * 13) ^ (x * y)) % 3 % 2 ? blue : red;
        ASSERT_EQ(gif.bitmap.at(x, y), decoded ? want : green) << x << "," << y;
      }
    }
    EXPECT_GT(decodedRows, 0);
    EXPECT_LT(decodedRows, 64);
  }
  // A BMP whose pixel offset lies past its end holds no pixel at all: refused,
  // not drawn from the bytes after its header or from memory.
  EXPECT_EQ(DecodePictureFile(Path("bmp_offset_past_end.bmp"), false).error,
            PictureError::kUnreadable);
  EXPECT_EQ(DecodePicture(Slurp(Path("bmp_offset_past_end.bmp")), false).error,
            PictureError::kUnreadable);
  // A BMP cut in its rows: the missing ones read as zero bytes, black.
  DecodeResult bmp = DecodePicture(Slurp(Path("trunc_rows.bmp")), false);
  ASSERT_EQ(bmp.error, PictureError::kNone);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(bmp.bitmap.at(x, y), y >= 5 ? MakeColour(0, 0, 255) : kBlack) << x << "," << y;
}

using ImportBudgets = Corpus;

TEST_F(ImportBudgets, SmallFilesClaimingLargePicturesAreRefusedOrStreamed) {
  struct Case {
    const char* name;
    bool staged;  // imported (streamed into the fitting)
  };
  // Each file is a few hundred bytes to 2 KB and claims some 40 megapixels.
  const Case cases[] = {
      {"bmp_claims_6324.bmp", false},           // no pixel data at all
      {"jpeg_progressive_claims.jpg", false},   // its coefficients would take 120 MB
      {"bmp_rle_claims.bmp", true},             // run-length rows: streamed
      {"ico_interlaced_png_claims.ico", true},  // an interlaced PNG: streamed pass by pass
      // 960 and 360 MB of image data claimed, one row held: the rows that
      // never came cost their fitting, nothing to inflate.
      {"png_claims_960mb_holds_one_row.png", true},
      {"png_claims_360mb_holds_one_row.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = Slurp(Path(c.name));
    ASSERT_LE(bytes.size(), 2048u);
    const bool png = std::string(c.name).ends_with(".png");
    StageResult staged = StagePictureFile(Path(c.name), png);
    EXPECT_EQ(staged.error == PictureError::kNone, c.staged);
    if (c.staged) {
      EXPECT_GT(static_cast<std::int64_t>(staged.picture->width()) * staged.picture->height(),
                39'000'000);
    }
    // The whole picture at its own size would take far more than the budget
    // of so small a file: refused before anything is allocated.
    EXPECT_EQ(DecodePicture(bytes, png).error, PictureError::kUnreadable);
  }
  // The same budget lets a real picture of that size through.
  EXPECT_GT(DecodeMemoryBudget(11'000'000), 4LL * 6000 * 4000);
}

TEST_F(ImportBudgets, AWholeDecodeRefusesSidesOverTheCallersLimit) {
  const std::vector<std::uint8_t> png = Slurp(Path("good.png"));  // 40 × 60
  DecodeResult tooLarge = DecodePicture(png, true, 50);
  EXPECT_EQ(tooLarge.error, PictureError::kUnreadable);
  EXPECT_TRUE(tooLarge.overSide);
  EXPECT_TRUE(tooLarge.bitmap.empty());
  DecodeResult fits = DecodePicture(png, true, 60);
  EXPECT_EQ(fits.error, PictureError::kNone);
  EXPECT_FALSE(fits.overSide);
  EXPECT_EQ(fits.bitmap.width, 40);
  // A damaged file is not over the side: it is refused for what it is.
  DecodeResult broken = DecodePicture(Slurp(Path("corrupt.gif")), false, 50);
  EXPECT_EQ(broken.error, PictureError::kUnreadable);
  EXPECT_FALSE(broken.overSide);
}

std::vector<std::uint8_t> EncodeJpeg(const QImage& img, bool progressive) {
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  QImageWriter writer(&buf, "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(img));
  return {data.begin(), data.end()};
}

TEST_F(ImportBudgets, AJpegMayNotRepeatItsScans) {
  // 3,000 copies of one scan over 262,144 blocks: refused at the second;
  // 63 scans of one coefficient each: more scans of a component than any
  // encoder makes. The same picture in two bands decodes (to mid grey).
  for (const char* name : {"jpeg_3000_scans.jpg", "jpeg_63_band_scans.jpg"}) {
    EXPECT_EQ(StagePictureFile(Path(name), false).error, PictureError::kUnreadable) << name;
    EXPECT_EQ(DecodePictureFile(Path(name), false).error, PictureError::kUnreadable) << name;
  }
  StageResult bands = StagePictureFile(Path("jpeg_two_band_scans.jpg"), false);
  ASSERT_EQ(bands.error, PictureError::kNone);
  EXPECT_EQ(*bands.picture->Fit(true), Image32::Filled(MakeColour(128, 128, 128)));
  // A progressive JPEG as encoders make it decodes as its baseline twin.
  QImage img(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) & 0xFF));
  const std::vector<std::uint8_t> progressive = EncodeJpeg(img, true);
  const std::vector<std::uint8_t> baseline = EncodeJpeg(img, false);
  ASSERT_NE(progressive, baseline);
  StageResult p = StagePicture(progressive, false), b = StagePicture(baseline, false);
  ASSERT_EQ(p.error, PictureError::kNone);
  ASSERT_EQ(b.error, PictureError::kNone);
  for (bool halftone : {true, false})
    EXPECT_EQ(*p.picture->Fit(halftone), *b.picture->Fit(halftone));
  EXPECT_EQ(DecodePicture(progressive, false).bitmap, DecodePicture(baseline, false).bitmap);
}

TEST_F(ImportBudgets, IconEntriesPointingAtOneFailingImageGiveWayToTheNext) {
  // 200 entries point at one PNG that breaks at once; the small red image after it is taken.
  StageResult staged = StagePictureFile(Path("ico_200_entries_one_failing_png.ico"), false);
  ASSERT_EQ(staged.error, PictureError::kNone);
  EXPECT_EQ(staged.picture->width(), 16);
  EXPECT_EQ(*staged.picture->Fit(false), Image32::Filled(MakeColour(255, 0, 0)));
}

// Records what a decoder tells it.
class CountingSink : public import_detail::RowSink {
 public:
  bool Begin(int, int) override {
    ++begins;
    return true;
  }
  bool WantsRow(int) const override { return true; }
  void Row(int, const Colour*) override { ++rows; }
  void PartialRow(int, const Colour*, int, int) override { ++rows; }
  int begins = 0, rows = 0;
};

TEST_F(ImportBudgets, APictureThatBreaksBeforeItsFirstRowNeverReachesTheSink) {
  // The sink would make (or fill) a picture of the claimed size: an icon's
  // failing images must not cost that, however many entries point at them.
  const std::pair<const char*,
                  import_detail::Outcome (*)(import_detail::ByteSource&, import_detail::RowSink&,
                                             import_detail::WorkMeter&)>
      cases[] = {{"png_breaks_at_once.png", import_detail::DecodePng},
                 {"gif_cut_in_first_row.gif", import_detail::DecodeGif},
                 {"gif_lzw_code_size_12.gif", import_detail::DecodeGif}};
  for (const auto& [name, decode] : cases) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = Slurp(Path(name));
    import_detail::ByteSource src(bytes);
    CountingSink sink;
    import_detail::WorkMeter work(import_detail::WorkAllowance(bytes.size()));
    EXPECT_EQ(decode(src, sink, work), import_detail::Outcome::kFailed);
    EXPECT_EQ(sink.begins, 0);
    EXPECT_EQ(sink.rows, 0);
  }
}

// The hostile pictures whose work is beyond what their file's size allows:
// each is refused while it is worked on, from the file and from memory, and
// what a decode of all its data must count (computed here from its header,
// at the costs of decode_work.h) is indeed over the allowance.
TEST_F(ImportBudgets, WorkBeyondTheAllowanceIsRefused) {
  namespace cost = import_detail::work_cost;
  struct Case {
    const char* name;
    std::int64_t atLeast;  // the work all of the file's data takes, at the least
  };
  // PNG: every byte of the image data as stored, filter bytes included.
  const auto stored = [](std::int64_t rows, std::int64_t rowBytes) {
    return rows * (1 + rowBytes) * cost::kPngStoredByte;
  };
  // Adam7's seven passes of an 8000 × 8000 picture of 8 bytes a pixel.
  std::int64_t interlaced = 0;
  const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  for (const auto& p : passes)
    interlaced += stored((8000 - p[1] + p[3] - 1) / p[3], 8LL * ((8000 - p[0] + p[2] - 1) / p[2]));
  // JPEG: 15 scans over every block, 12 of them refining 63 coefficients.
  const auto scans = [](std::int64_t side, int components) {
    const std::int64_t blocks = (side + 7) / 8 * ((side + 7) / 8) * components;
    return blocks * (15 * cost::kJpegBlock + 12 * 63 * cost::kJpegRefineCoefficient);
  };
  const Case cases[] = {
      {"png_rgba16_paeth_8192.png", stored(8192, 8LL * 8192)},
      {"png_rgba16_interlaced_8000.png", interlaced},
      {"png_rgb_1000000x120.png", stored(120, 3LL * 1'000'000)},
      {"jpeg_15_scans_grey_10954.jpg", scans(10954, 1)},
      {"jpeg_15_scans_ycbcr_6000.jpg", scans(6000, 3)},
      {"jpeg_15_scans_grey_7500.jpg", scans(7500, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = Slurp(Path(c.name));
    ASSERT_GT(c.atLeast, import_detail::WorkAllowance(static_cast<std::int64_t>(bytes.size())));
    const bool png = std::string(c.name).ends_with(".png");
    StageResult fromFile = StagePictureFile(Path(c.name), png);
    StageResult fromMemory = StagePicture(bytes, png);
    for (const StageResult* r : {&fromFile, &fromMemory}) {
      EXPECT_EQ(r->error, PictureError::kUnreadable);
      EXPECT_TRUE(r->overBudget);
      EXPECT_FALSE(r->picture);
    }
    EXPECT_EQ(fromFile.work, fromMemory.work);
    DecodeResult whole = DecodePictureFile(Path(c.name), png);
    EXPECT_EQ(whole.error, PictureError::kUnreadable);
  }
  // Refused while it is decoded, not after: a sink that takes every row at
  // full size sees a PNG stop well before its last row, and a progressive
  // JPEG stop in its scans, before any row.
  for (const char* name : {"png_rgba16_paeth_8192.png", "jpeg_15_scans_grey_7500.jpg"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = Slurp(Path(name));
    import_detail::ByteSource src(bytes);
    CountingSink sink;
    import_detail::WorkMeter work(
        import_detail::WorkAllowance(static_cast<std::int64_t>(bytes.size())));
    const bool png = std::string(name).ends_with(".png");
    EXPECT_EQ(png ? import_detail::DecodePng(src, sink, work)
                  : import_detail::DecodeJpeg(src, sink, work),
              import_detail::Outcome::kOverBudget);
    EXPECT_TRUE(work.exhausted());
    EXPECT_LT(sink.rows, png ? 8192 / 2 : 1);
  }
}

// The verdict follows the count alone, so the count must not depend on how
// the bytes arrive: every picture of the corpus counts the same work read
// from its file in 64 KiB pieces (parts of it passed over unread) as from
// memory in one piece, as a PNG and as anything else, staged and whole.
TEST_F(ImportBudgets, TheSameBytesCountTheSameWorkHoweverTheyAreRead) {
  std::vector<std::string> names = VariantNames(dir_->path().toStdString());
  for (const std::string& n : VariantNames(Path("variants"))) names.push_back("variants/" + n);
  ASSERT_GT(names.size(), 80u);
  int counted = 0;
  for (const std::string& name : names) {
    const std::string path = Path(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = Slurp(path);
    for (bool png : {true, false}) {
      const StageResult fromFile = StagePictureFile(path, png);
      const StageResult fromMemory = StagePicture(bytes, png);
      EXPECT_EQ(fromFile.work, fromMemory.work) << (png ? "as PNG" : "by contents");
      EXPECT_EQ(fromFile.error, fromMemory.error);
      EXPECT_EQ(fromFile.overBudget, fromMemory.overBudget);
      EXPECT_EQ(DecodePictureFile(path, png).work, DecodePicture(bytes, png).work);
      counted += fromFile.work > 0;
    }
  }
  EXPECT_GT(counted, 100);
}

TEST(ImportWork, TheMeterCountsSaturatesAndSetsAside) {
  import_detail::WorkMeter meter(1000);
  EXPECT_TRUE(meter.Count(10, 50));  // 500
  EXPECT_EQ(meter.used(), 500);
  EXPECT_TRUE(meter.Count(1, 500));  // exactly the allowance is within it
  EXPECT_FALSE(meter.exhausted());
  EXPECT_EQ(meter.left(), 0);
  EXPECT_FALSE(meter.Count(1, 1));
  EXPECT_TRUE(meter.exhausted());
  EXPECT_FALSE(meter.Count(0, 1'000'000));  // once past, always past
  EXPECT_EQ(meter.left(), 0);
  // Counts a file could make huge neither wrap around nor come back under.
  import_detail::WorkMeter huge(import_detail::WorkAllowance(256LL << 20));
  EXPECT_FALSE(huge.Count(std::int64_t{1} << 40, std::int64_t{1} << 40));
  EXPECT_FALSE(huge.Count(std::int64_t{1} << 62, 4));
  EXPECT_TRUE(huge.exhausted());
  EXPECT_GT(huge.used(), 0);
  // Negative or empty counts count nothing.
  import_detail::WorkMeter small(100);
  EXPECT_TRUE(small.Count(-5, 1000));
  EXPECT_TRUE(small.Count(5, -1000));
  EXPECT_EQ(small.used(), 0);
  // Work set aside for a later decode is no longer this decode's.
  small.SetAside(60);
  EXPECT_EQ(small.left(), 40);
  EXPECT_FALSE(small.Count(41, 1));
  // The allowance: 0.9 s, and 0.1 s for every 10^6 bytes of the file.
  EXPECT_EQ(import_detail::WorkAllowance(0), import_detail::kWorkPerSecond * 9 / 10);
  EXPECT_EQ(import_detail::WorkAllowance(1'000'000), import_detail::kWorkPerSecond);
  EXPECT_EQ(import_detail::WorkAllowance(256LL << 20) - import_detail::WorkAllowance(0),
            (256LL << 20) * (import_detail::kWorkPerSecond / 10'000'000));
}

TEST_F(ImportBudgets, PngTextChunksAreSkipped) {
  // A thousand compressed text chunks of 780 KB each change nothing.
  DecodeResult with = DecodePictureFile(Path("png_text_chunks.png"), true);
  DecodeResult without = DecodePictureFile(Path("png_no_text_chunks.png"), true);
  ASSERT_EQ(with.error, PictureError::kNone);
  ASSERT_EQ(without.error, PictureError::kNone);
  EXPECT_EQ(with.bitmap, without.bitmap);
}

// ---- resources ----

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

using ImportResources = Corpus;

TEST_F(ImportResources, NoDescriptorStaysOpenAfterAnImport) {
  const char* names[] = {
      "good.png",        "trunc_mid_idat.png",    "bad_crc_header.png",   "photo.jpg",
      "trunc_half.jpg",  "corrupt.gif",           "half_transparent.gif", "trunc_rows.bmp",
      "bogus_depth.bmp", "ico_size_past_end.ico", "jpeg_3000_scans.jpg",  "empty.jpg"};
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round)
    for (const char* name : names) {
      const bool png = std::string(name).ends_with(".png");
      (void)StagePictureFile(Path(name), png);
      (void)DecodePictureFile(Path(name), png);
    }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Throws from the sink, as a fitting that runs out of memory would.
class ThrowingSink : public import_detail::RowSink {
 public:
  explicit ThrowingSink(bool inBegin) : inBegin_(inBegin) {}
  bool Begin(int, int) override {
    if (inBegin_) throw std::runtime_error("begin");
    return true;
  }
  bool WantsRow(int) const override { return true; }
  void Row(int, const Colour*) override { throw std::runtime_error("row"); }
  void PartialRow(int, const Colour*, int, int) override { throw std::runtime_error("row"); }

 private:
  bool inBegin_;
};

TEST_F(ImportResources, AnExceptionFromTheSinkLeavesNothingBehind) {
  // Every decoder's library state is freed on the way out (LeakSanitizer
  // checks the unit tests), and the exception reaches the caller.
  struct Case {
    const char* name;
    import_detail::Outcome (*decode)(import_detail::ByteSource&, import_detail::RowSink&,
                                     import_detail::WorkMeter&);
  };
  const Case cases[] = {{"good.png", import_detail::DecodePng},
                        {"png_interlaced.png", import_detail::DecodePng},
                        {"photo.jpg", import_detail::DecodeJpeg},
                        {"half_transparent.gif", import_detail::DecodeGif},
                        {"variants/bmp_rle8.bmp", import_detail::DecodeBmp},
                        {"variants/bmp_24.bmp", import_detail::DecodeBmp}};
  for (const Case& c : cases) {
    for (bool inBegin : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (inBegin ? " in Begin" : " in a row"));
      const std::vector<std::uint8_t> bytes = Slurp(Path(c.name));
      import_detail::ByteSource src(bytes);
      ThrowingSink sink(inBegin);
      import_detail::WorkMeter work(import_detail::WorkAllowance(bytes.size()));
      EXPECT_THROW(c.decode(src, sink, work), std::runtime_error);
    }
  }
  const std::vector<std::uint8_t> ico = Slurp(Path("ico_size_past_end.ico"));
  ThrowingSink sink(false);
  import_detail::WorkMeter work(import_detail::WorkAllowance(ico.size()));
  EXPECT_THROW(import_detail::DecodeIco(ico, sink, work), std::runtime_error);
}

}  // namespace
}  // namespace tesmo
