// The Save and New commands with a scripted dialog.
#include "document/save_new.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cannot_run.h"
#include "child_process.h"
#include "document/paths.h"
#include "files/icon_writer.h"
#include "scripted_dialogs.h"

namespace tesmo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::ScriptedDialogs;

const QString kOverwriteTail = QStringLiteral(" は既に存在します。\r\n上書きしますか?");
const QString kNewQuestion = QStringLiteral("現在の編集を保存しますか?");

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, because the
// iterator range over a failed stream is empty.
Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Writes the bytes and truncates the file, to plant an old file before a save. Errors are not
// checked here; the tests read the file back instead.
void Put(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
// Deterministic filler: byte i is (i * 13 + 5) mod 256, so bytes 0 to 2 are 5, 18 and 31. Tests
// use it as old content and check that it survives a refused or failed save.
Bytes Junk(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return b;
}

// Each test gets a fresh temporary folder, an editor holding a non-blank image, and a document
// whose proposal is the start-up path.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tesmo-save-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the buffer must be writable. The folder's real name
    // is then read back from pattern.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = QString::fromStdString(pattern);
    // Something to save that is not the blank start image.
    Image32 img = Image32::Filled(kWhite);
    img.set(3, 4, 0x000000FF);
    img.set(0, 0, kStartBackground);
    // IconOf later builds the expected bytes from this same editor state, so expectations follow
    // the image whatever it holds.
    editor_.ReplaceIcon(img);
    doc_.proposedPath = QStringLiteral("/home/user/Desktop/無題");
  }
  void TearDown() override { fs::remove_all(dir_.toStdString()); }

  QString At(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
  // A saved icon: the form every reader shows.
  Bytes IconOf(const Editor& e) const {
    IconFileImage file;
    // Uses the writer and the alpha-and-mask form to produce the bytes the tests require a save to
    // match exactly. A save in any other form would compare unequal.
    EXPECT_TRUE(BuildIconFile(e.icon(), e.background(), IconForm::kAlphaAndMask, file));
    return Bytes(file.begin(), file.end());
  }

  QString dir_;
  Editor editor_;
  Document doc_;
  ScriptedDialogs dlg_;
};

