#pragma once
// The link mode: started by the companion map program with the command line
// "rapo", the editor hands the finished icon back when its window closes, as
// two files in the per-user data folder and a short message to the companion.

#include <QString>
#include <QtGlobal>

#include "document/document.h"
#include "editor/editor.h"
#include "platform/dialogs.h"

namespace tesmo {

inline const QString kLinkKeyword = QStringLiteral("rapo");
inline const QString kLinkIconName = QStringLiteral("tolv.sys");
inline const QString kLinkCopyName = QStringLiteral("vossik.sys");
inline constexpr const char* kLinkMessage = "123_1";

// The per-user data folder the hand-over files go to: the user's data folder
// (XDG data home on Linux; on Windows the application-data folder,
// CSIDL_APPDATA) + the system's separator + the last component of the folder
// holding the program. Created when missing. Needs a QCoreApplication.
QString EnsureDataFolder();

// Link mode is the whole command-line text being exactly "rapo".
bool IsLinkMode(const QString& commandLineText);

// What the window does as it closes in link mode: brings the companion to
// the front, writes the icon to `dataDir`/tolv.sys in the mask-only form the
// companion reads, copies it to `dataDir`/vossik.sys (both replaced safely)
// and tells the companion "123_1" with `windowId` as the sender. Without a
// companion the files are still written and the call returns at once; a hung
// companion holds it up for a few seconds at most. If either file cannot be
// written, a warning names that file and the reason, and nothing after it
// follows: no copy after a failed write, and no message after either failure
// (the companion would take an old file for the new one). The document's save
// path names tolv.sys afterwards when it was written.
void HandIconToCompanion(Dialogs& dialogs, const Editor& editor, Document& doc,
                         const QString& dataDir, quint64 windowId);

}  // namespace tesmo
