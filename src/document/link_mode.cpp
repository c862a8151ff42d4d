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
#include "system/safe_file.h"

namespace tesmo {

QString EnsureDataFolder() {
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString programFolder = QFileInfo(QCoreApplication::applicationDirPath()).fileName();
  const QString dataDir = dataHome + QLatin1Char('/') + programFolder;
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

  const QString iconPath = dataDir + QLatin1Char('/') + kLinkIconName;
  const QString copyPath = dataDir + QLatin1Char('/') + kLinkCopyName;
  std::string reason;
  // The companion was built against the mask-only bytes: keep them exactly.
  if (!WriteIconFile(ToNativePath(iconPath), editor.icon(), editor.background(), IconForm::kMaskOnly,
                     &reason)) {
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
