#pragma once
// The common dialog on Qt's own dialogs: file dialogs, the colour dialog and
// message boxes, all modal over the given parent window.

#include <QString>

#include "platform/common_dialog.h"

class QWidget;

namespace tesmo {

// "desc|pattern;pattern|desc|pattern" to Qt's "desc (pattern pattern);;..."
// form. A description that already ends in its own "(...)" loses it, so the
// patterns are listed once.
QString ToQtFilter(const QString& filter);

class QtDialog : public CommonDialog {
 public:
  explicit QtDialog(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  int MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;

 protected:
  bool Show(Kind kind, QString& path, std::uint32_t& colour) override;

 private:
  QWidget* parent_;
};

}  // namespace tesmo
