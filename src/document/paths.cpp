/*
 * Moves paths between the forms the system, the dialogs and Qt give them: Linux file-name bytes
 * round-trip through QString with each byte that is not valid UTF-8 escaped as a lone surrogate,
 * while Windows paths pass as UTF-8. Every path read from the command line, a dialog or a raw
 * "file:" URI goes through PathFromLocalBytes or PathFromNative, and every path given to the file
 * layer goes back out through ToNativePath or LocalBytesFromPath. The remaining helpers test what
 * lies at a path and derive the title, the save proposal and the accepted-extension check from it.
 */
#include "document/paths.h"

#include <algorithm>

#include "system/file_io.h"

namespace tesmo {

// UTF-8 is decoded one sequence at a time; on any fault only the first byte is escaped as U+DC00 +
// byte, and decoding resumes at the next byte, so the bytes 61 FF 62 give "a", U+DCFF, "b".
QString PathFromLocalBytes(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    unsigned c = p[i];
    int len = 0;
    char32_t cp = 0, min = 0;
    if (c < 0x80) {
      out.append(QChar(static_cast<char16_t>(c)));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    }
    // A continuation byte (80..BF) or F8..FF as lead leaves len at 0 and is invalid, as is a
    // sequence running past the end.
    bool valid = len > 0 && i + len <= n;
    for (int k = 1; valid && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        valid = false;
      else
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms fail the min test: C0 80 decodes to 0, below 0x80, so both bytes come out
    // escaped, as U+DCC0 and U+DC80.
    if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      // c is at least 0x80 here, so every escape lies in DC80..DCFF, the range LocalBytesFromPath
      // turns back into one byte.
      out.append(QChar(static_cast<char16_t>(0xDC00 + c)));
      ++i;
      continue;
    }
    // U+1F600 becomes D83D DE00: 0xF600 >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200.
    if (cp >= 0x10000) {
      out.append(QChar(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))));
      out.append(QChar(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))));
    } else {
      out.append(QChar(static_cast<char16_t>(cp)));
    }
    i += len;
  }
  return out;
}

// Each UTF-16 unit or surrogate pair is encoded as UTF-8, except DC80..DCFF, which become the
// single byte they escaped; any other unpaired surrogate goes through put as a three-byte form.
QByteArray LocalBytesFromPath(const QString& path) {
  QByteArray out;
  out.reserve(path.size());
  auto put = [&out](char32_t cp) {
    if (cp < 0x80) {
      out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.append(static_cast<char>(0xC0 | (cp >> 6)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.append(static_cast<char>(0xE0 | (cp >> 12)));
      out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.append(static_cast<char>(0xF0 | (cp >> 18)));
      out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  for (qsizetype i = 0; i < path.size(); ++i) {
    char16_t u = path[i].unicode();
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, the inverse of the split in
    // PathFromLocalBytes.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
      char16_t lo = path[i + 1].unicode();
      put(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out.append(static_cast<char>(u - 0xDC00));  // a byte that was not UTF-8
    } else {
      put(u);
    }
  }
  return out;
}

QString LocalPathFromUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // The fully encoded path holds only ASCII, so toLatin1 loses nothing before the escapes are
  // decoded to bytes.
  QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  return PathFromLocalBytes(QByteArray::fromPercentEncoding(encoded));
}

QString LocalPathFromUri(const QByteArray& uri) {
  QByteArray u = uri.trimmed();
  if (!u.startsWith("file:")) return {};
  u = u.mid(5);
  if (u.startsWith("//")) {
    qsizetype slash = u.indexOf('/', 2);
    if (slash < 0) return {};
    QByteArray host = u.mid(2, slash - 2);
    if (!host.isEmpty() && host != "localhost") return {};
    u = u.mid(slash);
  }
  if (!u.startsWith('/')) return {};
  return PathFromLocalBytes(QByteArray::fromPercentEncoding(u));
}

QByteArray FirstUri(const QByteArray& uriList) {
  // Splitting on LF and trimming drops the CR of each CR LF line; a list of only comments or blank
  // lines gives an empty array.
  for (const QByteArray& line : uriList.split('\n')) {
    QByteArray t = line.trimmed();
    if (!t.isEmpty() && !t.startsWith('#')) return t;
  }
  return {};
}

bool PictureFileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const PathKind kind = KindOfPath(LocalBytesFromPath(path).toStdString());
  // Devices, fifos and sockets count too, so such a path reaches the picture reader.
  return kind == PathKind::kRegular || kind == PathKind::kSpecial;
}

bool HasAcceptedExtension(const QString& path) {
  static const QStringList kAccepted = {
      QStringLiteral(".bmp"), QStringLiteral(".BMP"), QStringLiteral(".jpg"), QStringLiteral(".JPG"),
      QStringLiteral(".gif"), QStringLiteral(".GIF"), QStringLiteral(".ico"), QStringLiteral(".ICO"),
      QStringLiteral(".png"), QStringLiteral(".PNG")};
  if (path.size() < 4) return false;
  // ".Png" is refused, and so is "x.jpeg", whose last four characters carry no dot.
  return kAccepted.contains(path.right(4));  // QStringList::contains is case-sensitive
}

QString CommandLineText(const QStringList& args) {
  return args.join(QLatin1Char(' '));
}

QString RemoveQuotes(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('"'));
  return out;
}

QString PictureTitle(const QString& path) {
#ifdef _WIN32
  // The later of the two separators wins, so "C:\pics/cat.png" gives "cat.png".
  const qsizetype cut =
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#else
  // A backslash is an ordinary character of a Linux file name.
  const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#endif
  return cut < 0 ? path : path.mid(cut + 1);
}

std::string ToNativePath(const QString& path) {
#ifdef _WIN32
  return path.toStdString();  // the Windows file functions take UTF-8
#else
  // Not QFile::encodeName: it would turn the bytes of a name that is not UTF-8
  // (kept as lone surrogates since the name was read) into U+FFFD.
  return LocalBytesFromPath(path).toStdString();
#endif
}

QString PathFromNative(const std::string& path) {
#ifdef _WIN32
  return QString::fromStdString(path);
#else
  return PathFromLocalBytes(QByteArray::fromStdString(path));
#endif
}

QStringList ProgramArgumentPaths(int argc, char** argv) {
  QStringList paths;
  for (const std::string& argument : ProgramArguments(argc, argv)) paths << PathFromNative(argument);
  return paths;
}

bool SomethingExistsAt(const QString& path) {
  return KindOfPath(ToNativePath(path)) != PathKind::kMissing;
}

QString ProposedSaveName(const QString& path) {
  // Only a dot in exactly the fourth-last place is cut: "pic.jpeg" stays whole and ".ico" becomes
  // empty.
  if (path.size() >= 4 && path.at(path.size() - 4) == QLatin1Char('.')) {
    return path.left(path.size() - 4);
  }
  return path;
}

}  // namespace tesmo
