// One picture through the editor's own import command (ImportPicture: the
// load, the question answered, the fitting into the editor's image), for
// bench/bad_files.sh, which times each run and takes its peak memory.
//   import_one FILE [--plain]
// Prints "imported", or the message the import showed. Exit status 0.

#include <cstdio>
#include <cstring>
#include <optional>

#include "editor/editor.h"
#include "document/document.h"
#include "document/paths.h"
#include "document/picture_import.h"
#include "platform/dialogs.h"

namespace {

// Answers the stretching question and records the last message shown.
class AnsweringDialogs : public tesmo::Dialogs {
 public:
  explicit AnsweringDialogs(bool halftone) : halftone_(halftone) {}
  std::optional<QString> AskSavePath(const QString&, const tesmo::FileFilter&) override {
    return std::nullopt;
  }
  std::optional<QString> AskOpenPath(const QString&, const tesmo::FileFilter&) override {
    return std::nullopt;
  }
  std::optional<tesmo::Colour> AskColour(tesmo::Colour) override { return std::nullopt; }
  using tesmo::Dialogs::Ask;
  tesmo::Answer Ask(const QString& text, const QString&, tesmo::MessageButtons buttons,
                    tesmo::MessageIcon, const tesmo::ButtonTexts&) override {
    if (buttons == tesmo::MessageButtons::kYesNo) {
      asked = true;
      return halftone_ ? tesmo::Answer::kYes : tesmo::Answer::kNo;
    }
    message = text;
    return tesmo::Answer::kOk;
  }
  bool asked = false;
  QString message;

 private:
  bool halftone_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: import_one FILE [--plain]\n");
    return 2;
  }
  const bool plain = argc > 2 && std::strcmp(argv[2], "--plain") == 0;
  AnsweringDialogs dialog(!plain);
  tesmo::Editor editor;
  tesmo::Document doc;
  tesmo::ImportPicture(dialog, editor, doc, tesmo::PathFromLocalBytes(QByteArray(argv[1])));
  if (dialog.asked && dialog.message.isEmpty())
    std::printf("imported\n");
  else
    std::printf("%s\n", dialog.message.toUtf8().constData());
  return 0;
}
