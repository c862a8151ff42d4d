#pragma once
// The questions the editor puts to the user: which file to save to or open,
// which colour to use, and message boxes. Every question is modal and its
// answer is a value: a cancelled file or colour dialog answers std::nullopt.
// Nothing is kept from one question to the next; what must carry over (the
// name the next file dialog proposes) belongs to the document. The window
// uses QtDialogs; tests script the answers.

#include <QString>
#include <QStringList>
#include <optional>

#include "editor/image.h"

namespace tesmo {

// The files a file dialog lists: a description ("アイコンファイル") and the
// name patterns it stands for ("*.ico").
struct FileFilter {
  QString description;
  QStringList patterns;
  bool operator==(const FileFilter&) const = default;
};

// The buttons a message box offers, and the one the user pressed.
enum class MessageButtons { kOk, kYesNo, kYesNoCancel };
enum class MessageIcon { kNone, kWarning };
enum class Answer { kOk, kCancel, kYes, kNo };

// The texts of a message box's Yes and No buttons, for a question that names
// its buttons ("[いいえ]の場合…"), so they read as the question says in every
// language. Empty: the texts of the user's language, as Qt gives them.
struct ButtonTexts {
  QString yes;
  QString no;
  bool operator==(const ButtonTexts&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The save dialog, proposing the full path `proposed`. It asks nothing
  // about an existing file: the caller does. The chosen path, or nullopt.
  virtual std::optional<QString> AskSavePath(const QString& proposed, const FileFilter& filter) = 0;
  // The open dialog, starting at the full path `proposed`. The chosen path,
  // or nullopt.
  virtual std::optional<QString> AskOpenPath(const QString& proposed, const FileFilter& filter) = 0;
  // The colour dialog, starting from `start`. The confirmed colour, or
  // nullopt.
  virtual std::optional<Colour> AskColour(Colour start) = 0;
  // A message box; `text` breaks lines with CR LF. A box closed without a
  // button answers its safest one: OK, No, or Cancel.
  virtual Answer Ask(const QString& text, const QString& title, MessageButtons buttons,
                     MessageIcon icon, const ButtonTexts& texts) = 0;
  // The same with the buttons in the user's language.
  Answer Ask(const QString& text, const QString& title, MessageButtons buttons,
             MessageIcon icon) {
    return Ask(text, title, buttons, icon, ButtonTexts{});
  }
};

}  // namespace tesmo
