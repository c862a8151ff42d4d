#include "document/messages.h"

#include <QDir>

namespace tesmo {

// Paths are shown as the system writes them: with backslashes on Windows,
// whatever separators the file dialog or the program's folder came with.
QString OverwriteQuestion(const QString& path) {
  return QDir::toNativeSeparators(path) + QStringLiteral(" は既に存在します。") + kCrLf +
         QStringLiteral("上書きしますか?");
}

QString NotSavedText(const QString& path, const QString& reason) {
  return QDir::toNativeSeparators(path) + QStringLiteral(" を保存できませんでした。") + kCrLf +
         reason;
}

QString NotSavedText(const QString& path, const std::string& systemReason) {
  const auto size = static_cast<qsizetype>(systemReason.size());
#ifdef _WIN32
  // The file layer turns the system's wide-character words into UTF-8 (the
  // ANSI code page could not hold every language's).
  return NotSavedText(path, QString::fromUtf8(systemReason.data(), size));
#else
  // The system's words come in the locale's encoding.
  return NotSavedText(path, QString::fromLocal8Bit(systemReason.data(), size));
#endif
}

QString PngRejectedText(const QString& caption) {
  return caption + QStringLiteral(" では読み込めないファイルです");
}

}  // namespace tesmo
