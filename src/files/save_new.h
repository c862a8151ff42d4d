#pragma once
// The Save and New commands of the toolbar. The window sets its caption from
// the document afterwards.

#include <QString>
#include <string>

#include "editor/editor.h"
#include "files/document.h"
#include "platform/dialogs.h"

namespace tesmo {

inline const FileFilter kIconFilter{QStringLiteral("アイコンファイル"), {QStringLiteral("*.ico")}};
// Title of the question before an existing file is replaced: 保, two
// ideographic spaces, 存.
inline const QString kOverwriteTitle = QStringLiteral("保\u3000\u3000存");

// The name the save dialog proposes: `path` without its last four characters
// when the fourth from the end is "." (cat.png → cat), else unchanged.
QString ProposedSaveName(const QString& path);

// How a Save ended.
enum class SaveOutcome {
  kSaved,      // the icon is in the file
  kCancelled,  // the save dialog was cancelled, or gave no name
  kDeclined,   // the user would not replace the existing file
  kFailed,     // the file could not be written (the user was told)
};

// The Save As command. Asks for a file name, proposing the document's
// proposed path without its extension, asks before replacing an existing
// file, and writes the icon there in the form every reader shows
// (IconForm::kAlphaAndMask; safely: a failed write leaves the old file as it
// was). The chosen name is used as it is: no extension is added. On success
// the document's title and save path name the new file; on failure a warning
// names the file and the system's reason, and they keep naming the last file
// written. A cancelled dialog ends silently. Whatever the outcome, the next
// file dialog proposes the name this one ended with.
SaveOutcome SaveIconAs(Dialogs& dialogs, const Editor& editor, Document& doc);

// The New command: offers to save the current work, then clears the image to
// white. Cancel ends it; so does a Yes whose save does not happen (cancelled,
// declined or failed), which leaves the image, the document and the undo
// snapshot as they were. The undo snapshot and the document survive New.
void StartNewIcon(Dialogs& dialogs, Editor& editor, Document& doc);

// A path as the file functions of safe_file.h and icon_writer.h take it. On
// Linux every byte of a name that is not UTF-8 comes back as it was (see
// LocalBytesFromPath).
std::string ToNativePath(const QString& path);

}  // namespace tesmo
