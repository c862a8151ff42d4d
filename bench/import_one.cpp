// One picture through the editor's own import command (LoadPictureFile: the
// load, the question answered, the fitting into the editor's image), for
// bench/bad_files.sh, which times each run and takes its peak memory.
//   import_one FILE [--plain]
// Prints "imported", or the message the import showed. Exit status 0.

#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "files/document.h"
#include "files/picture_import.h"
#include "platform/common_dialog.h"

namespace {

// Answers the stretching question and records the last message shown.
class AnsweringDialog : public tesmo::CommonDialog {
 public:
  explicit AnsweringDialog(bool halftone) : halftone_(halftone) {}
  int MsgBox(const QString& text, tesmo::MsgButtons buttons, tesmo::MsgIcon,
             const QString&) override {
    if (buttons == tesmo::MsgButtons::kYesNo) {
      asked = true;
      return halftone_ ? tesmo::kMsgYes : tesmo::kMsgNo;
    }
    message = text;
    return tesmo::kMsgOk;
  }
  bool asked = false;
  QString message;

 protected:
  bool Show(Kind, QString&, std::uint32_t&) override { return false; }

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
  AnsweringDialog dialog(!plain);
  tesmo::Editor editor;
  tesmo::Document doc;
  tesmo::LoadPictureFile(dialog, editor, doc, tesmo::PathFromLocalBytes(QByteArray(argv[1])));
  if (dialog.asked && dialog.message.isEmpty())
    std::printf("imported\n");
  else
    std::printf("%s\n", dialog.message.toUtf8().constData());
  return 0;
}
