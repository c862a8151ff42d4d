#pragma once
// The questions on Qt's own dialogs: file dialogs, the colour dialog and
// message boxes, all modal over the given parent window.

#include <QString>

#include "platform/dialogs.h"

class QWidget;

namespace tesmo {

// A filter as Qt's file dialogs take it: "description (pattern pattern)".
QString ToQtFilter(const FileFilter& filter);

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  std::optional<QString> AskSavePath(const QString& proposed, const FileFilter& filter) override;
  std::optional<QString> AskOpenPath(const QString& proposed, const FileFilter& filter) override;
  std::optional<Colour> AskColour(Colour start) override;
  using Dialogs::Ask;
  Answer Ask(const QString& text, const QString& title, MessageButtons buttons, MessageIcon icon,
             const ButtonTexts& texts) override;

 private:
  QWidget* parent_;
};

}  // namespace tesmo
