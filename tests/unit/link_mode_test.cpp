// The link mode: the data folder, the keyword, and the close that writes two
// files and tells the companion, with a stand-in companion run as a separate
// process.
#include "document/link_mode.h"
#include "document/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/icon_writer.h"
#include "platform/companion.h"
#include "scripted_dialogs.h"

namespace tesmo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The data folder and the local socket need an application object; the test
// program has no main of its own, so the first test that needs one makes it.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "tesmo_unit_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

class LinkModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    std::string pattern = (fs::temp_directory_path() / "tesmo-link-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = QString::fromStdString(pattern);
    fs::create_directory(pattern + "/runtime");
    fs::permissions(pattern + "/runtime", fs::perms::owner_all);
    runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", (root_ + "/runtime").toLocal8Bit());
    dataDir_ = root_ + "/data/Maps";
    fs::create_directories(dataDir_.toStdString());
    Image32 img = Image32::Filled(kWhite);
    img.set(1, 2, 0x0000FF00);
    img.set(30, 30, kStartBackground);
    editor_.ReplaceIcon(img);
  }
  void TearDown() override {
    if (companion_.state() != QProcess::NotRunning) {
      companion_.kill();
      companion_.waitForFinished(5000);
    }
    runtime_.reset();
    fs::remove_all(root_.toStdString());
  }

  // The hand-over bytes: the mask-only form, every fourth byte 0.
  Bytes Icon() const {
    IconFileImage file;
    EXPECT_TRUE(BuildIconFile(editor_.icon(), editor_.background(), IconForm::kMaskOnly, file));
    return Bytes(file.begin(), file.end());
  }
  std::string Data(const char* name) const { return (dataDir_ + "/" + name).toStdString(); }

  // Starts the stand-in companion and waits until it listens.
  bool StartCompanion(const QStringList& args) {
#ifdef TESMO_FAKE_COMPANION
    companion_.setProgram(QStringLiteral(TESMO_FAKE_COMPANION));
    companion_.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", root_ + "/runtime");
    companion_.setProcessEnvironment(env);
    companion_.setProcessChannelMode(QProcess::SeparateChannels);
    companion_.start();
    if (!companion_.waitForStarted(10000)) return false;
    QElapsedTimer t;
    t.start();
    while (!companionOutput_.contains("listening") && t.elapsed() < 10000) {
      companion_.waitForReadyRead(200);
      companionOutput_ += QString::fromUtf8(companion_.readAllStandardOutput());
    }
    return companionOutput_.contains("listening");
#else
    (void)args;
    return false;
#endif
  }
  // Everything the companion printed, once it has had time to print `lines` lines.
  QStringList CompanionLines(int lines) {
    QElapsedTimer t;
    t.start();
    while (companionOutput_.count('\n') < lines && t.elapsed() < 5000) {
      companion_.waitForReadyRead(100);
      companionOutput_ += QString::fromUtf8(companion_.readAllStandardOutput());
    }
    companion_.waitForReadyRead(200);  // anything beyond what was expected
    companionOutput_ += QString::fromUtf8(companion_.readAllStandardOutput());
    return companionOutput_.split('\n', Qt::SkipEmptyParts);
  }

  QString root_;
  QString dataDir_;
  std::unique_ptr<ScopedEnv> runtime_;
  Editor editor_;
  Document doc_;
  test::ScriptedDialogs dlg_;
  QProcess companion_;
  QString companionOutput_;
};

TEST(LinkModeKeyword, OnlyExactlyRapo) {
  EXPECT_TRUE(IsLinkMode("rapo"));
  for (const char* text : {"RAPO", "rapo ", " rapo", "Rapo", "\"rapo\"", "rapo.png", ""}) {
    EXPECT_FALSE(IsLinkMode(QString::fromUtf8(text))) << '"' << text << '"';
  }
}

TEST_F(LinkModeTest, DataFolderIsTheDataHomePlusTheProgramFolderName) {
  // The program's folder name, read here from the kernel, not through Qt.
  const std::string programFolder =
      fs::read_symlink("/proc/self/exe").parent_path().filename().string();
  struct Case {
    const char* name;
    QString dataHome;
  } cases[] = {
      {"data home exists", root_ + "/home-a"},
      {"data home missing too", root_ + "/home-b/deeper"},
  };
  fs::create_directory((root_ + "/home-a").toStdString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("XDG_DATA_HOME", c.dataHome.toLocal8Bit());
    const QString dataDir = EnsureDataFolder();
    EXPECT_EQ(dataDir, c.dataHome + "/" + QString::fromStdString(programFolder));
    EXPECT_TRUE(fs::is_directory(dataDir.toStdString()));
    // A second start finds the folder and leaves what is in it.
    std::ofstream((dataDir + "/tolv.sys").toStdString()) << "x";
    EXPECT_EQ(EnsureDataFolder(), dataDir);
    EXPECT_EQ(Read((dataDir + "/tolv.sys").toStdString()).size(), 1u);
  }
}

