#pragma once
// Every text the document commands show the user: file filters, questions,
// warnings and the link-mode notice, in one place. Line breaks are CR LF, as
// in every message box of the editor.

#include <QString>
#include <string>

#include "platform/dialogs.h"

namespace tesmo {

inline const QString kCrLf = QStringLiteral("\r\n");

// ---- the document ----
inline const QString kUntitled = QStringLiteral("無題");
inline const QString kCaptionSuffix = QStringLiteral(" - Tesmo[purlo softZelvo]");

// ---- file dialogs ----
inline const FileFilter kIconFilter{QStringLiteral("アイコンファイル"), {QStringLiteral("*.ico")}};
inline const FileFilter kPictureFilter{
    QStringLiteral("ピクチャ"),
    {QStringLiteral("*.ico"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
     QStringLiteral("*.png"), QStringLiteral("*.gif")}};

// ---- Save and New ----
// Title of the question before an existing file is replaced: 保, two
// ideographic spaces, 存.
inline const QString kOverwriteTitle = QStringLiteral("保\u3000\u3000存");
QString OverwriteQuestion(const QString& path);
inline const QString kSaveCurrentWorkQuestion = QStringLiteral("現在の編集を保存しますか?");
// "<path> を保存できませんでした。" and, on the next line, why (the system's
// words, or what the target is).
QString NotSavedText(const QString& path, const QString& reason);
QString NotSavedText(const QString& path, const std::string& systemReason);
inline const QString kNotRegularFileText =
    QStringLiteral("通常のファイルではありません (デバイス、FIFO またはソケット)。");

// ---- picture import ----
inline const QString kUnreadableText = QStringLiteral("読み込めません");
// A PNG the reader refuses: the caption, then " では読み込めないファイルです".
QString PngRejectedText(const QString& caption);
// How to stretch the picture: Yes smooths, No stretches as it is. The text
// names the No button, so the question's buttons must read はい and いいえ.
inline const QString kStretchTitle = QStringLiteral("画像読込");
inline const QString kStretchQuestion = QStringLiteral("綺麗な伸縮で読み込みますか?") + kCrLf +
                                        QStringLiteral("[いいえ]の場合、そのまま伸縮して読み込みます");
// With the keys that press them, as the buttons of the user's language have.
inline const ButtonTexts kStretchButtons{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};

// ---- link mode ----
inline const QString kLinkNotice = QStringLiteral("[ Kelvaneに置くアイコン画像を作成 ]");

}  // namespace tesmo