// A four-character tail is dropped only when its first character is a dot, whatever the letters'
// case. So "cat.png" ends in ".png" and becomes "cat", while "cat.jpeg" keeps its tail, and a path
// of three characters cannot lose four.
TEST(ProposedSaveName, DropsAFourCharacterExtension) {
  struct Case {
    QString given, proposed;
  } cases[] = {
      {"/pics/cat.png", "/pics/cat"},
      {"/pics/cat.jpeg", "/pics/cat.jpeg"},  // fourth from the end is "j"
      {"/icons/a.ico", "/icons/a"},
      {"/home/user/Desktop/無題", "/home/user/Desktop/無題"},
      {"a.b", "a.b"},  // under four characters
      {"", ""},
      {".ico", ""},
      {"/pics/cat.PNG", "/pics/cat"},
      {"/pics.d/cat", "/pics.d/cat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProposedSaveName(c.given), c.proposed) << c.given.toStdString();
}

TEST_F(SaveTest, SavesAndNamesTheDocument) {
  doc_.proposedPath = At("cat.png");  // as left by an import
  // Each file dialog takes the next queued answer, and std::nullopt acts as a cancel.
  dlg_.fileAnswers = {At("a.ico")};
  EXPECT_EQ(SaveIconAs(dlg_, editor_, doc_), SaveOutcome::kSaved);
  // The proposal shown was the imported "cat.png" with ".png" dropped.
  EXPECT_EQ(dlg_.lastProposedPath, At("cat"));
  EXPECT_EQ(dlg_.lastKindShown, ScriptedDialogs::Kind::kSave);
  EXPECT_EQ(dlg_.lastFilterShown, kIconFilter);
  EXPECT_TRUE(dlg_.messages.empty());
  EXPECT_EQ(doc_.title(), "a.ico");
  EXPECT_EQ(doc_.savePath, At("a.ico"));
  EXPECT_EQ(doc_.Caption(), "a.ico - Tesmo[purlo softZelvo]");
  EXPECT_EQ(Read(At("a.ico").toStdString()), IconOf(editor_));
  // The red pixel (3, 4) is opaque with full alpha: k = 27 * 32 + 3.
  EXPECT_EQ(Read(At("a.ico").toStdString())[kIconBitsOffset + 4 * (27 * 32 + 3) + 3], 0xFF);

  // The next save proposes the saved file without its extension.
  dlg_.fileAnswers = {std::nullopt};
  // This save's dialog is cancelled; only the proposal it was shown is checked.
  SaveIconAs(dlg_, editor_, doc_);
  EXPECT_EQ(dlg_.lastProposedPath, At("a"));
}

// With no import or save yet, the proposal is the start-up path. It has no dot-led four-character
// tail, so it is shown unchanged.
TEST_F(SaveTest, TheStartUpNameIsProposedUnchanged) {
  dlg_.fileAnswers = {std::nullopt};
  SaveIconAs(dlg_, editor_, doc_);
  EXPECT_EQ(dlg_.lastProposedPath, "/home/user/Desktop/無題");
}

TEST_F(SaveTest, NoExtensionIsAdded) {
  dlg_.fileAnswers = {At("plain")};
  SaveIconAs(dlg_, editor_, doc_);
  // The file is written under exactly the chosen name, with the full icon size.
  EXPECT_EQ(Read(At("plain").toStdString()).size(), kIconFileSize);
  EXPECT_FALSE(fs::exists(At("plain.ico").toStdString()));
  EXPECT_EQ(doc_.title(), "plain");
}

// A cancelled dialog still records the stripped proposal (x.bmp becomes x) but keeps the title and
// savePath, and it creates no file.
TEST_F(SaveTest, CancelledDialogIsSilentAndChangesOnlyTheProposal) {
  doc_.Retitle("before.ico");
  doc_.savePath = At("before.ico");
  doc_.proposedPath = At("x.bmp");
  dlg_.fileAnswers = {std::nullopt};
  EXPECT_EQ(SaveIconAs(dlg_, editor_, doc_), SaveOutcome::kCancelled);
  EXPECT_EQ(dlg_.dialogsShown, 1);
  EXPECT_TRUE(dlg_.messages.empty());
  EXPECT_EQ(doc_.proposedPath, At("x"));
  EXPECT_EQ(doc_.title(), "before.ico");
  EXPECT_EQ(doc_.savePath, At("before.ico"));
  EXPECT_TRUE(fs::is_empty(dir_.toStdString()));
}

// The name chosen in the dialog is what the next file dialog proposes, even
// when that save did not happen; the dialog itself keeps nothing.
TEST_F(SaveTest, TheNextDialogProposesTheLastChosenName) {
  Put(At("old.ico").toStdString(), Junk(50));
  struct Case {
    const char* name;
    QString chosen;
    Answer overwrite;
    SaveOutcome outcome;
  } cases[] = {
      {"saved", At("new.ico"), Answer::kYes, SaveOutcome::kSaved},
      {"overwrite declined", At("old.ico"), Answer::kNo, SaveOutcome::kDeclined},
      {"write failed", At("no such folder/b.png"), Answer::kYes, SaveOutcome::kFailed},
  };
  // A fresh dialog script and document per case, so dialogsShown counts only this case's two
  // dialogs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dlg;
    Document doc;
    doc.proposedPath = At("start");
    // The second answer cancels the follow-up save, which is made only to read the proposal it
    // shows.
    dlg.fileAnswers = {c.chosen, std::nullopt};
    // Only old.ico exists beforehand, so only that case is expected to meet the overwrite
    // question; the other cases' answers are filler.
    dlg.messageAnswers = {c.overwrite};
    EXPECT_EQ(SaveIconAs(dlg, editor_, doc), c.outcome);
    // The chosen name is stored whole, extension and all. It is stripped only when the next dialog
    // shows it.
    EXPECT_EQ(doc.proposedPath, c.chosen);
    SaveIconAs(dlg, editor_, doc);
    EXPECT_EQ(dlg.lastProposedPath, ProposedSaveName(c.chosen));
    EXPECT_EQ(dlg.dialogsShown, 2);
  }
}

TEST_F(SaveTest, OverwriteAnsweredNoLeavesEverything) {
  Put(At("old.ico").toStdString(), Junk(5000));
  dlg_.fileAnswers = {At("old.ico")};
  dlg_.messageAnswers = {Answer::kNo};
  EXPECT_EQ(SaveIconAs(dlg_, editor_, doc_), SaveOutcome::kDeclined);
  ASSERT_EQ(dlg_.messages.size(), 1u);
  const test::RecordedMessage& m = dlg_.messages[0];
  EXPECT_EQ(m.text, At("old.ico") + kOverwriteTail);
  EXPECT_EQ(m.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(m.icon, MessageIcon::kWarning);
  // The title holds two U+3000 ideographic spaces, which must match exactly.
  EXPECT_EQ(m.title, QStringLiteral("保\u3000\u3000存"));
  EXPECT_EQ(Read(At("old.ico").toStdString()), Junk(5000));
  EXPECT_EQ(doc_.title(), "無題");
  EXPECT_TRUE(doc_.savePath.isEmpty());
}

TEST_F(SaveTest, OverwriteAnsweredYesReplacesALongerFileWithExactlyTheIcon) {
  Put(At("old.ico").toStdString(), Junk(10000));
  dlg_.fileAnswers = {At("old.ico")};
  dlg_.messageAnswers = {Answer::kYes};
  SaveIconAs(dlg_, editor_, doc_);
  ASSERT_EQ(dlg_.messages.size(), 1u);
  EXPECT_EQ(dlg_.messages[0].text, At("old.ico") + kOverwriteTail);
  const Bytes now = Read(At("old.ico").toStdString());
  EXPECT_EQ(now.size(), kIconFileSize);
  EXPECT_EQ(now, IconOf(editor_));
  EXPECT_EQ(doc_.title(), "old.ico");
  // A single entry in the folder shows that no temporary file was left beside the replaced one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.toStdString()), fs::directory_iterator()), 1);
}

// A fifo (or device or socket) chosen in the dialog: refused with the reason
// before any overwrite question, and left as it is.
TEST_F(SaveTest, ASpecialFileIsRefusedBeforeTheOverwriteQuestion) {
  const QString fifo = At("pipe.ico");
  ASSERT_EQ(::mkfifo(fifo.toStdString().c_str(), 0600), 0);
  dlg_.fileAnswers = {fifo};
  // The only recorded message is the failure warning, so no overwrite question was asked before
  // the refusal.
  SaveIconAs(dlg_, editor_, doc_);
  ASSERT_EQ(dlg_.messages.size(), 1u);
  EXPECT_EQ(dlg_.messages[0].text,
            fifo + QStringLiteral(" を保存できませんでした。\r\n") +
                QStringLiteral("通常のファイルではありません (デバイス、FIFO またはソケット)。"));
  EXPECT_EQ(dlg_.messages[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(doc_.title(), QStringLiteral("無題"));
  EXPECT_TRUE(fs::is_fifo(fifo.toStdString()));
}

// The warning after a failed write: the file and the reason, the caption of
// the last successful save as title; the document still names that save.
void ExpectWriteWarning(const test::RecordedMessage& m, const QString& path, const char* reason,
                        const QString& caption) {
  // The text is the path, a fixed failure sentence ending in CR LF, then the system's reason
  // string.
  EXPECT_EQ(m.text, path + QStringLiteral(" を保存できませんでした。\r\n") + reason);
  EXPECT_EQ(m.buttons, MessageButtons::kOk);
  EXPECT_EQ(m.icon, MessageIcon::kWarning);
  EXPECT_EQ(m.title, caption);
}

TEST_F(SaveTest, AMissingFolderShowsTheReasonAndKeepsTheLastSave) {
  // This first save sets the caption that the later warning must carry as its title.
  dlg_.fileAnswers = {At("good.ico")};
  SaveIconAs(dlg_, editor_, doc_);
  ASSERT_EQ(doc_.title(), "good.ico");
  const QString bad = At("no such folder/a.ico");
  dlg_.fileAnswers = {bad};
  EXPECT_EQ(SaveIconAs(dlg_, editor_, doc_), SaveOutcome::kFailed);
  ASSERT_EQ(dlg_.messages.size(), 1u);
  ExpectWriteWarning(dlg_.messages[0], bad, "No such file or directory",
                     "good.ico - Tesmo[purlo softZelvo]");
  EXPECT_EQ(doc_.title(), "good.ico");
  EXPECT_EQ(doc_.savePath, At("good.ico"));
}

// Save inside a child, on a private tiny file system (read-only, or too
// small) or with a file-size limit. The child reports the messages, the
// document and whether the old file kept its bytes.
enum class Trouble { kReadOnly, kFull, kFileSizeLimit };

// Runs in a child because the private mount, the remount and the file-size limit change process
// state. The result comes back as one string.
std::string SaveUnderTrouble(const QString& folder, Trouble trouble, const Editor& editor) {
  return test::RunInChild([&]() -> std::string {
    const std::string dir = folder.toStdString();
    if (trouble != Trouble::kFileSizeLimit) {
      // 8 KB of tmpfs holds the 700-byte old file, so a full disk shows up only when the new,
      // larger file is written.
      if (auto why = test::MountPrivateTmpfs(dir, 8); !why.empty()) return "skip " + why;
    }
    const QString target = folder + QStringLiteral("/old.ico");
    Put(target.toStdString(), Junk(700));
    if (trouble == Trouble::kReadOnly) {
      if (auto why = test::RemountReadOnly(dir); !why.empty()) return "skip " + why;
    }
    // The 1000-byte limit is set after the 700-byte old file is written, so only the replacement's
    // write fails, with "File too large".
    if (trouble == Trouble::kFileSizeLimit) test::LimitFileSize(1000);
    ScriptedDialogs dlg;
    Document doc;
    // A named last save, so the warning's title and the surviving title and savePath can be
    // checked.
    doc.Retitle(QStringLiteral("last.ico"));
    doc.savePath = QStringLiteral("/somewhere/last.ico");
    dlg.fileAnswers = {target};
    // old.ico exists, so the overwrite question comes first. Answering yes makes the write
    // actually happen.
    dlg.messageAnswers = {Answer::kYes};
    SaveIconAs(dlg, editor, doc);
    QString report;
    // The report is each message's text with its title in brackets, then the title, savePath,
    // whether the old bytes survived and the entry count. A count of 1 means no temporary file
    // remained.
    for (const auto& m : dlg.messages) report += m.text + QStringLiteral(" [") + m.title + "]|";
    report += doc.title() + "|" + doc.savePath + "|";
    report += Read(target.toStdString()) == Junk(700) ? "old intact" : "old changed";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    report += "|" + QString::number(entries);
    return report.toStdString();
  });
}

TEST_F(SaveTest, FailedWritesKeepTheOldFileAndWarn) {
  struct Case {
    const char* name;
    Trouble trouble;
    const char* reason;
  } cases[] = {
      {"read-only folder", Trouble::kReadOnly, "Read-only file system"},
      {"full disk", Trouble::kFull, "No space left on device"},
      {"file-size limit", Trouble::kFileSizeLimit, "File too large"},
  };
  std::string cannotRun;  // the cases that need a mount this machine does not allow
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own subfolder, so one case's mount does not cover another's files.
    const QString sub = At(QString::fromLatin1(c.name));
    fs::create_directory(sub.toStdString());
    const std::string result = SaveUnderTrouble(sub, c.trouble, editor_);
    // A "skip " prefix means the child could not mount. That case is collected rather than counted
    // as passed or failed.
    if (result.rfind("skip ", 0) == 0) {
      cannotRun += std::string(cannotRun.empty() ? "" : "; ") + c.name +
                   ": cannot mount: " + result.substr(5);
      continue;
    }
    const QString target = sub + QStringLiteral("/old.ico");
    // The expected report: the overwrite question under the save title, the warning under the last
    // save's caption, the document unchanged, the old file intact and one entry.
    const QString expected = target + kOverwriteTail + " [保\u3000\u3000存]|" + target +
                             QStringLiteral(" を保存できませんでした。\r\n") + c.reason +
                             " [last.ico - Tesmo[purlo softZelvo]]|" +
                             "last.ico|/somewhere/last.ico|old intact|1";
    EXPECT_EQ(QString::fromStdString(result), expected);
  }
  // The cases that ran passed or failed above; those that could not run make
  // the test a skipped one, not a passed one (a failure in CI).
  if (!cannotRun.empty()) TESMO_CANNOT_RUN(cannotRun);
}

// ---- New ----

class NewTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // An edit left an undo snapshot; New must neither take nor clear one.
    Image32 before = Image32::Filled(0x00123456);
    editor_.ReplaceIcon(before);
    editor_.TakeUndoSnapshot();
    Image32 now = Image32::Filled(kWhite);
    now.set(10, 10, kBlack);
    editor_.ReplaceIcon(now);
    snapshot_ = editor_.undoSnapshot();
    ASSERT_TRUE(snapshot_.has_value());
    doc_.Retitle("earlier.ico");
  }
  // The first message must be the New question, with three buttons and the caption built from the
  // title "earlier.ico".
  void ExpectQuestion() const {
    ASSERT_GE(dlg_.messages.size(), 1u);
    const test::RecordedMessage& m = dlg_.messages[0];
    EXPECT_EQ(m.text, kNewQuestion);
    EXPECT_EQ(m.buttons, MessageButtons::kYesNoCancel);
    EXPECT_EQ(m.icon, MessageIcon::kWarning);
    EXPECT_EQ(m.title, "earlier.ico - Tesmo[purlo softZelvo]");
  }
  std::optional<Image32> snapshot_;
};

TEST_F(NewTest, YesWhoseSaveDoesNotHappenKeepsTheWork) {
  // The user asked to keep the image: a save that is cancelled, declined or
  // fails leaves the image, the document and the undo snapshot as they were.
  Put(At("taken.ico").toStdString(), Junk(100));
  struct Case {
    const char* name;
    std::optional<QString> chosen;
    std::deque<Answer> answers;  // the New question first, then any overwrite question
    std::size_t messages;
  } cases[] = {
      {"dialog cancelled", std::nullopt, {Answer::kYes}, 1},
      {"overwrite declined", At("taken.ico"), {Answer::kYes, Answer::kNo}, 2},
      {"write failed", At("no such folder/a.ico"), {Answer::kYes}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dlg;
    dlg.messageAnswers = c.answers;
    // One file answer per case. Every case expects exactly one dialog, so New does not reopen the
    // dialog after a save that did not happen.
    dlg.fileAnswers = {c.chosen};
    Document doc;
    doc.Retitle("earlier.ico");
    doc.savePath = "/icons/earlier.ico";
    doc.proposedPath = QStringLiteral("/home/user/Desktop/無題");
    const Image32 before = editor_.icon();
    StartNewIcon(dlg, editor_, doc);
    ASSERT_GE(dlg.messages.size(), 1u);
    EXPECT_EQ(dlg.messages[0].text, kNewQuestion);
    // A cancelled dialog gives only the question, a declined overwrite adds the overwrite
    // question, and a failed write adds the warning.
    EXPECT_EQ(dlg.messages.size(), c.messages);
    EXPECT_EQ(dlg.dialogsShown, 1);
    EXPECT_EQ(editor_.icon(), before);
    EXPECT_EQ(editor_.undoSnapshot(), snapshot_);
    EXPECT_EQ(doc.title(), "earlier.ico");
    EXPECT_EQ(doc.savePath, "/icons/earlier.ico");
  }
  EXPECT_EQ(Read(At("taken.ico").toStdString()), Junk(100));
}

TEST_F(NewTest, YesSavesTheImageBeforeClearing) {
  // The expected bytes are built before New runs, because New clears the image after saving.
  const Bytes before = IconOf(editor_);
  dlg_.messageAnswers = {Answer::kYes};
  dlg_.fileAnswers = {At("kept.ico")};
  StartNewIcon(dlg_, editor_, doc_);
  EXPECT_EQ(Read(At("kept.ico").toStdString()), before);
  EXPECT_EQ(doc_.title(), "kept.ico");
  EXPECT_EQ(editor_.icon(), Image32::Filled(kWhite));
  EXPECT_EQ(editor_.undoSnapshot(), snapshot_);
}

// Answering no opens no file dialog and clears the image to white, while the title and the
// proposal stay as they were.
TEST_F(NewTest, NoClearsWithoutSaving) {
  dlg_.messageAnswers = {Answer::kNo};
  StartNewIcon(dlg_, editor_, doc_);
  ExpectQuestion();
  EXPECT_EQ(dlg_.dialogsShown, 0);
  EXPECT_EQ(editor_.icon(), Image32::Filled(kWhite));
  EXPECT_EQ(editor_.undoSnapshot(), snapshot_);
  EXPECT_EQ(doc_.title(), "earlier.ico");
  EXPECT_EQ(doc_.proposedPath, "/home/user/Desktop/無題");
}

TEST_F(NewTest, CancelChangesNothing) {
  const Image32 before = editor_.icon();
  // Cancel leaves the image and the snapshot untouched, and no file dialog is shown.
  dlg_.messageAnswers = {Answer::kCancel};
  StartNewIcon(dlg_, editor_, doc_);
  ExpectQuestion();
  EXPECT_EQ(dlg_.dialogsShown, 0);
  EXPECT_EQ(editor_.icon(), before);
  EXPECT_EQ(editor_.undoSnapshot(), snapshot_);
}

}  // namespace
}  // namespace tesmo
