#pragma once
// Dialogs for tests: file and colour dialogs answer from a script, and every
// message box is recorded and answered from a queue.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace tesmo::test {

struct RecordedMessage {
  QString text;
  QString title;
  MessageButtons buttons;
  MessageIcon icon;
  ButtonTexts buttonTexts;
};

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { kNone, kSave, kOpen, kColour };

  // Next answers of the file and colour dialogs; std::nullopt means "cancel".
  // An empty queue cancels.
  std::deque<std::optional<QString>> fileAnswers;
  std::deque<std::optional<Colour>> colourAnswers;
  // Next answers of message boxes; an empty queue answers OK, or Yes.
  std::deque<Answer> messageAnswers;

  std::vector<RecordedMessage> messages;
  // Called as each message box comes up (e.g. to look at the window then).
  std::function<void(const RecordedMessage&)> onMessage;
  // The file and colour dialogs shown: how many, and what the last one was.
  int dialogsShown = 0;
  Kind lastKindShown = Kind::kNone;
  QString lastProposedPath;    // by the last file dialog
  FileFilter lastFilterShown;  // by the last file dialog
  Colour lastColourShown = 0;  // the start of the last colour dialog

  std::optional<QString> AskSavePath(const QString& proposed, const FileFilter& filter) override {
    return FileDialog(Kind::kSave, proposed, filter);
  }
  std::optional<QString> AskOpenPath(const QString& proposed, const FileFilter& filter) override {
    return FileDialog(Kind::kOpen, proposed, filter);
  }
  std::optional<Colour> AskColour(Colour start) override {
    Shown(Kind::kColour);
    lastColourShown = start;
    return Next(colourAnswers);
  }
  using Dialogs::Ask;
  Answer Ask(const QString& text, const QString& title, MessageButtons buttons, MessageIcon icon,
             const ButtonTexts& texts) override {
    messages.push_back({text, title, buttons, icon, texts});
    if (onMessage) onMessage(messages.back());
    if (messageAnswers.empty()) {
      return buttons == MessageButtons::kOk ? Answer::kOk : Answer::kYes;
    }
    const Answer a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
  }

 private:
  void Shown(Kind kind) {
    ++dialogsShown;
    lastKindShown = kind;
  }
  std::optional<QString> FileDialog(Kind kind, const QString& proposed, const FileFilter& filter) {
    Shown(kind);
    lastProposedPath = proposed;
    lastFilterShown = filter;
    return Next(fileAnswers);
  }
  // The next answer, taken from the queue. The value is moved out of its
  // optional, never the optional copied: copying an optional QString makes
  // GCC warn, in optimised builds, that its data may be used uninitialised.
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    if (!answers.front().has_value()) {
      answers.pop_front();
      return std::nullopt;
    }
    T value = std::move(*answers.front());
    answers.pop_front();
    return value;
  }
};

}  // namespace tesmo::test
