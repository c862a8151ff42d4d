#pragma once
// The document: its title and where it was saved, the window caption built
// from the title, and the name the next file dialog proposes.

#include <QString>
#include <functional>

#include "document/messages.h"

namespace tesmo {

class Document {
 public:
  // Shown in the caption: the file's name without its folder.
  const QString& title() const { return title_; }
  QString savePath;  // where the icon was last written
  // The full path the next save or open dialog proposes. The window sets it
  // at start-up; an import names the picture, a file chosen in a dialog names
  // that file, and Save proposes it without a four-character extension.
  QString proposedPath;
  // Shows a new caption at once; the window sets it. Every new title goes
  // through Retitle, so the caption is never stale, and a command that goes
  // on to ask the user something asks under the new name.
  std::function<void(const QString& caption)> showCaption;

  // The window caption: always the title followed by the suffix.
  QString Caption() const { return title_ + kCaptionSuffix; }
  // Sets the title and shows the new caption.
  void Retitle(const QString& newTitle) {
    title_ = newTitle;
    if (showCaption) showCaption(Caption());
  }

 private:
  QString title_ = kUntitled;
};

}  // namespace tesmo
