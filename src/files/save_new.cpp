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

QString ProposedSaveName(const QString& path) {
  if (path.size() >= 4 && path.at(path.size() - 4) == QLatin1Char('.')) {
    return path.left(path.size() - 4);
  }
  return path;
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

SaveOutcome SaveIconAs(Dialogs& dialogs, const Editor& editor, Document& doc) {
  // The trimmed name stays the proposal even when this dialog is cancelled.
  doc.proposedPath = ProposedSaveName(doc.proposedPath);
  const std::optional<QString> chosen = dialogs.AskSavePath(doc.proposedPath, kIconFilter);
  if (!chosen || chosen->isEmpty()) return SaveOutcome::kCancelled;
  const QString path = *chosen;
  doc.proposedPath = path;
  const QString fileName = QFileInfo(path).fileName();
  if (fileName.isEmpty()) return SaveOutcome::kCancelled;  // a folder, no file name

  // A device, fifo or socket is never replaced by an icon: say so before
  // asking whether to overwrite it.
  if (KindOfPath(ToNativePath(path)) == PathKind::kSpecial) {
    dialogs.Ask(
        path + QStringLiteral(" を保存できませんでした。") + kCrLf +
            QStringLiteral("通常のファイルではありません (デバイス、FIFO またはソケット)。"),
        doc.Caption(), MessageButtons::kOk, MessageIcon::kWarning);
    return SaveOutcome::kFailed;
  }
  // The existing file is not deleted first: the writer replaces it only once
  // the new icon is completely on disk.
  if (SomethingExistsAt(path)) {
    const Answer answer = dialogs.Ask(
        path + QStringLiteral(" は既に存在します。") + kCrLf + QStringLiteral("上書きしますか?"),
        kOverwriteTitle, MessageButtons::kYesNo, MessageIcon::kWarning);
    if (answer != Answer::kYes) return SaveOutcome::kDeclined;
  }

  std::string reason;
  if (!WriteIconFile(ToNativePath(path), editor.icon(), editor.background,
                     IconForm::kAlphaAndMask, &reason)) {
    dialogs.Ask(path + QStringLiteral(" を保存できませんでした。") + kCrLf +
                    QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size())),
                doc.Caption(), MessageButtons::kOk, MessageIcon::kWarning);
    return SaveOutcome::kFailed;
  }
  doc.title = fileName;
  doc.savePath = path;
  return SaveOutcome::kSaved;
}

void StartNewIcon(Dialogs& dialogs, Editor& editor, Document& doc) {
  const Answer answer = dialogs.Ask(QStringLiteral("現在の編集を保存しますか?"), doc.Caption(),
                                    MessageButtons::kYesNoCancel, MessageIcon::kWarning);
  if (answer != Answer::kYes && answer != Answer::kNo) return;
  // The user asked to keep this work: without a save it must not be cleared.
  if (answer == Answer::kYes && SaveIconAs(dialogs, editor, doc) != SaveOutcome::kSaved) return;
  editor.ReplaceIcon(Image32::Filled(kWhite));
}

}  // namespace tesmo
