// Staging a picture straight from its file (JPEG and PNG streamed) against
// staging the same bytes from memory, and the file cases only the streaming
// path has: a large JPEG's file read again for plain stretching, changed in
// between; a fifo and a folder named like pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/import_decode.h"

namespace tesmo {
namespace {

std::vector<std::uint8_t> Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

QImage Scene(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(
          x, y,
          qRgba((x * 255) / w, (y * 255) / h, ((x / 3) ^ (y / 5)) & 0xFF, (x + 2 * y) & 0xFF));
  return img;
}

class ImportStream : public testing::Test {
 protected:
  std::string Save(const char* name, const QImage& img, const char* format) {
    const QString path = dir_.path() + "/" + name;
    EXPECT_TRUE(img.save(path, format, 90)) << name;
    return path.toStdString();
  }
  QTemporaryDir dir_;
};

TEST_F(ImportStream, FileAndMemoryGiveTheSameIcons) {
  // Sizes: a JPEG shrunk by 2 for halftone (and decoded again for plain), one
  // decoded at full size; PNGs larger than one 64 KiB read piece; a BMP.
  struct Case {
    const char* name;
    int w, h;
    const char* format;
  };
  const Case cases[] = {{"big.jpg", 700, 540, "JPEG"},
                        {"small.jpg", 90, 60, "JPEG"},
                        {"wide.png", 1500, 300, "PNG"},
                        {"alpha.png", 400, 500, "PNG"},
                        {"flat.bmp", 120, 80, "BMP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage img = Scene(c.w, c.h);
    if (c.format[0] != 'P') img = img.convertToFormat(QImage::Format_RGB32);
    const std::string path = Save(c.name, img, c.format);
    const bool asPng = c.format[0] == 'P';
    const std::vector<std::uint8_t> bytes = Slurp(path);
    ASSERT_FALSE(bytes.empty());
    StageResult fromFile = StagePictureFile(path, asPng);
    StageResult fromMemory = StagePicture(bytes, asPng);
    ASSERT_TRUE(fromFile.fileRead);
    EXPECT_EQ(fromFile.pngSignature, asPng);
    ASSERT_EQ(fromFile.error, PictureError::kNone);
    ASSERT_EQ(fromMemory.error, PictureError::kNone);
    EXPECT_EQ(fromFile.picture->width(), c.w);
    EXPECT_EQ(fromFile.picture->height(), c.h);
    for (bool halftone : {true, false}) {
      std::optional<Image32> a = fromFile.picture->Fit(halftone);
      std::optional<Image32> b = fromMemory.picture->Fit(halftone);
      ASSERT_TRUE(a && b) << "halftone " << halftone;
      EXPECT_TRUE(a->px == b->px) << "halftone " << halftone;
    }
  }
  EXPECT_GT(JpegShrinkFor(700, 540), 1);  // the big JPEG took the shrunk path
}

TEST_F(ImportStream, AShrunkJpegChangedBeforePlainStretchingIsRefused) {
  const std::string path =
      Save("photo.jpg", Scene(800, 600).convertToFormat(QImage::Format_RGB32), "JPEG");
  ASSERT_GT(JpegShrinkFor(800, 600), 1);
  StageResult staged = StagePictureFile(path, false);
  ASSERT_EQ(staged.error, PictureError::kNone);
  // Another picture written over it (a different size): plain stretching
  // must not read the new contents as if they were the staged picture.
  const std::vector<std::uint8_t> other = [&] {
    const std::string tmp = Save("other.jpg", Scene(90, 70), "JPEG");
    return Slurp(tmp);
  }();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(other.data()),
            static_cast<std::streamsize>(other.size()));
  }
  EXPECT_FALSE(staged.picture->Fit(false).has_value());
  EXPECT_TRUE(staged.picture->Fit(true).has_value());  // made at load time
}

TEST_F(ImportStream, OnlyRegularFilesAreRead) {
  const std::string fifo = (dir_.path() + "/pipe.png").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir_.path() + "/folder.jpg").toStdString();
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string empty = (dir_.path() + "/empty.png").toStdString();
  { std::ofstream f(empty); }
  struct Case {
    std::string path;
    bool asPng, fileRead;
    PictureError error;
  };
  const Case cases[] = {
      {fifo, true, false, PictureError::kUnreadable},
      {folder, false, false, PictureError::kUnreadable},
      {dir_.path().toStdString() + "/missing.png", true, false, PictureError::kUnreadable},
      {empty, true, true, PictureError::kPngRejected},
      {empty, false, true, PictureError::kUnreadable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StageResult r = StagePictureFile(c.path, c.asPng);  // never blocks on the fifo
    EXPECT_EQ(r.fileRead, c.fileRead);
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(r.picture);
    EXPECT_FALSE(r.pngSignature);
  }
}

}  // namespace
}  // namespace tesmo
