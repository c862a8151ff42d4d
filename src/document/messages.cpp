#include "document/messages.h"

namespace tesmo {

QString OverwriteQuestion(const QString& path) {
  return path + QStringLiteral(" は既に存在します。") + kCrLf + QStringLiteral("上書きしますか?");
}

QString NotSavedText(const QString& path, const QString& reason) {
  return path + QStringLiteral(" を保存できませんでした。") + kCrLf + reason;
}

QString NotSavedText(const QString& path, const std::string& systemReason) {
  // The system's words come in the locale's encoding.
  return NotSavedText(path, QString::fromLocal8Bit(systemReason.data(),
                                                   static_cast<qsizetype>(systemReason.size())));
}

QString PngRejectedText(const QString& caption) {
  return caption + QStringLiteral(" では読み込めないファイルです");
}

}  // namespace tesmo
