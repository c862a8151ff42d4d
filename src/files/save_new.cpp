#include "files/save_new.h"

#include <QFile>
#include <QFileInfo>

#include "files/icon_writer.h"
#include "platform/file_io.h"

namespace tesmo {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString ProposedSaveName(const QString& fileName) {
  if (fileName.size() >= 4 && fileName.at(fileName.size() - 4) == QLatin1Char('.')) {
    return fileName.left(fileName.size() - 4);
  }
  return fileName;
}

std::string ToNativePath(const QString& path) {
#ifdef _WIN32
  return path.toStdString();  // the Windows file functions take UTF-8
#else
  return QFile::encodeName(path).toStdString();
#endif
}

void SaveIconAs(CommonDialog& dlg, const Editor& editor, Document& doc) {
  dlg.CancelError = true;
  dlg.Filter = kIconFilter;
  dlg.FileName = ProposedSaveName(dlg.FileName);
  try {
    dlg.ShowSave();
  } catch (const DialogCancelled&) {
    return;
  }
  if (dlg.FileTitle.isEmpty() || dlg.FileName.isEmpty()) return;

  const QString fileName = dlg.FileName;
  // A device, fifo or socket is never replaced by an icon: say so before
  // asking whether to overwrite it.
  if (KindOfPath(ToNativePath(fileName)) == PathKind::kSpecial) {
    dlg.MsgBox(fileName + QStringLiteral(" を保存できませんでした。") + kCrLf +
                   QStringLiteral("通常のファイルではありません (デバイス、FIFO またはソケット)。"),
               MsgButtons::kOk, MsgIcon::kWarning, doc.Caption());
    return;
  }
  // The existing file is not deleted first: the writer replaces it only once
  // the new icon is completely on disk.
  if (QFileInfo::exists(fileName)) {
    const int answer = dlg.MsgBox(fileName + QStringLiteral(" は既に存在します。") + kCrLf +
                                      QStringLiteral("上書きしますか?"),
                                  MsgButtons::kYesNo, MsgIcon::kWarning, kSaveTitle);
    if (answer != kMsgYes) return;
  }

  std::string reason;
  if (!WriteIconFile(ToNativePath(fileName), editor.picture(), editor.background, &reason)) {
    dlg.MsgBox(fileName + QStringLiteral(" を保存できませんでした。") + kCrLf +
                   QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size())),
               MsgButtons::kOk, MsgIcon::kWarning, doc.Caption());
    return;
  }
  doc.DocTitle = dlg.FileTitle;
  doc.DocPath = fileName;
}

void NewIcon(CommonDialog& dlg, Editor& editor, Document& doc) {
  const int answer = dlg.MsgBox(QStringLiteral("現在の編集を保存しますか?"),
                                MsgButtons::kYesNoCancel, MsgIcon::kWarning, doc.Caption());
  if (answer != kMsgYes && answer != kMsgNo) return;
  if (answer == kMsgYes) SaveIconAs(dlg, editor, doc);
  editor.ReplacePicture(Image32::Filled(kWhite));
}

}  // namespace tesmo
