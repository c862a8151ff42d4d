#pragma once
// The document's name and path, and the window caption built from them.

#include <QString>
#include <functional>

namespace tesmo {

inline const QString kCaptionSuffix = QStringLiteral(" - Tesmo[purlo softZelvo]");

struct Document {
  QString DocTitle = QStringLiteral("無題");  // shown in the caption
  QString DocPath;                            // where the icon is written
  // Shows a new caption at once; the window sets it. Commands that go on to
  // ask the user something after renaming the document call it through
  // Retitle, so the question comes up under the new name.
  std::function<void(const QString& caption)> showCaption;

  // The window caption: always `DocTitle` followed by the suffix.
  QString Caption() const { return DocTitle + kCaptionSuffix; }
  // Sets `DocTitle` and shows the new caption.
  void Retitle(const QString& title) {
    DocTitle = title;
    if (showCaption) showCaption(Caption());
  }
};

}  // namespace tesmo
