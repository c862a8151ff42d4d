/*
 * Answers the Dialogs questions on Qt's static dialogs, each modal over parent_. Both file dialogs
 * pass their FileFilter through ToQtFilter and turn Qt's empty result into nullopt through
 * ChosenPath, and the colour dialog turns an invalid result into nullopt. Ask builds a QMessageBox
 * for the button set, renames Yes and No when texts are given, and maps the result to an Answer,
 * with a fallback for a box closed without a mapped button.
 */
#include "platform/qt_dialogs.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>

namespace tesmo {

QString ToQtFilter(const FileFilter& filter) {
  // Example: {"アイコンファイル", {"*.ico", "*.cur"}} gives "アイコンファイル (*.ico *.cur)".
  return QStringLiteral("%1 (%2)").arg(filter.description, filter.patterns.join(QLatin1Char(' ')));
}

namespace {

std::optional<QString> ChosenPath(const QString& chosen) {
  // Qt's file dialogs return an empty string when cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

}  // namespace

std::optional<QString> QtDialogs::AskSavePath(const QString& proposed, const FileFilter& filter) {
  // The save command asks its own overwrite question.
  return ChosenPath(QFileDialog::getSaveFileName(parent_, QString(), proposed, ToQtFilter(filter),
                                                 nullptr, QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> QtDialogs::AskOpenPath(const QString& proposed, const FileFilter& filter) {
  return ChosenPath(QFileDialog::getOpenFileName(parent_, QString(), proposed, ToQtFilter(filter)));
}

std::optional<Colour> QtDialogs::AskColour(Colour start) {
  const QColor chosen = QColorDialog::getColor(QColor::fromRgb(ToArgb(start)), parent_);
  if (!chosen.isValid()) return std::nullopt;
  return FromArgb(chosen.rgb());
}

Answer QtDialogs::Ask(const QString& text, const QString& title, MessageButtons buttons,
                      MessageIcon icon, const ButtonTexts& texts) {
  QString shown = text;
  // Each CR LF becomes a single LF before the text is shown.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox::StandardButtons offered = QMessageBox::Ok;
  if (buttons == MessageButtons::kYesNo) offered = QMessageBox::Yes | QMessageBox::No;
  if (buttons == MessageButtons::kYesNoCancel) {
    offered = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  QMessageBox box(icon == MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  shown, offered, parent_);
  if (buttons == MessageButtons::kYesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
  // box.button is null for a button the set lacks (there is no Yes in kOk), so a text for it is
  // ignored, and an empty text keeps Qt's own.
  if (QAbstractButton* yes = box.button(QMessageBox::Yes); yes && !texts.yes.isEmpty()) {
    yes->setText(texts.yes);
  }
  if (QAbstractButton* no = box.button(QMessageBox::No); no && !texts.no.isEmpty()) {
    no->setText(texts.no);
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::kYes;
    case QMessageBox::No:
      return Answer::kNo;
    case QMessageBox::Cancel:
      return Answer::kCancel;
    default:
      break;
  }
  // Closed some other way: the safest answer each set has.
  if (buttons == MessageButtons::kYesNo) return Answer::kNo;
  if (buttons == MessageButtons::kYesNoCancel) return Answer::kCancel;
  return Answer::kOk;
}

}  // namespace tesmo
