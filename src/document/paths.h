#pragma once
// Paths as the user and the system give them, and as the file functions take
// them: file names that are bytes (Linux) or UTF-16 (Windows), the command
// line, dropped URIs, the names dialogs propose, and the document's title.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <string>

namespace tesmo {

// File names are bytes on Linux and need not be valid UTF-8. These keep every
// byte: valid UTF-8 becomes its characters, every other byte b the lone
// surrogate U+DC00 + b, and back again, so any name survives the trip
// through a QString.
QString PathFromLocalBytes(const QByteArray& bytes);
QByteArray LocalBytesFromPath(const QString& path);
// A path as the file functions of system/ and files/ take it, and back. On Linux every
// byte of a name that is not UTF-8 comes back as it was (see
// LocalBytesFromPath); on Windows it is UTF-8.
std::string ToNativePath(const QString& path);
QString PathFromNative(const std::string& path);
// The program's arguments (without its own name) as paths: every byte kept on
// Linux, the wide command line on Windows (system/file_io.h's
// ProgramArguments).
QStringList ProgramArgumentPaths(int argc, char** argv);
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
// Anything at `path` that a save would replace (or fail to replace: a folder).
bool SomethingExistsAt(const QString& path);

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
// The name the save dialog proposes: `path` without its last four characters
// when the fourth from the end is "." (cat.png → cat), else unchanged.
QString ProposedSaveName(const QString& path);

}  // namespace tesmo
