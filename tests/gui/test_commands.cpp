// The help command from a program folder whose name holds spaces, quotes, ";",
// shell or URL syntax: the opener gets the file URL of drumo.htm in exactly
// that folder, and the URL's encoded form (what an outside opener is handed)
// names the same file. The program's folder is where the executable lies, so
// each case copies this test program into such a folder and runs the case
// there in a child process. (The offscreen platform has no desktop opener; the
// end-to-end toolbar test runs the real one from such a folder under X.)

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/main_window.h"

using namespace tesmo;
using namespace tesmo::test;

namespace {

const char kChildFolderVar[] = "TESMO_COMMANDS_CHILD_FOLDER";

// Clicks the help button of a fresh window and returns what reached the opener.
std::vector<QUrl> ClickHelp() {
  TestWindow w;
  Click(w.Control(QStringLiteral("helpButton")), QPointF(24, 24));
  return w.opener.opened;
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT


 private slots:

  void helpFromOddFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("spaces") << QStringLiteral("Program Files  x");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\" now");
    QTest::newRow("single quotes") << QStringLiteral("it's 'here'");
    QTest::newRow("semicolon and shell") << QStringLiteral("a;touch x;b $(touch y) `z` | &");
    QTest::newRow("url syntax") << QStringLiteral("100% #1 ?q=a&b file:");
    QTest::newRow("non-ascii") << QStringLiteral("アイコン 作業");
  }

  // Parent side: copy this program into the folder and run the child case there.
  void helpFromOddFolder() {
    if (qEnvironmentVariableIsSet(kChildFolderVar)) QSKIP("runs in the parent only");
    QFETCH(QString, folder);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dir = root.filePath(folder);
    QVERIFY(QDir().mkpath(dir));
    const QString exe = dir + QStringLiteral("/test_commands");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), exe));
    QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolderVar), dir);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(root.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(exe, {QStringLiteral("helpInChild")});
    QVERIFY2(child.waitForFinished(120000), "child did not finish");
    const QByteArray out = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("PASS   : CommandsTest::helpInChild()"), out.constData());
  }

  // Child side: runs with the copied program, in the odd folder.
  void helpInChild() {
    if (!qEnvironmentVariableIsSet(kChildFolderVar)) QSKIP("runs in the child only");
    const QString folder = qEnvironmentVariable(kChildFolderVar);
    QCOMPARE(QCoreApplication::applicationDirPath(), folder);
    const QString page = folder + QStringLiteral("/drumo.htm");

    // The file URL of the page in that folder; its encoded form decodes to the
    // same file.
    const std::vector<QUrl> opened = ClickHelp();
    QCOMPARE(opened.size(), std::size_t{1});
    QVERIFY(opened[0].isLocalFile());
    QCOMPARE(opened[0].toLocalFile(), page);
    const QUrl reparsed(QString::fromLatin1(opened[0].toEncoded()), QUrl::StrictMode);
    QVERIFY(reparsed.isValid());
    QCOMPARE(reparsed.toLocalFile(), page);
  }
};

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
