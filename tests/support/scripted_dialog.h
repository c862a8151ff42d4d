#pragma once
// A CommonDialog for tests: file and colour dialogs answer from a script, and
// every message box is recorded and answered from a queue.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/common_dialog.h"

namespace tesmo::test {

struct RecordedMessage {
  QString text;
  MsgButtons buttons;
  MsgIcon icon;
  QString title;
};

class ScriptedDialog : public CommonDialog {
 public:
  // Next answers of the file and colour dialogs; std::nullopt means "cancel".
  std::deque<std::optional<QString>> fileAnswers;
  std::deque<std::optional<std::uint32_t>> colourAnswers;
  // Next answers of message boxes (kMsgYes, ...); an empty queue answers OK/Yes.
  std::deque<int> msgAnswers;

  std::vector<RecordedMessage> messages;
  // Called as each message box comes up (e.g. to look at the window then).
  std::function<void(const RecordedMessage&)> onMessage;
  int dialogsShown = 0;
  QString lastProposedName;  // FileName when the last file dialog opened
  QString lastFilterShown;   // Filter when the last dialog opened
  int lastFlagsShown = 0;
  std::uint32_t lastColourShown = 0;

  int MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override {
    messages.push_back({text, buttons, icon, title});
    if (onMessage) onMessage(messages.back());
    if (msgAnswers.empty()) return buttons == MsgButtons::kOk ? kMsgOk : kMsgYes;
    int a = msgAnswers.front();
    msgAnswers.pop_front();
    return a;
  }

 protected:
  bool Show(Kind kind, QString& path, std::uint32_t& colour) override {
    ++dialogsShown;
    lastProposedName = path;
    lastFilterShown = Filter;
    lastFlagsShown = Flags;
    lastColourShown = colour;
    if (kind == Kind::kColor) {
      if (colourAnswers.empty()) return false;
      auto a = colourAnswers.front();
      colourAnswers.pop_front();
      if (!a) return false;
      colour = *a;
      return true;
    }
    if (fileAnswers.empty()) return false;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    if (!a) return false;
    path = *a;
    return true;
  }
};

}  // namespace tesmo::test
