/*
 * Runs a dialog through Show and writes its result back into the properties; a cancel either
 * throws or empties the file names.
 */
#include "platform/common_dialog.h"

#include <QFileInfo>

namespace tesmo {

void CommonDialog::Run(Kind kind) {
  // Show works on copies, so a cancel leaves the properties as they were.
  QString path = FileName;
  std::uint32_t colour = Color;
  if (!Show(kind, path, colour)) {
    if (CancelError) throw DialogCancelled{};
    if (kind != Kind::kColor) {
      FileName.clear();
      FileTitle.clear();
    }
    return;
  }
  if (kind == Kind::kColor) {
    Color = colour;
  } else {
    FileName = path;
    FileTitle = QFileInfo(path).fileName();
  }
}

}  // namespace tesmo
