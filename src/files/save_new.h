#pragma once
// The Save and New commands of the toolbar. Both report nothing to their
// caller; the window sets its caption from the document afterwards.

#include <QString>
#include <string>

#include "editor/editor.h"
#include "files/document.h"
#include "platform/common_dialog.h"

namespace tesmo {

inline const QString kIconFilter = QStringLiteral("アイコンファイル (*.ico)|*.ico");
// Title of the overwrite question: 保, two ideographic spaces, 存.
inline const QString kSaveTitle = QStringLiteral("保\u3000\u3000存");

// The name the save dialog proposes: `fileName` without its last four
// characters when the fourth from the end is "." (cat.png → cat), else unchanged.
QString ProposedSaveName(const QString& fileName);

// How a Save ended.
enum class SaveOutcome {
  kSaved,      // the icon is in the file
  kCancelled,  // the save dialog was cancelled, or gave no name
  kDeclined,   // the user would not replace the existing file
  kFailed,     // the file could not be written (the user was told)
};

// Asks for a file name, asks before replacing an existing file, and writes the
// icon there in the form every reader shows (IconForm::kAlphaAndMask; safely: a
// failed write leaves the old file as it was). On success `DocTitle` and
// `DocPath` name the new file; on failure a warning names the file and the
// system's reason, and they keep naming the last file written. A cancelled
// dialog ends silently.
SaveOutcome SaveIconAs(CommonDialog& dlg, const Editor& editor, Document& doc);

// Offers to save the current work, then clears the image to white. Cancel
// ends it; so does a Yes whose save does not happen (cancelled, declined or
// failed), which leaves the image, the document and the undo snapshot as they
// were. The undo snapshot, the document and the dialog's name survive New.
void NewIcon(CommonDialog& dlg, Editor& editor, Document& doc);

// A path as the file functions of safe_file.h and icon_writer.h take it. On
// Linux every byte of a name that is not UTF-8 comes back as it was (see
// LocalBytesFromPath).
std::string ToNativePath(const QString& path);

}  // namespace tesmo
