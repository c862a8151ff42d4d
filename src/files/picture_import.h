#pragma once
// Picture import: the Open command, dropped files and the command-line path
// all end in ImportPicture, which loads the picture, names the document
// after it, asks how to stretch, and puts the centred square scaled to 32×32
// into the editor's image (no undo snapshot; the canvas is rebuilt). No
// widgets here: the questions come through Dialogs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "editor/editor.h"
#include "files/document.h"
#include "platform/dialogs.h"

namespace tesmo {

inline const FileFilter kPictureFilter{
    QStringLiteral("ピクチャ"),
    {QStringLiteral("*.ico"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
     QStringLiteral("*.png"), QStringLiteral("*.gif")}};

// ---- paths ----
// File names are bytes on Linux and need not be valid UTF-8. These keep every
// byte: valid UTF-8 becomes its characters, every other byte b the lone
// surrogate U+DC00 + b, and back again, so any name survives the trip
// through a QString.
QString PathFromLocalBytes(const QByteArray& bytes);
QByteArray LocalBytesFromPath(const QString& path);
// The local path of a dropped URL; empty when the URL is not a local file.
// QUrl itself turns bytes that are not UTF-8 into U+FFFD, so a drop should
// rather be read from its raw "text/uri-list" data with LocalPathFromUri.
QString LocalPathFromUrl(const QUrl& url);
// The local path of one raw "file:" URI ("file:///a%FF.png",
// "file://localhost/..."), percent escapes decoded to bytes and kept; empty
// for any other URI.
QString LocalPathFromUri(const QByteArray& uri);
// The first entry of a "text/uri-list" (CR LF separated, "#" lines skipped).
QByteArray FirstUri(const QByteArray& uriList);
// A file (anything but a directory) exists at `path`.
bool PictureFileExists(const QString& path);

// The last four characters of `path` are one of .bmp .BMP .jpg .JPG .gif
// .GIF .ico .ICO .png .PNG (case-sensitive).
bool HasAcceptedExtension(const QString& path);
// The command line as one string: the arguments joined with single spaces.
QString CommandLineText(const QStringList& args);
// `text` with every double quote removed.
QString RemoveQuotes(const QString& text);
// The part of `path` after its last "/" (all of it if it has none); on
// Windows "\" separates folders too.
QString PictureTitle(const QString& path);

// ---- commands ----
// Imports `path` when a file exists there and its extension is accepted;
// otherwise does nothing (dropped files and the command line).
void OpenIfAcceptedPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path);
// The command-line path: the arguments (without the program's own path)
// joined, quotes removed, then OpenIfAcceptedPicture. The caller has already
// dealt with an empty command line and the link-mode keyword.
void OpenCommandLineFile(Dialogs& dialogs, Editor& editor, Document& doc, const QStringList& args);
// A drop: only the first file counts, and only if it is a local file. Pass
// the drop's raw "text/uri-list" data so that any file name keeps its bytes.
void OpenDroppedFile(Dialogs& dialogs, Editor& editor, Document& doc, const QByteArray& uriList);
void OpenDroppedFile(Dialogs& dialogs, Editor& editor, Document& doc, const QList<QUrl>& urls);
// The Open command: the open dialog with the picture filter, starting at the
// document's proposed path. A cancel, an empty name or a missing file ends it
// silently; any existing file chosen is imported, whatever its extension.
// The chosen file becomes the proposed path even when it cannot be imported.
void OpenPictureFromDialog(Dialogs& dialogs, Editor& editor, Document& doc);
// Loads and fits `path`. A PNG (".png" in any case) the PNG reader refuses:
// the caption + " では読み込めないファイルです"; any other failure:
// "読み込めません"; both with the warning icon and the caption as title.
// Once the picture is read, the document's title and proposed path name it,
// and the new caption is shown (Document::Retitle) before the stretch
// question; on success the editor's image changes.
void ImportPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path);

}  // namespace tesmo
