#pragma once
// Picture import: the Open command, dropped files and the command-line path
// all end in ImportPicture, which loads the picture, names the document
// after it, asks how to stretch, and puts the centred square scaled to 32×32
// into the editor's image (no undo snapshot; the canvas is rebuilt). No
// widgets here: the questions come through Dialogs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include "document/document.h"
#include "editor/editor.h"
#include "platform/dialogs.h"

namespace tesmo {

// ---- commands ----
// Imports `path` when a file exists there and its extension is accepted;
// otherwise does nothing (dropped files and the command line).
void OpenIfAcceptedPicture(Dialogs& dialogs, Editor& editor, Document& doc, const QString& path);
// The last step of the start-up: a command-line text (CommandLineText) that
// is neither empty nor the link-mode keyword names a picture; its quotes are
// removed, then OpenIfAcceptedPicture.
void OpenCommandLinePicture(Dialogs& dialogs, Editor& editor, Document& doc,
                            const QString& commandLineText);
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
