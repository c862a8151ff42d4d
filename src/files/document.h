#pragma once
// The document's name and path, and the window caption built from them.

#include <QString>

namespace tesmo {

inline const QString kCaptionSuffix = QStringLiteral(" - Tesmo[purlo softZelvo]");

struct Document {
  QString DocTitle = QStringLiteral("無題");  // shown in the caption
  QString DocPath;                            // where the icon is written
  // The window caption: always `DocTitle` followed by the suffix.
  QString Caption() const { return DocTitle + kCaptionSuffix; }
};

}  // namespace tesmo
