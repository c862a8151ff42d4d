#include "document/link_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <string>

#include "document/messages.h"
#include "document/paths.h"
#include "files/icon_writer.h"
#include "platform/companion.h"
#include "system/file_io.h"
#include "system/safe_file.h"

namespace tesmo {

QString EnsureDataFolder() {
  const QString programFolder = QFileInfo(QCoreApplication::applicationDirPath()).fileName();
#ifdef _WIN32
  // Where Windows keeps a program's per-user data and the companion looks for
  // the hand-over: the roaming application-data folder, as the shell names it
  // (Qt's GenericDataLocation would be the local one). Should the shell not
  // answer, the local one is still better than the root of the drive.
  QString dataHome = PathFromNative(AppDataFolder());
  if (dataHome.isEmpty()) {
    dataHome = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  }
#else
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
  const QString dataDir = dataHome + QDir::separator() + programFolder;
  // The data home itself may be missing on a fresh account, so the whole path
  // is made, not just its last level.
  if (!QFileInfo(dataDir).isDir()) QDir().mkpath(dataDir);
  return dataDir;
}

bool IsLinkMode(const QString& commandLineText) {
  return commandLineText == kLinkKeyword;
}

namespace {

// The warning for a hand-over file that could not be written, with the
// system's reason on its second line.
void WarnNotWritten(Dialogs& dialogs, const Document& doc, const QString& path,
                    const std::string& reason) {
  dialogs.Ask(NotSavedText(path, reason), doc.Caption(), MessageButtons::kOk,
              MessageIcon::kWarning);
}

}  // namespace

void HandIconToCompanion(Dialogs& dialogs, const Editor& editor, Document& doc,
                         const QString& dataDir, quint64 windowId) {
  ActivateWindowByTitle(kCompanionTitle, windowId);

  const QString iconPath = dataDir + QDir::separator() + kLinkIconName;
  const QString copyPath = dataDir + QDir::separator() + kLinkCopyName;
  std::string reason;
  // The companion was built against the mask-only bytes: keep them exactly.
  if (!WriteIconFile(ToNativePath(iconPath), editor.icon(), editor.background(),
                     IconForm::kMaskOnly, &reason)) {
    WarnNotWritten(dialogs, doc, iconPath, reason);
    return;
  }
  doc.savePath = iconPath;
  // The copy is made even when no companion runs: it reads both files later.
  // A failed copy would leave an old vossik.sys beside the new tolv.sys, so
  // the companion is not told either.
  if (!CopyFileSafely(ToNativePath(iconPath), ToNativePath(copyPath), &reason)) {
    WarnNotWritten(dialogs, doc, copyPath, reason);
    return;
  }
  SendToHost(kCompanionTitle, kLinkMessage, windowId);
}

}  // namespace tesmo
