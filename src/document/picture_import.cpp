#include "document/picture_import.h"

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

#include "document/link_mode.h"
#include "document/messages.h"
#include "document/paths.h"
#include "files/import_decode.h"

namespace tesmo {

void OpenIfAcceptedPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path) {
  if (!PictureFileExists(path)) return;
  if (!HasAcceptedExtension(path)) return;
  ImportPicture(dialogs, editor, doc, path);
}

void OpenCommandLinePicture(Dialogs& dialogs, Editor& editor, Document& doc,
                            const QString& commandLineText) {
  if (commandLineText.isEmpty() || IsLinkMode(commandLineText)) return;
  OpenIfAcceptedPicture(dialogs, editor, doc, RemoveQuotes(commandLineText));
}

void OpenDroppedFile(Dialogs& dialogs, Editor& editor, Document& doc, const QByteArray& uriList) {
  const QString path = LocalPathFromUri(FirstUri(uriList));
  if (path.isEmpty()) return;
  OpenIfAcceptedPicture(dialogs, editor, doc, path);
}

void OpenDroppedFile(Dialogs& dialogs, Editor& editor, Document& doc, const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  const QString path = LocalPathFromUrl(urls.first());
  if (path.isEmpty()) return;
  OpenIfAcceptedPicture(dialogs, editor, doc, path);
}

void OpenPictureFromDialog(Dialogs& dialogs, Editor& editor, Document& doc) {
  const std::optional<QString> chosen = dialogs.AskOpenPath(doc.proposedPath, kPictureFilter);
  if (!chosen || chosen->isEmpty()) return;
  // The next dialog starts where the user looked last, opened or not.
  doc.proposedPath = *chosen;
  if (!PictureFileExists(*chosen)) return;
  ImportPicture(dialogs, editor, doc, *chosen);
}

namespace {

void WarnUnreadable(Dialogs& dialogs, const Document& doc) {
  dialogs.Ask(kUnreadableText, doc.Caption(), MessageButtons::kOk, MessageIcon::kWarning);
}

// Names the document after the picture, asks how to stretch, and writes the
// fitted square into the editor. False if the fitting failed (the image is
// then white, as the box drawn before the stretch leaves it).
bool NameAndFitPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path,
                       const StagedPicture& picture) {
  // The caption names the new picture while the question below is showing.
  doc.Retitle(PictureTitle(path));
  doc.proposedPath = path;
  const Answer answer =
      dialogs.Ask(kStretchQuestion, kStretchTitle, MessageButtons::kYesNo, MessageIcon::kNone,
                  kStretchButtons);
  const bool halftone = answer == Answer::kYes;
  std::optional<Image32> fitted = picture.Fit(halftone);
  if (!fitted) {
    editor.ReplaceIcon(Image32::Filled(kWhite));
    return false;
  }
  editor.ReplaceIcon(*fitted);
  return true;
}

}  // namespace

void ImportPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path) {
  try {
    const bool asPng = path.right(4).toLower() == QStringLiteral(".png");
    StageResult staged = StagePictureFile(LocalBytesFromPath(path).toStdString(), asPng);
    if (!staged.fileRead) {
      WarnUnreadable(dialogs, doc);
      return;
    }
    if (staged.error == PictureError::kPngRejected) {
      dialogs.Ask(PngRejectedText(doc.Caption()), doc.Caption(), MessageButtons::kOk,
                  MessageIcon::kWarning);
      return;
    }
    if (staged.error != PictureError::kNone || !staged.picture) {
      WarnUnreadable(dialogs, doc);
      return;
    }
    if (!NameAndFitPicture(dialogs, editor, doc, path, *staged.picture)) {
      WarnUnreadable(dialogs, doc);
    }
  } catch (const std::exception&) {
    // Out of memory or anything else unforeseen ends this import only.
    WarnUnreadable(dialogs, doc);
  }
}

}  // namespace tesmo
