/*
 * Implements the common dialog's questions on Qt's static dialogs, each modal over parent_. Show
 * chooses the colour dialog or a file dialog by kind and writes through its reference arguments
 * only when the user confirms. MsgBox maps a button set onto a QMessageBox and its result onto the
 * kMsg codes.
 */
#include "platform/qt_dialog.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "editor/image.h"

namespace tesmo {

QString ToQtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Parts are read two at a time, so a last description with no pattern part is dropped, and an
  // empty filter gives an empty string. Example: "Icons (*.ico)|*.ico;*.cur|All|*.*" gives "Icons
  // (*.ico *.cur);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    if (desc.endsWith(QLatin1Char(')'))) {
      const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
      if (open >= 0) desc = desc.left(open).trimmed();
    }
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
  }
  return out.join(QStringLiteral(";;"));
}

bool QtDialog::Show(Kind kind, QString& path, std::uint32_t& colour) {
  if (kind == Kind::kColor) {
    // Without the start flag the dialog opens on white, whatever colour holds.
    const QColor start =
        (Flags & kFlagColorStartFromColor) ? QColor::fromRgb(ToArgb(colour)) : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(start, parent_);
    // A cancelled colour dialog gives an invalid QColor, and colour is left unchanged.
    if (!chosen.isValid()) return false;
    colour = FromArgb(chosen.rgb());
    return true;
  }
  const QString qtFilter = ToQtFilter(Filter);
  QString chosen;
  if (kind == Kind::kOpen) {
    chosen = QFileDialog::getOpenFileName(parent_, QString(), path, qtFilter);
  } else {
    // The save command asks its own overwrite question.
    chosen = QFileDialog::getSaveFileName(parent_, QString(), path, qtFilter, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
  }
  // Qt returns an empty name on cancel, and path keeps what it held.
  if (chosen.isEmpty()) return false;
  path = chosen;
  return true;
}

int QtDialog::MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == MsgButtons::kYesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == MsgButtons::kYesNoCancel) {
    set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  QMessageBox box(icon == MsgIcon::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  shown, set, parent_);
  // Makes Escape press Cancel in the three-button box.
  if (buttons == MsgButtons::kYesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
  const int result = box.exec();
  switch (result) {
    case QMessageBox::Yes:
      return kMsgYes;
    case QMessageBox::No:
      return kMsgNo;
    case QMessageBox::Cancel:
      return kMsgCancel;
    default:
      break;
  }
  // Closed some other way: the safest answer each set has.
  if (buttons == MsgButtons::kYesNo) return kMsgNo;
  if (buttons == MsgButtons::kYesNoCancel) return kMsgCancel;
  return kMsgOk;
}

}  // namespace tesmo
