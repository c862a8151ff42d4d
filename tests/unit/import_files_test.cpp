// Picture import from files: the commands, the decoders, and a corpus of
// broken and hostile files made by tests/make_bad_pictures.py.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/icon_writer.h"
#include "files/import_decode.h"
#include "files/import_fit.h"
#include "document/picture_import.h"
#include "document/paths.h"
#include "document/save_new.h"
#include "scripted_dialogs.h"
#include "bad_pictures.h"

namespace tesmo {
namespace {

// The exact question text asked before a picture is fitted, compared verbatim (including its \r\n
// line break) with the first message each successful import shows. Any change in the product's
// wording must be made here too.
const QString kQuestion =
    QStringLiteral("綺麗な伸縮で読み込みますか?\r\n[いいえ]の場合、そのまま伸縮して読み込みます");

// Returns the whole file QImage::save produces for the named format, built in memory. A quality of
// -1 leaves Qt's default. A failed save is recorded by EXPECT_TRUE, but whatever bytes exist
// (possibly none) are still returned, so the caller goes on.
std::vector<std::uint8_t> Encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buf(&data);
  // QImage::save writes into the device, so the buffer must be open for writing first or nothing
  // lands in data.
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format, quality));
  return {data.begin(), data.end()};
}

// Goes through LocalBytesFromPath so that a QString carrying bytes that are not UTF-8 reaches the
// file system as those very bytes. Nothing is checked: if the open fails, no file appears and the
// later import sees a missing file.
void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(LocalBytesFromPath(path).toStdString(), std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Test cases that use corpus names assert this first, so a failed generation stops them before
// they misreport every file as unreadable.
bool MakeCorpus(const QString& folder) {
  return test::MakeBadPictures(folder.toStdString());
}

// One scripted dialog, editor and document per scenario. Tests build a fresh one per loop round,
// so queued answers and recorded messages never carry over between rounds.
struct Session {
  test::ScriptedDialogs dialog;
  Editor editor;
  Document doc;
};

// Starts the editor's command-line open as main() does: the program's
// arguments, as bytes, turned into the command-line text and opened.
void OpenFromCommandLine(Session& s, const QStringList& arguments) {
  // Mirrors main's argv: a program name first, then each argument converted back to the local
  // bytes the system would pass.
  std::vector<QByteArray> bytes{QByteArrayLiteral("tesmo")};
  for (const QString& a : arguments) bytes.push_back(LocalBytesFromPath(a));
  // argv points into the QByteArrays held by bytes, so bytes must stay alive and unchanged until
  // the call below. Adding to it after this loop could move its elements and leave these pointers
  // dangling.
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  // The arguments are joined into one text before opening. As the next tests show, a path split at
  // a space comes back whole, and quotes around it are dropped.
  const QString text =
      CommandLineText(ProgramArgumentPaths(static_cast<int>(argv.size()), argv.data()));
  OpenCommandLinePicture(s.dialog, s.editor, s.doc, text);
}

// Going by the table, only the all-lower and all-upper forms of png, gif, bmp, jpg and ico pass.
// Mixed case, jpeg, tiff, a trailing space and a bare "png" are refused, while ".png" alone counts
// as having the extension.
TEST(ImportCommands, ExtensionTable) {
  struct Case {
    const char* path;
    bool accepted;
  };
  const Case cases[] = {
      {"photo.jpeg", false}, {"Pic.Png", false}, {"a.PNG", true}, {"b.GIF", true},
      {"c.bmp", true},       {"c.BMP", true},    {"d.jpg", true}, {"d.JPG", true},
      {"e.ico", true},       {"e.ICO", true},    {"f.gif", true}, {"g.png", true},
      {"h.Jpg", false},      {"png", false},     {".png", true},  {"x.png ", false},
      {"", false},           {"a.tiff", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasAcceptedExtension(QString::fromUtf8(c.path)), c.accepted) << c.path;
}

// Joining puts a single space between arguments; quote removal runs on the joined text, so even
// the pair of quotes inside "x\"\"y.png" disappears.
TEST(ImportCommands, CommandLineJoinsArgumentsAndDropsQuotes) {
  struct Case {
    QStringList args;
    QString path;
  };
  const Case cases[] = {
      {{"\"/home/u/My Pictures/a.png\""}, "/home/u/My Pictures/a.png"},
      {{"/home/u/My", "Pictures/a.png"}, "/home/u/My Pictures/a.png"},
      {{"a.png", "b.png"}, "a.png b.png"},
      {{"\"a.png\"", "\"b.png\""}, "a.png b.png"},
      {{"x\"\"y.png"}, "xy.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveQuotes(CommandLineText(c.args)), c.path);
}

// The expected titles differ per platform because only the platform's separators are looked for.
TEST(ImportCommands, TitleIsTheNameAfterTheLastSeparator) {
  // On Linux only "/" separates folders: a backslash is part of a name.
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"/a/b/c.png", "c.png"},
      {"a.png", "a.png"},
#ifdef _WIN32
      {"C:\\My Pictures\\a.png", "a.png"},
      {"/a\\b/c\\d.gif", "d.gif"},
#else
      {"/home/u/x\\y.png", "x\\y.png"},
      {"/a\\b/c\\d.gif", "c\\d.gif"},
      {"C:\\My Pictures\\a.png", "C:\\My Pictures\\a.png"},
#endif
  };
  for (const Case& c : cases)
    EXPECT_EQ(PictureTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

// Every case, including invalid, overlong and truncated UTF-8 sequences, must survive
// PathFromLocalBytes and then LocalBytesFromPath unchanged. That is what lets such names be opened
// and saved again.
TEST(ImportCommands, PathsKeepEveryByte) {
  const QByteArray cases[] = {
      QByteArray("/tmp/plain.png"),       QByteArray("/tmp/\xe7\x94\xbb.png"),
      QByteArray("/tmp/a\xff\xfe.png"),   QByteArray("\xc0\xaf\xed\xa0\x80"),
      QByteArray("\xf0\x9f\x98\x80\x80"), QByteArray("\xe7\x94")};
  for (const QByteArray& bytes : cases) {
    QString s = PathFromLocalBytes(bytes);
    EXPECT_EQ(LocalBytesFromPath(s), bytes) << bytes.toHex().constData();
  }
  EXPECT_EQ(PathFromLocalBytes("/tmp/\xe7\x94\xbb.png"), QStringLiteral("/tmp/画.png"));
  // Percent escapes become raw bytes, so %FF is the byte 0xFF, not a character. Only an empty host
  // or localhost counts as local; another host or scheme yields an empty path.
  EXPECT_EQ(LocalPathFromUri("file:///tmp/a%FF.png"), PathFromLocalBytes("/tmp/a\xff.png"));
  EXPECT_EQ(LocalPathFromUri("file://localhost/tmp/b%20c.png"), "/tmp/b c.png");
  EXPECT_TRUE(LocalPathFromUri("file://elsewhere/tmp/a.png").isEmpty());
  EXPECT_TRUE(LocalPathFromUri("https://example.org/a.png").isEmpty());
  // The comment line starting with # is skipped, and only the first URI of the CRLF-separated list
  // is taken.
  EXPECT_EQ(FirstUri("# comment\r\nfile:///a.png\r\nfile:///b.png\r\n"), "file:///a.png");
  EXPECT_EQ(LocalPathFromUrl(QUrl::fromLocalFile("/tmp/画.png")), QStringLiteral("/tmp/画.png"));
  EXPECT_TRUE(LocalPathFromUrl(QUrl("https://example.org/a.png")).isEmpty());
}

// Each test gets its own temporary folder, removed after it. Path joins names with "/" exactly as
// given, keeping case and spaces.
class ImportFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.path() + "/" + name; }
  QTemporaryDir dir_;
};

// Columns 0..w/2-1 are red and the rest blue; with w = 8 that is four of each. At 64×64 the fitted
// icon is red at its left edge and blue at its right, whichever stretching is chosen.
QImage HalfRed(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0, 0, 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  return img;
}

// Both answers are tried. Beyond the pixels, the test pins the dialog's kind, starting path and
// filter, the question's title, buttons and icon, and the document's new title and proposed path.
TEST_F(ImportFiles, OpenDialogImportsWithTheChosenStretching) {
  WriteBytes(Path("Pic.Png"), Encode(HalfRed(64, 64), "PNG"));
  for (Answer answer : {Answer::kYes, Answer::kNo}) {
    Session s;
    // The snapshot is taken before opening so that the check at the end shows the import itself
    // takes none.
    s.editor.TakeUndoSnapshot();
    auto undo = s.editor.undoSnapshot();
    // The open dialog must start from this path; after a successful import it is replaced by the
    // picture's own path.
    s.doc.proposedPath = Path("earlier");
    s.dialog.fileAnswers.push_back(Path("Pic.Png"));
    s.dialog.messageAnswers.push_back(answer);
    OpenPictureFromDialog(s.dialog, s.editor, s.doc);
    EXPECT_EQ(s.dialog.lastKindShown, test::ScriptedDialogs::Kind::kOpen);
    EXPECT_EQ(s.dialog.lastProposedPath, Path("earlier"));
    EXPECT_EQ(s.dialog.lastFilterShown, kPictureFilter);
    ASSERT_EQ(s.dialog.messages.size(), 1u);
    EXPECT_EQ(s.dialog.messages[0].text, kQuestion);
    EXPECT_EQ(s.dialog.messages[0].title, "画像読込");
    EXPECT_EQ(s.dialog.messages[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(s.dialog.messages[0].icon, MessageIcon::kNone);
    // The question names its No button: its buttons say はい and いいえ in
    // every language, with the keys that press them.
    EXPECT_EQ(s.dialog.messages[0].buttonTexts,
              (ButtonTexts{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
    EXPECT_EQ(s.doc.title(), "Pic.Png");
    EXPECT_EQ(s.doc.proposedPath, Path("Pic.Png"));
    EXPECT_EQ(s.editor.icon().at(0, 0), MakeColour(255, 0, 0));
    EXPECT_EQ(s.editor.icon().at(31, 31), MakeColour(0, 0, 255));
    EXPECT_EQ(s.editor.undoSnapshot(), undo);  // no snapshot taken
    EXPECT_EQ(s.editor.canvas().at(0, 0), MakeColour(255, 0, 0));
  }
}

TEST_F(ImportFiles, OpenDialogCancelOrMissingFileEndsQuietly) {
  // Whatever ran before (here: nothing, or a cancelled Save), a cancel ends
  // the Open command without a word and keeps the proposed name; a missing
  // file does too, but the next dialog starts where the user looked.
  for (bool saveCancelledBefore : {false, true}) {
    // The optional cancelled Save adds one more dialog to the count checked below.
    SCOPED_TRACE(saveCancelledBefore ? "after a cancelled save" : "first dialog");
    Session s;
    const Image32 before = s.editor.icon();
    s.doc.proposedPath = Path("start");
    if (saveCancelledBefore) {
      s.dialog.fileAnswers.push_back(std::nullopt);
      EXPECT_EQ(SaveIconAs(s.dialog, s.editor, s.doc), SaveOutcome::kCancelled);
    }
    // A nullopt answer plays the user cancelling the file dialog.
    s.dialog.fileAnswers.push_back(std::nullopt);
    OpenPictureFromDialog(s.dialog, s.editor, s.doc);
    EXPECT_EQ(s.dialog.lastKindShown, test::ScriptedDialogs::Kind::kOpen);
    EXPECT_EQ(s.doc.proposedPath, Path("start"));
    s.dialog.fileAnswers.push_back(Path("missing.png"));
    OpenPictureFromDialog(s.dialog, s.editor, s.doc);
    // Counts every file dialog shown: the cancelled Save if any, the cancelled Open and the Open
    // that named a missing file.
    EXPECT_EQ(s.dialog.dialogsShown, saveCancelledBefore ? 3 : 2);
    // The missing file moves the proposed path even though nothing was imported, while the title
    // stays the initial one and the icon is untouched.
    EXPECT_EQ(s.doc.proposedPath, Path("missing.png"));
    EXPECT_TRUE(s.dialog.messages.empty());
    EXPECT_EQ(s.doc.title(), "無題");
    EXPECT_EQ(s.editor.icon(), before);
  }
}

TEST_F(ImportFiles, DropsAndCommandLineCheckExtensionAndExistence) {
  WriteBytes(Path("Pic.Png"), Encode(HalfRed(8, 8), "PNG"));
  WriteBytes(Path("a.png"), Encode(HalfRed(8, 8), "PNG"));
  WriteBytes(Path("b b.png"), Encode(HalfRed(8, 8), "PNG"));
  Session s;
  // Refused by its extension's case, so it is neither opened nor reported.
  OpenIfAcceptedPicture(s.dialog, s.editor, s.doc, Path("Pic.Png"));  // wrong case: ignored
  // The extension passes but the file does not exist: nothing opens and no message appears.
  OpenIfAcceptedPicture(s.dialog, s.editor, s.doc, Path("none.png"));
  // The two arguments join into one path naming no file, so this opens nothing either.
  OpenFromCommandLine(s, {Path("a.png"), Path("b b.png")});
  EXPECT_TRUE(s.dialog.messages.empty());
  // The link-mode keyword and an empty command line open nothing, even with
  // a file of that name in the working folder.
  OpenFromCommandLine(s, {});
  OpenFromCommandLine(s, {QStringLiteral("rapo")});
  EXPECT_TRUE(s.dialog.messages.empty());
  // The quote pieces join into the quoted path of "b b.png"; once the quotes are removed the file
  // exists and the import question is asked.
  OpenFromCommandLine(s, {"\"" + Path("b"), "b.png\""});
  ASSERT_EQ(s.dialog.messages.size(), 1u);
  EXPECT_EQ(s.doc.title(), "b b.png");
  // Three dropped files: only the first is imported.
  Session d;
  // Only the first URL is looked at; the later ones, including Pic.Png, never reach the import.
  OpenDroppedFile(d.dialog, d.editor, d.doc,
                  {QUrl::fromLocalFile(Path("a.png")), QUrl::fromLocalFile(Path("b b.png")),
                   QUrl::fromLocalFile(Path("Pic.Png"))});
  EXPECT_EQ(d.dialog.messages.size(), 1u);
  EXPECT_EQ(d.doc.title(), "a.png");
}

TEST_F(ImportFiles, NonUtf8NameOpens) {
  // Built through PathFromLocalBytes so the QString carries the undecodable bytes, while raw keeps
  // the same name for POSIX calls.
  QString path = dir_.path() + PathFromLocalBytes(QByteArray("/\xff\xfe name.png"));
  WriteBytes(path, Encode(HalfRed(8, 8), "PNG"));
  std::string raw = (dir_.path().toStdString() + "/\xff\xfe name.png");
  ASSERT_EQ(access(raw.c_str(), F_OK), 0);
  Session s;
  // Percent-encoding everything but "/" sends the bytes as escapes. The second URI is never opened
  // because only the first is used.
  QByteArray uriList = "file://" + QByteArray::fromStdString(raw).toPercentEncoding("/") +
                       "\r\nfile:///elsewhere.png\r\n";
  OpenDroppedFile(s.dialog, s.editor, s.doc, uriList);
  // The same name on the command line, as the system hands it over.
  OpenFromCommandLine(s, {PathFromLocalBytes(QByteArray::fromStdString(raw))});
  // One question per import: the drop and the command line each opened the file.
  ASSERT_EQ(s.dialog.messages.size(), 2u);
  EXPECT_EQ(s.doc.proposedPath, path);
  EXPECT_EQ(s.editor.icon().at(0, 0), MakeColour(255, 0, 0));

  // Saved under the proposed name plus ".ico": the very bytes of the name, not
  // U+FFFD in their place; a second save finds the file and asks before
  // replacing it.
  const std::string rawIcon = dir_.path().toStdString() + "/\xff\xfe name.ico";
  // Round 0 creates the icon without asking. Round 1 finds it and asks once, answered Yes by the
  // queued answer, and the file is replaced.
  for (int round = 0; round < 2; ++round) {
    s.dialog.messages.clear();
    s.dialog.fileAnswers = {ProposedSaveName(s.doc.proposedPath) + QStringLiteral(".ico")};
    s.dialog.messageAnswers = {Answer::kYes};
    EXPECT_EQ(SaveIconAs(s.dialog, s.editor, s.doc), SaveOutcome::kSaved) << round;
    EXPECT_EQ(s.dialog.messages.size(), round == 0 ? 0u : 1u) << round;
    struct stat st {};
    ASSERT_EQ(::stat(rawIcon.c_str(), &st), 0) << round;
    // Each save leaves a file of exactly kIconFileSize bytes.
    EXPECT_EQ(st.st_size, static_cast<off_t>(kIconFileSize));
  }
  EXPECT_EQ(s.doc.title(), PathFromLocalBytes(QByteArray("\xff\xfe name.ico")));
  EXPECT_EQ(LocalBytesFromPath(s.doc.savePath), QByteArray::fromStdString(rawIcon));
  // Nothing else appeared beside the picture and the icon.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path().toStdString()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"\xff\xfe name.ico", "\xff\xfe name.png"}));
  unlink(rawIcon.c_str());
  unlink(raw.c_str());  // QTemporaryDir cannot remove a name it cannot spell
}

// Where (x + 2y) % 5 == 0 the art holds the background colour, and want replaces those pixels by
// kImportBackground. A 32×32 icon must come back unchanged under either answer, so neither
// stretching may alter any pixel.
TEST_F(ImportFiles, OurOwnIconOpensPixelForPixelInEitherForm) {
  // Saved icons carry alpha, link-mode files the mask alone: both open as the
  // picture that was written, its transparent pixels in the import's back
  // colour, whatever background colour they were written against.
  for (Colour background : {kStartBackground, kWhite}) {
    Image32 art;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        art.set(x, y, (x + 2 * y) % 5 == 0 ? background : MakeColour(x * 8, y * 8, (x ^ y) * 4));
    Image32 want = art;
    for (Colour& c : want.px)
      if (c == background) c = kImportBackground;
    for (IconForm form : {IconForm::kAlphaAndMask, IconForm::kMaskOnly}) {
      // Value-initialised so no uninitialised byte could reach the file if the build fell short.
      IconFileImage file{};
      ASSERT_TRUE(BuildIconFile(art, background, form, file));
      WriteBytes(Path("mine.ico"), {file.begin(), file.end()});
      for (Answer answer : {Answer::kYes, Answer::kNo}) {
        Session s;
        s.dialog.messageAnswers.push_back(answer);
        OpenIfAcceptedPicture(s.dialog, s.editor, s.doc, Path("mine.ico"));
        EXPECT_EQ(s.editor.icon(), want)
            << "background " << background << ", form " << static_cast<int>(form) << ", answer "
            << static_cast<int>(answer);
      }
    }
  }
}

TEST_F(ImportFiles, TransparentGifAndIconAreasStayTransparentWhenSaved) {
  ASSERT_TRUE(MakeCorpus(dir_.path()));
  Session s;
  // No selects plain stretching; only the transparency handling is under test here.
  s.dialog.messageAnswers.push_back(Answer::kNo);
  OpenIfAcceptedPicture(s.dialog, s.editor, s.doc, Path("half_transparent.gif"));
  ASSERT_EQ(s.dialog.messages.size(), 1u);
  // The transparent left part imports as 0x00B16300, the value the icon writer tests use for the
  // start background colour.
  EXPECT_EQ(s.editor.icon().at(0, 0), 0x00B16300u);
  EXPECT_EQ(s.editor.icon().at(31, 0), MakeColour(0, 0, 255));
  // Encoding against the editor's background shows which pixels a saved icon would make
  // transparent.
  IconPlanes planes;
  EncodeIcon(s.editor.icon(), s.editor.background(), IconForm::kAlphaAndMask, planes);
  EXPECT_EQ(planes.mask[0], 0xFF);  // bottom row, columns 0..7: transparent
  EXPECT_EQ(planes.mask[3], 0x00);  // columns 24..31: opaque blue
  // An icon whose image carries alpha: the partly transparent pixel is blended.
  std::vector<std::uint8_t> ico = {0, 0,  1, 0,  1, 0, 1, 1,  0, 0, 1,
                                   0, 32, 0, 48, 0, 0, 0, 22, 0, 0, 0};
  std::vector<std::uint8_t> head = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
  // Pads the bitmap header with zeros to its declared 40 bytes.
  head.resize(40, 0);
  ico.insert(ico.end(), head.begin(), head.end());
  for (int v : {0, 0, 255, 128}) ico.push_back(static_cast<std::uint8_t>(v));  // red at half alpha
  ico.insert(ico.end(), 4, 0);                                                 // mask row
  DecodeResult r = DecodePicture(ico, false);
  ASSERT_EQ(r.error, PictureError::kNone);
  EXPECT_EQ(r.bitmap.at(0, 0), OverBackground(255, 0, 0, 128));
  EXPECT_EQ(r.bitmap.at(0, 0), MakeColour(128, 49, 88));
}

TEST_F(ImportFiles, PngMendReadsTheFull32BitWidth) {
  ASSERT_TRUE(MakeCorpus(dir_.path()));
  Session s;
  s.dialog.messageAnswers.push_back(Answer::kNo);
  // No selects plain stretching, which samples the middle columns named below.
  OpenIfAcceptedPicture(s.dialog, s.editor, s.doc, Path("wide_70000.png"));
  // The square is the two middle columns (34999, 35000), both red; with only
  // the low 16 bits (4,464) it would be blue.
  EXPECT_EQ(s.editor.icon(), Image32::Filled(MakeColour(255, 0, 0)));
}

// What a case must lead to: the import question, the warning naming the caption, the plain
// unreadable warning, or no message at all.
enum class Expect { kImported, kPngMessage, kUnreadable, kIgnored };

TEST_F(ImportFiles, BadFileCorpus) {
  ASSERT_TRUE(MakeCorpus(dir_.path()));
  struct Case {
    const char* name;
    bool throughDialog;  // chosen in the Open dialog, else dropped
    Expect expect;
  };
  const Case cases[] = {
      {"good.png", false, Expect::kImported},
      {"trunc_in_signature.png", false, Expect::kPngMessage},
      {"trunc_in_header.png", false, Expect::kPngMessage},
      {"trunc_before_idat_data.png", false, Expect::kPngMessage},
      {"trunc_mid_idat.png", false, Expect::kImported},
      {"trunc_no_iend.png", false, Expect::kImported},
      {"bad_crc_header.png", false, Expect::kPngMessage},
      {"zero_by_zero.png", false, Expect::kPngMessage},
      {"claims_70000_square.png", false, Expect::kUnreadable},
      {"bomb_64mp.png", false, Expect::kImported},
      {"bomb_400mp.png", false, Expect::kUnreadable},
      {"photo.jpg", false, Expect::kImported},
      {"jpeg_named.png", false, Expect::kPngMessage},
      {"png_named.jpg", false, Expect::kUnreadable},
      {"trunc_half.jpg", false, Expect::kImported},
      {"empty.png", false, Expect::kPngMessage},
      {"empty.jpg", false, Expect::kUnreadable},
      {"x.png", false, Expect::kPngMessage},
      {"fifo.png", false, Expect::kUnreadable},
      {"fifo.png", true, Expect::kUnreadable},
      {"folder.png", false, Expect::kIgnored},
      {"folder.png", true, Expect::kIgnored},
      {"half_transparent.gif", false, Expect::kImported},
      {"corrupt.gif", false, Expect::kUnreadable},
      {"ico_offset_past_end.ico", false, Expect::kUnreadable},
      {"ico_count_too_big.ico", false, Expect::kImported},
      {"ico_claims_256.ico", false, Expect::kImported},
      {"ico_size_past_end.ico", false, Expect::kImported},
      {"bogus_depth.bmp", false, Expect::kUnreadable},
      {"huge.bmp", false, Expect::kUnreadable},
      {"trunc_rows.bmp", false, Expect::kImported},
      // Work multiplied by the file's own structure.
      {"ico_200_entries_one_failing_png.ico", false, Expect::kImported},
      {"jpeg_3000_scans.jpg", false, Expect::kUnreadable},
      {"jpeg_63_band_scans.jpg", false, Expect::kUnreadable},
      {"jpeg_two_band_scans.jpg", false, Expect::kImported},
      // Small files claiming large pictures.
      {"bmp_claims_6324.bmp", false, Expect::kUnreadable},
      {"jpeg_progressive_claims.jpg", false, Expect::kUnreadable},
      {"bmp_rle_claims.bmp", false, Expect::kImported},
      {"ico_interlaced_png_claims.ico", false, Expect::kImported},
      {"png_claims_960mb_holds_one_row.png", false, Expect::kImported},
      {"png_claims_360mb_holds_one_row.png", false, Expect::kImported},
      // Work beyond what the file's size allows: refused while it is done.
      {"png_rgba16_paeth_8192.png", false, Expect::kUnreadable},
      {"png_rgba16_interlaced_8000.png", false, Expect::kUnreadable},
      {"png_rgb_1000000x120.png", false, Expect::kUnreadable},
      {"jpeg_15_scans_grey_10954.jpg", false, Expect::kUnreadable},
      {"jpeg_15_scans_ycbcr_6000.jpg", false, Expect::kUnreadable},
      {"jpeg_15_scans_grey_7500.jpg", false, Expect::kUnreadable},
      // Hostile, yet within it: a 12 MB side chunk, 5,000 damaged PNG images
      // before the icon's bitmap.
      {"variants/png_side_chunk_12mb.png", false, Expect::kImported},
      {"variants/ico_5000_damaged_pngs_and_a_bitmap.ico", false, Expect::kImported},
      // Text chunks.
      {"png_text_chunks.png", false, Expect::kImported},
      // Pixels missing.
      {"bmp_offset_past_end.bmp", false, Expect::kUnreadable},
      {"gif_cut_in_frame.gif", false, Expect::kImported},
      {"gif_lzw_code_size_12.gif", false, Expect::kUnreadable},
      {"gif_cut_in_first_row.gif", false, Expect::kUnreadable},
      {"png_breaks_at_once.png", false, Expect::kPngMessage},
      {"png_cut_20.png", false, Expect::kImported},
      {"png_short_cut.png", false, Expect::kImported},
      {"png_interlaced_cut.png", false, Expect::kImported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.throughDialog ? " (dialog)" : " (drop)"));
    Session s;
    // A fill no import produces, so any failed case that still touched the icon is caught.
    const Image32 before = Image32::Filled(MakeColour(1, 2, 3));
    s.editor.ReplaceIcon(before);
    // Taken before opening because the PNG warning text and title are built from the caption as it
    // was.
    const QString caption = s.doc.Caption();
    if (c.throughDialog) {
      s.dialog.fileAnswers.push_back(Path(c.name));
      OpenPictureFromDialog(s.dialog, s.editor, s.doc);
    } else {
      OpenDroppedFile(s.dialog, s.editor, s.doc, {QUrl::fromLocalFile(Path(c.name))});
    }
    if (c.expect == Expect::kImported) {
      ASSERT_EQ(s.dialog.messages.size(), 1u);
      EXPECT_EQ(s.dialog.messages[0].text, kQuestion);
      // Some names carry a "variants/" folder; the title is only the part after the last "/".
      EXPECT_EQ(s.doc.title(), QString::fromUtf8(c.name).section(u'/', -1));
      continue;
    }
    EXPECT_EQ(s.editor.icon(), before);
    EXPECT_EQ(s.doc.title(), "無題");
    if (c.expect == Expect::kIgnored) {
      EXPECT_TRUE(s.dialog.messages.empty());
      continue;
    }
    ASSERT_EQ(s.dialog.messages.size(), 1u);
    const auto& m = s.dialog.messages[0];
    // A PNG warning is the caption plus a fixed suffix; every other failure shows one fixed text.
    EXPECT_EQ(m.text, c.expect == Expect::kPngMessage ? caption + " では読み込めないファイルです"
                                                      : QStringLiteral("読み込めません"));
    EXPECT_EQ(m.icon, MessageIcon::kWarning);
    EXPECT_EQ(m.title, caption);
    EXPECT_EQ(m.buttons, MessageButtons::kOk);
  }
}

TEST_F(ImportFiles, UndecodedPartsAreAFixedColour) {
  ASSERT_TRUE(MakeCorpus(dir_.path()));
  // Truncated PNG: the rows that never arrived are the background colour.
  DecodeResult png = DecodePictureFile(Path("trunc_mid_idat.png").toStdString(), true);
  ASSERT_EQ(png.error, PictureError::kNone);
  EXPECT_EQ(png.bitmap.at(0, 59), kImportBackground);
  EXPECT_NE(png.bitmap.at(0, 0), kImportBackground);
  // Truncated BMP (bottom-up, 3 of 8 rows present): the missing rows are black, every run.
  for (int run = 0; run < 2; ++run) {
    DecodeResult bmp = DecodePictureFile(Path("trunc_rows.bmp").toStdString(), false);
    ASSERT_EQ(bmp.error, PictureError::kNone);
    EXPECT_EQ(bmp.bitmap.at(0, 7), MakeColour(0, 0, 255));
    EXPECT_EQ(bmp.bitmap.at(0, 0), kBlack);
  }
  // An icon whose data stops early: the missing pixels are the background colour.
  DecodeResult ico = DecodePictureFile(Path("ico_size_past_end.ico").toStdString(), false);
  ASSERT_EQ(ico.error, PictureError::kNone);
  EXPECT_EQ(ico.bitmap.at(0, 15), MakeColour(0, 255, 0));
  EXPECT_EQ(ico.bitmap.at(15, 0), kImportBackground);
}

// A photo-like picture: smooth gradients with some fine detail.
QImage Photo(int w, int h) {
  // Red rises from 0 with x and green with y, each reaching (n−1)·255/n. Blue takes 128 + 60 − 30
  // = 158 or 128 − 30 = 98 by the parity of x/3 + y/5, giving fine stripes over the gradients.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = (x * 255) / w, g = (y * 255) / h;
      int b = 128 + static_cast<int>(60 * ((x / 3 + y / 5) % 2)) - 30;
      line[x] = qRgb(r, g, b);
    }
  }
  return img;
}

TEST(ImportJpeg, ShrinkOnLoadStaysCloseToTheExactAverage) {
  // 2400 × 1800: the square's side 1800 allows a shrink by 4.
  std::vector<std::uint8_t> jpeg = Encode(Photo(2400, 1800), "JPEG", 92);
  // The shrink the staged decode applies for this size; the comparison below depends on it being
  // above 1.
  EXPECT_EQ(JpegShrinkFor(2400, 1800), 4);
  StageResult staged = StagePicture(jpeg, false);
  ASSERT_EQ(staged.error, PictureError::kNone);
  DecodeResult full = DecodePicture(jpeg, false);
  ASSERT_EQ(full.error, PictureError::kNone);
  // The reference: the full-size decode fitted by FitPicture with the same flag the staged picture
  // is fitted with.
  Image32 exact = FitPicture(full.bitmap, true);
  Image32 quick = *staged.picture->Fit(true);
  // worst tracks the largest difference in any of the three low bytes (shifts 0, 8 and 16) over
  // all pixels. The shrink averages before fitting, so exact equality is not required, only a
  // difference of at most 2.
  int worst = 0;
  for (std::size_t i = 0; i < exact.px.size(); ++i)
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(static_cast<int>((exact.px[i] >> shift) & 0xFF) -
                                       static_cast<int>((quick.px[i] >> shift) & 0xFF)));
  EXPECT_LE(worst, 2);
  // Plain stretching decodes at full size (skipping rows) and takes exactly the same pixels.
  EXPECT_EQ(*staged.picture->Fit(false), FitPicture(full.bitmap, false));
}

}  // namespace
}  // namespace tesmo
