// tesmo-convert against the editor: for every picture and stretching, the
// converter writes the very bytes the editor writes after importing the
// picture with that answer and saving. Also the batch: several threads, bad
// pictures among good ones, replacing only with --force, unwritable places.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "convert/batch.h"
#include "editor/editor.h"
#include "document/document.h"
#include "document/paths.h"
#include "files/icon_writer.h"
#include "document/picture_import.h"
#include "scripted_dialogs.h"
#include "bad_pictures.h"

namespace tesmo::convert {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, because the stream yields nothing.
std::vector<char> Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// An absolute path from the build (__FILE__ is relative in a ccache build).
std::string SourceDir() {
  return TESMO_SOURCE_DIR;
}

// The pictures every test shares: the benchmark's kinds, drawn small, and
// the importer's corpus of broken and hostile files.
class ConvertFixture : public ::testing::Test {
 protected:
  // Runs once for the whole suite: makes a fresh folder under /tmp, fills good/ with the script's
  // small pictures and corpus/ with the bad ones; tests only read these and write under their own
  // work folder.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/tesmo-convert-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so tmpl names the new folder afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    const std::string src = SourceDir();
    std::string cmd = "/usr/bin/python3 '" + src + "/bench/peers/make_pictures.py' '" +
                      (root_ / "good").string() + "' --small";
    // A nonzero exit of the script fails the setup, and the command is printed with the failure.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(test::MakeBadPictures((root_ / "corpus").string()));
  }
  // Everything the suite made lives under root_, every test's work folder included.
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Only regular files directly in the subfolder, sorted, so tests see them in a stable order.
  static std::vector<fs::path> Files(const char* sub) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(root_ / sub))
      if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  void SetUp() override {
    // Each test gets a folder named after itself, emptied first so leftovers of an earlier run
    // cannot pass a check.
    work_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(work_);
    fs::create_directories(work_);
  }

  // The editor's road: import with the answer given, then save.
  // False when the import did not put a picture in (a message other than the question).
  static bool EditorSaves(const fs::path& picture, bool halftone, const fs::path& out,
                          const std::vector<Transform>& transforms = {}) {
    test::ScriptedDialogs dialogs;
    // The single scripted answer replies to the import's stretching question: yes for halftone, no
    // for plain.
    dialogs.messageAnswers = {halftone ? Answer::kYes : Answer::kNo};
    Editor editor;
    Document doc;
    ImportPicture(dialogs, editor, doc, PathFromLocalBytes(QByteArray::fromStdString(picture)));
    // Success means exactly one message was shown and it was the import question; any other or
    // extra message means the picture was refused.
    if (dialogs.messages.size() != 1 || dialogs.messages[0].title != QStringLiteral("画像読込"))
      return false;
    // Applied in the listed order, one editor call each, as the same list is given to the
    // converter in Options::transforms.
    for (Transform t : transforms) {
      if (t == Transform::kRotate) editor.Rotate();
      if (t == Transform::kFlipH) editor.MirrorLeftRight();
      if (t == Transform::kFlipV) editor.MirrorTopBottom();
    }
    // The save's result is returned, so a failed write also counts as false.
    return WriteIconFile(out, editor.icon(), editor.background(), IconForm::kAlphaAndMask);
  }

  // Runs batch code with a Reporter writing into a memory stream and returns all it printed.
  static std::string Capture(const std::function<void(Reporter&)>& run, int total) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* mem = open_memstream(&buf, &len);
    {
      Reporter reporter(mem, total, false);
      run(reporter);
    }
    std::fclose(mem);
    // buf and len hold the final text only after fclose; the buffer belongs to the caller and is
    // released with free.
    std::string text(buf, len);
    free(buf);
    return text;
  }

  // Set in SetUpTestSuite and shared by every test of the suite.
  static inline fs::path root_;
  fs::path work_;
};

