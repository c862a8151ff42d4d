// One picture through the editor's own import (ImportPicture, as the Open
// command runs it, the stretching question answered) or through paste (the
// file's bytes offered on a clipboard as the type its name gives, decoded
// the way paste decodes them). Prints the milliseconds and the resident
// megabytes the operation added at its peak, and what became of it; used by
// bench/bad_file_costs.sh, one process per picture. Nothing passes or fails.
//
// Usage: bad_file_import import-halftone|import-plain|paste FILE

#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "files/clipboard_picture.h"
#include "files/document.h"
#include "files/picture_import.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"

namespace {

long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

// Answers the stretching question and records any other message.
class AnsweringDialogs : public tesmo::Dialogs {
 public:
  explicit AnsweringDialogs(tesmo::Answer answer) : answer_(answer) {}
  QString message;
  std::optional<QString> AskSavePath(const QString&, const tesmo::FileFilter&) override {
    return std::nullopt;
  }
  std::optional<QString> AskOpenPath(const QString&, const tesmo::FileFilter&) override {
    return std::nullopt;
  }
  std::optional<tesmo::Colour> AskColour(tesmo::Colour) override { return std::nullopt; }
  tesmo::Answer Ask(const QString& text, const QString&, tesmo::MessageButtons buttons,
                    tesmo::MessageIcon) override {
    if (buttons == tesmo::MessageButtons::kOk) {
      message = text;
      return tesmo::Answer::kOk;
    }
    return answer_;
  }

 private:
  tesmo::Answer answer_;
};

QString PasteType(const QString& path) {
  const QString lower = path.toLower();
  if (lower.endsWith(QStringLiteral(".bmp"))) return QStringLiteral("image/bmp");
  if (lower.endsWith(QStringLiteral(".gif"))) return QStringLiteral("image/gif");
  if (lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg")))
    return QStringLiteral("image/jpeg");
  return QStringLiteral("image/png");  // icons and the rest: offered as PNG data
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s import-halftone|import-plain|paste FILE\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string mode = argv[1];
  const QString path = QString::fromLocal8Bit(argv[2]);
  std::string outcome;
  std::function<void()> op;
  AnsweringDialogs dialogs(mode == "import-plain" ? tesmo::Answer::kNo : tesmo::Answer::kYes);
  tesmo::Editor editor;
  tesmo::Document doc;
  QByteArray bytes;
  if (mode == "paste") {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 2;
    bytes = f.readAll();
    op = [&] {
      QMimeData mime;
      mime.setData(PasteType(path), bytes);
      const tesmo::ClipboardPicture p =
          tesmo::PastePictureFromMimeData(&mime, tesmo::DecodePastedPicture);
      outcome = p.status == tesmo::ClipboardPicture::Status::kPicture
                    ? std::to_string(p.picture.width) + "x" + std::to_string(p.picture.height)
                : p.status == tesmo::ClipboardPicture::Status::kTooLarge ? "too large"
                                                                         : "no picture";
    };
  } else if (mode == "import-halftone" || mode == "import-plain") {
    op = [&] {
      tesmo::ImportPicture(dialogs, editor, doc, path);
      outcome = dialogs.message.isEmpty() ? "imported" : "refused";
    };
  } else {
    return 2;
  }
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // restart the high-water mark
  const long before = StatusKb("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  op();
  const auto t1 = std::chrono::steady_clock::now();
  const long peak = StatusKb("VmHWM:");
  std::printf("%.1f %.1f %s\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              static_cast<double>(peak - before) / 1024.0, outcome.c_str());
  return 0;
}
