#include "document/save_new.h"

#include <QFileInfo>

#include "document/messages.h"
#include "document/paths.h"
#include "files/icon_writer.h"
#include "system/file_io.h"

namespace tesmo {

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
    dialogs.Ask(NotSavedText(path, kNotRegularFileText), doc.Caption(), MessageButtons::kOk,
                MessageIcon::kWarning);
    return SaveOutcome::kFailed;
  }
  // The existing file is not deleted first: the writer replaces it only once
  // the new icon is completely on disk.
  if (SomethingExistsAt(path)) {
    const Answer answer = dialogs.Ask(OverwriteQuestion(path), kOverwriteTitle,
                                      MessageButtons::kYesNo, MessageIcon::kWarning);
    if (answer != Answer::kYes) return SaveOutcome::kDeclined;
  }

  std::string reason;
  if (!WriteIconFile(ToNativePath(path), editor.icon(), editor.background(),
                     IconForm::kAlphaAndMask, &reason)) {
    dialogs.Ask(NotSavedText(path, reason), doc.Caption(), MessageButtons::kOk,
                MessageIcon::kWarning);
    return SaveOutcome::kFailed;
  }
  doc.Retitle(fileName);
  doc.savePath = path;
  return SaveOutcome::kSaved;
}

void StartNewIcon(Dialogs& dialogs, Editor& editor, Document& doc) {
  const Answer answer = dialogs.Ask(kSaveCurrentWorkQuestion, doc.Caption(),
                                    MessageButtons::kYesNoCancel, MessageIcon::kWarning);
  if (answer != Answer::kYes && answer != Answer::kNo) return;
  // The user asked to keep this work: without a save it must not be cleared.
  if (answer == Answer::kYes && SaveIconAs(dialogs, editor, doc) != SaveOutcome::kSaved) return;
  editor.ReplaceIcon(Image32::Filled(kWhite));
}

}  // namespace tesmo
