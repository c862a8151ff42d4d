#include "files/link_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <string>

#include "files/icon_writer.h"
#include "files/safe_file.h"
#include "files/save_new.h"
#include "platform/companion.h"

namespace tesmo {

QString PrepareDataFolder() {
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

void LinkModeClose(CommonDialog& dlg, const Editor& editor, Document& doc, const QString& dataDir,
                   quint64 windowId) {
  ActivateWindowByTitle(kCompanionTitle, windowId);

  const QString iconPath = dataDir + QLatin1Char('/') + kLinkIconName;
  const QString copyPath = dataDir + QLatin1Char('/') + kLinkCopyName;
  std::string reason;
  if (!WriteIconFile(ToNativePath(iconPath), editor.picture(), editor.background, &reason)) {
    dlg.MsgBox(iconPath + QStringLiteral(" を保存できませんでした。") + QStringLiteral("\r\n") +
                   QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size())),
               MsgButtons::kOk, MsgIcon::kWarning, doc.Caption());
    return;
  }
  doc.DocPath = iconPath;
  // The copy is made even when no companion runs: it reads both files later.
  CopyFileSafely(ToNativePath(iconPath), ToNativePath(copyPath));
  SendToHost(kCompanionTitle, kLinkMessage, windowId);
}

}  // namespace tesmo
