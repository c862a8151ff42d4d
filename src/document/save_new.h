#pragma once
// The Save and New commands of the toolbar. The window sets its caption from
// the document afterwards.

#include "document/document.h"
#include "editor/editor.h"
#include "platform/dialogs.h"

namespace tesmo {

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

}  // namespace tesmo
