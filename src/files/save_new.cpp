#include "files/save_new.h"

#include <QFileInfo>

#include "files/icon_writer.h"
#include "files/picture_import.h"
#include "platform/file_io.h"

namespace tesmo {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Anything at `path` that a save would replace (or fail to replace: a folder).
bool SomethingExistsAt(const QString& path) {
  return KindOfPath(ToNativePath(path)) != PathKind::kMissing;
}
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
  // Not QFile::encodeName: it would turn the bytes of a name that is not UTF-8
  // (kept as lone surrogates since the name was read) into U+FFFD.
  return LocalBytesFromPath(path).toStdString();
#endif
}

SaveOutcome SaveIconAs(CommonDialog& dlg, const Editor& editor, Document& doc) {
  dlg.CancelError = true;
  dlg.Filter = kIconFilter;
  dlg.FileName = ProposedSaveName(dlg.FileName);
  try {
    dlg.ShowSave();
  } catch (const DialogCancelled&) {
    return SaveOutcome::kCancelled;
  }
  if (dlg.FileTitle.isEmpty() || dlg.FileName.isEmpty()) return SaveOutcome::kCancelled;

  const QString fileName = dlg.FileName;
  // A device, fifo or socket is never replaced by an icon: say so before
  // asking whether to overwrite it.
  if (KindOfPath(ToNativePath(fileName)) == PathKind::kSpecial) {
    dlg.MsgBox(fileName + QStringLiteral(" を保存できませんでした。") + kCrLf +
                   QStringLiteral("通常のファイルではありません (デバイス、FIFO またはソケット)。"),
               MsgButtons::kOk, MsgIcon::kWarning, doc.Caption());
    return SaveOutcome::kFailed;
  }
  // The existing file is not deleted first: the writer replaces it only once
  // the new icon is completely on disk.
  if (SomethingExistsAt(fileName)) {
    const int answer = dlg.MsgBox(fileName + QStringLiteral(" は既に存在します。") + kCrLf +
                                      QStringLiteral("上書きしますか?"),
                                  MsgButtons::kYesNo, MsgIcon::kWarning, kSaveTitle);
    if (answer != kMsgYes) return SaveOutcome::kDeclined;
  }

  std::string reason;
  if (!WriteIconFile(ToNativePath(fileName), editor.icon(), editor.background,
                     IconForm::kAlphaAndMask, &reason)) {
    dlg.MsgBox(fileName + QStringLiteral(" を保存できませんでした。") + kCrLf +
                   QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size())),
               MsgButtons::kOk, MsgIcon::kWarning, doc.Caption());
    return SaveOutcome::kFailed;
  }
  doc.DocTitle = dlg.FileTitle;
  doc.DocPath = fileName;
  return SaveOutcome::kSaved;
}

void NewIcon(CommonDialog& dlg, Editor& editor, Document& doc) {
  const int answer = dlg.MsgBox(QStringLiteral("現在の編集を保存しますか?"),
                                MsgButtons::kYesNoCancel, MsgIcon::kWarning, doc.Caption());
  if (answer != kMsgYes && answer != kMsgNo) return;
  // The user asked to keep this work: without a save it must not be cleared.
  if (answer == kMsgYes && SaveIconAs(dlg, editor, doc) != SaveOutcome::kSaved) return;
  editor.ReplaceIcon(Image32::Filled(kWhite));
}

}  // namespace tesmo