TEST_F(ConvertFixture, WritesTheEditorsBytesForEveryPictureAndStretching) {
  const auto pictures = Files("good");
  // Pins the set at seven pictures, so a missing one fails here instead of being skipped.
  ASSERT_EQ(pictures.size(), 7u);
  for (bool halftone : {true, false}) {
    for (const fs::path& p : pictures) {
      SCOPED_TRACE(p.filename().string() + (halftone ? " halftone" : " plain"));
      fs::path edited = work_ / "editor.ico", converted = work_ / "convert.ico";
      // Both outputs are removed first so an icon left by the previous picture cannot pass the
      // byte comparison.
      fs::remove(edited);
      fs::remove(converted);
      ASSERT_TRUE(EditorSaves(p, halftone, edited));
      Options o;
      o.halftone = halftone;
      // An empty message from ConvertJob means the icon was written.
      EXPECT_EQ(ConvertJob({p.string(), converted.string(), ""}, o), "");
      EXPECT_EQ(Bytes(converted).size(), kIconFileSize);
      EXPECT_EQ(Bytes(converted), Bytes(edited));
    }
  }
}

TEST_F(ConvertFixture, TransformsAreTheEditorsRotateAndMirrors) {
  const fs::path p = root_ / "good" / "alpha.png";
  const std::vector<std::vector<Transform>> orders = {
      {Transform::kRotate},
      {Transform::kFlipH},
      {Transform::kFlipV},
      {Transform::kRotate, Transform::kFlipH},
      {Transform::kFlipH, Transform::kRotate},
      {Transform::kRotate, Transform::kRotate, Transform::kFlipV},
  };
  // seen[i] holds the icon of orders[i].
  std::vector<std::vector<char>> seen;
  for (const auto& order : orders) {
    fs::path edited = work_ / "e.ico", converted = work_ / "c.ico";
    fs::remove(edited);
    fs::remove(converted);
    ASSERT_TRUE(EditorSaves(p, true, edited, order));
    Options o;
    o.transforms = order;
    EXPECT_EQ(ConvertJob({p.string(), converted.string(), ""}, o), "");
    EXPECT_EQ(Bytes(converted), Bytes(edited)) << "order #" << seen.size();
    seen.push_back(Bytes(converted));
  }
  // The orders give different icons (the picture has no symmetry that hides a mistake).
  EXPECT_NE(seen[3], seen[4]);
  // A rotation alone and a left-right mirror alone must also give different icons.
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(ConvertFixture, HostileFilesFailOrSucceedExactlyAsInTheEditor) {
  const auto corpus = Files("corpus");
  ASSERT_GT(corpus.size(), 20u);
  int failures = 0;
  for (const fs::path& p : corpus) {
    SCOPED_TRACE(p.filename().string());
    fs::path edited = work_ / "e.ico", converted = work_ / "c.ico";
    fs::remove(edited);
    fs::remove(converted);
    // The editor's outcome sets the expectation: on success the same bytes, on failure a message
    // and no file.
    const bool editorOk = EditorSaves(p, true, edited);
    std::string message = ConvertJob({p.string(), converted.string(), ""}, Options{});
    EXPECT_EQ(message.empty(), editorOk) << message;
    if (editorOk) {
      EXPECT_EQ(Bytes(converted), Bytes(edited));
    } else {
      ++failures;
      // The message names the program, the file, and a reason after it.
      const std::string head = "tesmo-convert: " + p.string() + ": ";
      // rfind at position 0 checks that the message starts with head.
      EXPECT_EQ(message.rfind(head, 0), 0u) << message;
      // More than five characters after the head, so the reason is not a stub.
      EXPECT_GT(message.size(), head.size() + 5) << message;
      // A failed conversion leaves no icon behind, not even an empty one.
      EXPECT_FALSE(fs::exists(converted));
    }
  }
  EXPECT_GT(failures, 10);  // the corpus is mostly broken files
}

TEST_F(ConvertFixture, ReasonsSayWhatIsWrong) {
  // A real PNG under a .jpg name; the expected reason shows the content is identified and the
  // mismatched name refused.
  fs::path named = work_ / "png_named.jpg";
  fs::copy_file(root_ / "good" / "dot.png", named);
  std::ofstream(work_ / "junk.png") << "not a picture";
  std::ofstream(work_ / "junk.gif") << "not a picture either";
  fs::create_directories(work_ / "folder.png");
  struct Case {
    fs::path picture;
    const char* reason;
  };
  const Case cases[] = {
      {work_ / "missing.jpg", "no such file"},
      {work_ / "folder.png", "is a folder"},
      {named, "is a PNG picture, but its name does not end in .png"},
      {work_ / "junk.png", "not a PNG picture"},
      {work_ / "junk.gif", "not a picture that can be read"},
      {root_ / "corpus" / "png_rgb_1000000x120.png",
       "decoding it would take more work than a file of its size is allowed"},
  };
  for (const Case& c : cases) {
    std::string m = ConvertJob({c.picture.string(), (work_ / "x.ico").string(), ""}, Options{});
    // Each reason follows the picture's path and a colon, so the message says which file it
    // concerns.
    EXPECT_NE(m.find(c.picture.string() + ": " + c.reason), std::string::npos) << m;
  }
  // None of the cases may leave the icon behind.
  EXPECT_FALSE(fs::exists(work_ / "x.ico"));
}

TEST_F(ConvertFixture, BatchOnTwoThreadsEqualsSingleConversionsAndSkipsBadOnes) {
  Options o;
  o.folder = (work_ / "batch").string();
  o.jobs = 2;
  for (const fs::path& p : Files("good")) o.pictures.push_back(p.string());
  // Bad ones in between do not stop the rest.
  o.pictures.insert(o.pictures.begin() + 2, (root_ / "corpus" / "empty.png").string());
  o.pictures.insert(o.pictures.begin() + 5, (work_ / "nothing-here.gif").string());
  o.pictures.push_back((root_ / "corpus" / "trunc_in_header.png").string());

  int status = -1;
  // The total includes the bad pictures: 7 good plus 3 bad gives 10.
  std::string err = Capture([&](Reporter& r) { status = RunConversion(o, r); },
                            static_cast<int>(o.pictures.size()));
  EXPECT_EQ(status, kExitSomeFailed);
  EXPECT_NE(err.find("empty.png: "), std::string::npos) << err;
  EXPECT_NE(err.find("nothing-here.gif: no such file"), std::string::npos) << err;
  EXPECT_NE(err.find("trunc_in_header.png: "), std::string::npos) << err;
  // Exactly three lines: one per bad picture, nothing for the good ones.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;

  for (const fs::path& p : Files("good")) {
    fs::path single = work_ / ("single-" + p.stem().string() + ".ico");
    ASSERT_EQ(ConvertJob({p.string(), single.string(), ""}, Options{}), "");
    // A batch icon is named after the picture's stem with .ico in the folder and must equal a
    // single conversion of that picture.
    EXPECT_EQ(Bytes(work_ / "batch" / (p.stem().string() + ".ico")), Bytes(single)) << p.filename();
  }
  EXPECT_FALSE(fs::exists(work_ / "batch" / "empty.ico"));
  EXPECT_FALSE(fs::exists(work_ / "batch" / "nothing-here.ico"));

  // All good: status 0 and nothing said.
  Options good = o;
  // Indices 0 and 1 are both good, since the bad ones sit at 2 and later; force is needed because
  // the first run already wrote their icons.
  good.pictures.resize(2);
  good.force = true;
  err = Capture([&](Reporter& r) { status = RunConversion(good, r); }, 2);
  EXPECT_EQ(status, kExitAllConverted);
  EXPECT_EQ(err, "");
}

TEST_F(ConvertFixture, ReplacesAnExistingIconOnlyWhenForced) {
  const fs::path picture = root_ / "good" / "screen.bmp";
  const fs::path out = work_ / "screen.ico";
  // A text file in the icon's place, whose bytes show below that an unforced run left it alone.
  std::ofstream(out) << "precious";
  Options o;
  std::string m = ConvertJob({picture.string(), out.string(), ""}, o);
  EXPECT_NE(m.find(out.string() + " already exists (use --force to replace it)"), std::string::npos)
      << m;
  EXPECT_EQ(Bytes(out), (std::vector<char>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

  o.force = true;
  EXPECT_EQ(ConvertJob({picture.string(), out.string(), ""}, o), "");
  EXPECT_EQ(Bytes(out).size(), kIconFileSize);

  // A folder in the icon's place is never replaced, forced or not.
  fs::create_directories(work_ / "dir.ico");
  // o.force is still true here, so the folder is refused even when forced.
  m = ConvertJob({picture.string(), (work_ / "dir.ico").string(), ""}, o);
  EXPECT_NE(m.find("it is a folder"), std::string::npos) << m;
  EXPECT_TRUE(fs::is_directory(work_ / "dir.ico"));
}

TEST_F(ConvertFixture, PlacesThatCannotBeWrittenFailEveryPictureWithTheReason) {
  const fs::path picture = root_ / "good" / "dot.png";
  // Nobody, root included, can make files in /proc/self.
  std::string m = ConvertJob({picture.string(), "/proc/self/dot.ico", ""}, Options{});
  // Only the fixed part is checked; the system's reason after it may vary.
  EXPECT_NE(m.find("dot.png: cannot write /proc/self/dot.ico: "), std::string::npos) << m;

  // The icon's folder must already exist, and the system's message is passed through.
  m = ConvertJob({picture.string(), (work_ / "no" / "such" / "dot.ico").string(), ""}, Options{});
  EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;

  // -d naming a file, and a folder that cannot be made.
  std::ofstream(work_ / "plain-file") << "x";
  Options o;
  o.pictures = {picture.string()};
  o.folder = (work_ / "plain-file").string();
  int status = -1;
  std::string err = Capture([&](Reporter& r) { status = RunConversion(o, r); }, 1);
  // A destination folder that cannot be used fails its pictures, giving the some-failed status.
  EXPECT_EQ(status, kExitSomeFailed);
  EXPECT_NE(err.find("plain-file is not a folder"), std::string::npos) << err;

  o.folder = "/proc/self/icons";
  err = Capture([&](Reporter& r) { status = RunConversion(o, r); }, 1);
  EXPECT_EQ(status, kExitSomeFailed);
  EXPECT_NE(err.find("cannot make the folder /proc/self/icons"), std::string::npos) << err;
}

// Workers that cannot be started leave their pictures to the others; the
// failure is said once, and nothing reaches std::terminate.
TEST_F(ConvertFixture, AWorkerThatCannotStartLeavesItsShareToTheOthers) {
  Options o;
  o.folder = work_.string();
  // Four workers are asked for; the starter below lets only the first one start.
  o.jobs = 4;
  for (const fs::path& p : Files("good")) o.pictures.push_back(p.string());
  ASSERT_GE(o.pictures.size(), 4u);
  int started = 0;
  // started counts every attempt; the first returns a real thread, each later one throws as thread
  // creation does when resources run out.
  const StartWorker failAfterOne = [&](std::function<void()> work) {
    if (++started > 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
  };
  int status = -1;
  const std::string err =
      Capture([&](Reporter& r) { status = RunJobs(PlanJobs(o), o, r, failAfterOne); },
              static_cast<int>(o.pictures.size()));
  // A worker that fails to start is reported but costs no picture, so the status stays
  // all-converted.
  EXPECT_EQ(status, kExitAllConverted);
  // The count includes the calling thread: one started worker gives 2 of 4, none gives 1 of 4
  // below.
  EXPECT_NE(err.find("tesmo-convert: could start only 2 of 4 workers ("), std::string::npos) << err;
  // One line only: the shortfall is reported once, however many starts fail.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  for (const fs::path& p : Files("good"))
    EXPECT_EQ(fs::file_size(work_ / (p.stem().string() + ".ico")), kIconFileSize) << p;

  // Not one worker more than the calling thread: still every picture.
  const StartWorker none = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  // Every icon exists from the run above, so force is needed to write them again.
  o.force = true;
  const std::string err2 = Capture([&](Reporter& r) { status = RunJobs(PlanJobs(o), o, r, none); },
                                   static_cast<int>(o.pictures.size()));
  EXPECT_EQ(status, kExitAllConverted);
  EXPECT_NE(err2.find("could start only 1 of 4 workers"), std::string::npos) << err2;
}

TEST_F(ConvertFixture, QtsIconReaderAcceptsEveryIcon) {
  // Qt's reader vouches for the file's structure here; the colours, the alpha
  // bytes and the mask are read back by Qt, GdkPixbuf, Pillow and ImageMagick
  // in tests/readers, and with Pillow in test_convert_cli.sh.
  for (const fs::path& p : Files("good")) {
    SCOPED_TRACE(p.filename().string());
    const fs::path ico = work_ / (p.stem().string() + ".ico");
    // The icon must open in Qt as an ico with one image of 32 by 32 pixels at 32 bits each.
    ASSERT_EQ(ConvertJob({p.string(), ico.string(), ""}, Options{}), "");
    QImageReader reader(QString::fromStdString(ico.string()));
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    EXPECT_EQ(reader.imageCount(), 1);
    QImage icon = reader.read();
    ASSERT_FALSE(icon.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.depth(), 32);
  }
}

}  // namespace
}  // namespace tesmo::convert