TEST_F(LinkModeTest, WithoutACompanionBothFilesAreWrittenAndTheCloseIsImmediate) {
  // Older, longer files of both names are replaced.
  std::ofstream(Data("tolv.sys")) << std::string(9000, 'a');
  std::ofstream(Data("vossik.sys")) << std::string(9000, 'b');
  QElapsedTimer t;
  t.start();
  HandIconToCompanion(dlg_, editor_, doc_, dataDir_, 0x1234);
  const qint64 elapsed = t.elapsed();
  EXPECT_LT(elapsed, 1000) << "waited for a companion that does not exist";
  EXPECT_EQ(Read(Data("tolv.sys")), Icon());
  EXPECT_EQ(Read(Data("vossik.sys")), Icon());
  EXPECT_EQ(Read(Data("tolv.sys")).size(), kIconFileSize);
  // The white pixel at the bottom left keeps a 0 in its fourth byte, unlike a saved icon.
  EXPECT_EQ(Read(Data("tolv.sys"))[kIconBitsOffset + 3], 0x00);
  EXPECT_EQ(doc_.savePath, dataDir_ + "/tolv.sys");
  EXPECT_TRUE(dlg_.messages.empty());
}

TEST_F(LinkModeTest, AStaleSocketOfAGoneCompanionDoesNotDelayTheClose) {
  // A socket file nobody listens on any more, as a crashed companion leaves it.
  const std::string path = CompanionEndpoint(kCompanionTitle);
  ASSERT_EQ(path, (root_ + "/runtime/Kelvane[purlo softZelvo]").toStdString());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::copy(path.begin(), path.end(), addr.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(path));

  QElapsedTimer t;
  t.start();
  HandIconToCompanion(dlg_, editor_, doc_, dataDir_, 0x1234);
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(Read(Data("vossik.sys")), Icon());
}

TEST_F(LinkModeTest, TheCompanionReceivesExactlyOneRecord) {
  if (!StartCompanion({})) GTEST_SKIP() << "stand-in companion not available";
  const quint64 windowId = 0x0123456789ABCDEFull;
  HandIconToCompanion(dlg_, editor_, doc_, dataDir_, windowId);
  EXPECT_EQ(Read(Data("tolv.sys")), Icon());
  EXPECT_EQ(Read(Data("vossik.sys")), Icon());

  const QStringList lines = CompanionLines(3);
  ASSERT_EQ(lines.size(), 3) << companionOutput_.toStdString();
  // First the request to come to the front, then the one record.
  EXPECT_EQ(lines[1], "activate message=0x1 wparam=0x123456789abcdef dwData=0 cbData=0 data=");
  EXPECT_EQ(lines[2],
            "copydata message=0x4a wparam=0x123456789abcdef dwData=0 cbData=6 "
            "data=31 32 33 5f 31 00");
}

TEST_F(LinkModeTest, AHungCompanionHoldsTheCloseOnlyBriefly) {
  if (!StartCompanion({"--hang"})) GTEST_SKIP() << "stand-in companion not available";
  QElapsedTimer t;
  t.start();
  HandIconToCompanion(dlg_, editor_, doc_, dataDir_, 7);
  const qint64 elapsed = t.elapsed();
  const int bound = kCompanionActivateWaitMs + kCompanionSendWaitMs;
  // It did wait for the companion (the record may still be taken), and gave
  // up at the bound, with some room for a busy machine.
  EXPECT_GE(elapsed, bound - 100);
  EXPECT_LT(elapsed, bound + 1500);
  EXPECT_EQ(Read(Data("tolv.sys")), Icon());
  EXPECT_EQ(Read(Data("vossik.sys")), Icon());
}

TEST_F(LinkModeTest, AnUnwritableDataFolderWarnsAndSendsNothing) {
  if (!StartCompanion({})) GTEST_SKIP() << "stand-in companion not available";
  const QString missing = root_ + "/data/Gone";
  doc_.Retitle("a.ico");
  HandIconToCompanion(dlg_, editor_, doc_, missing, 7);
  ASSERT_EQ(dlg_.messages.size(), 1u);
  EXPECT_EQ(dlg_.messages[0].text,
            missing + "/tolv.sys を保存できませんでした。\r\n" + "No such file or directory");
  EXPECT_EQ(dlg_.messages[0].title, "a.ico - Tesmo[purlo softZelvo]");
  EXPECT_EQ(dlg_.messages[0].icon, MessageIcon::kWarning);
  EXPECT_FALSE(fs::exists((missing + "/vossik.sys").toStdString()));
  const QStringList lines = CompanionLines(2);
  ASSERT_EQ(lines.size(), 2) << companionOutput_.toStdString();
  EXPECT_TRUE(lines[1].startsWith("activate ")) << lines[1].toStdString();
}

TEST_F(LinkModeTest, AFailedCopyWarnsAndSendsNothing) {
  if (!StartCompanion({})) GTEST_SKIP() << "stand-in companion not available";
  // A folder where the copy should go: tolv.sys is written, the copy cannot be.
  fs::create_directory(Data("vossik.sys"));
  doc_.Retitle("a.ico");
  HandIconToCompanion(dlg_, editor_, doc_, dataDir_, 7);
  EXPECT_EQ(Read(Data("tolv.sys")), Icon());
  EXPECT_TRUE(fs::is_directory(Data("vossik.sys")));
  ASSERT_EQ(dlg_.messages.size(), 1u);
  EXPECT_EQ(dlg_.messages[0].text,
            dataDir_ + "/vossik.sys を保存できませんでした。\r\n" + "Is a directory");
  EXPECT_EQ(dlg_.messages[0].title, "a.ico - Tesmo[purlo softZelvo]");
  EXPECT_EQ(dlg_.messages[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(dlg_.messages[0].buttons, MessageButtons::kOk);
  // Brought to the front, but never told that the icon is ready.
  const QStringList lines = CompanionLines(2);
  ASSERT_EQ(lines.size(), 2) << companionOutput_.toStdString();
  EXPECT_TRUE(lines[1].startsWith("activate ")) << lines[1].toStdString();
}

}  // namespace
}  // namespace tesmo
