#pragma once
// The one dialog object of the window (`CommonDialog1`): open, save and colour
// dialogs whose properties keep their values from one use to the next, and the
// message boxes. The window uses the Qt implementation; tests script it.

#include <QString>
#include <cstdint>

namespace tesmo {

// Message box buttons and results.
enum class MsgButtons { kOk, kYesNo, kYesNoCancel };
enum class MsgIcon { kNone, kWarning };
inline constexpr int kMsgOk = 1;
inline constexpr int kMsgCancel = 2;
inline constexpr int kMsgYes = 6;
inline constexpr int kMsgNo = 7;

// Flags
inline constexpr int kFlagColorStartFromColor = 1;  // colour dialog: start from `Color`
inline constexpr int kFlagHideReadOnly = 4;         // open dialog: no read-only box

// A cancelled dialog while `CancelError` is on.
struct DialogCancelled {};

class CommonDialog {
 public:
  virtual ~CommonDialog() = default;

  // Properties; they keep their values between uses.
  QString FileName;
  QString FileTitle;
  QString Filter = QStringLiteral("アイコンファイル (*.ico)|*.ico");
  int Flags = 0;
  std::uint32_t Color = 0;  // 0x00BBGGRR
  bool CancelError = false;

  // Show the dialog (modal). With `CancelError` on, a cancel throws
  // DialogCancelled and leaves the properties as they were; with it off, a
  // cancelled file dialog leaves `FileName` empty.
  void ShowOpen() { Run(Kind::kOpen); }
  void ShowSave() { Run(Kind::kSave); }
  void ShowColor() { Run(Kind::kColor); }

  // A modal message box; `text` uses CR LF line breaks. Returns kMsgOk,
  // kMsgCancel, kMsgYes or kMsgNo.
  virtual int MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) = 0;

 protected:
  enum class Kind { kOpen, kSave, kColor };
  // Shows the dialog. Returns false on cancel. On success a file dialog sets
  // `path` to the chosen full path, the colour dialog sets `colour`.
  virtual bool Show(Kind kind, QString& path, std::uint32_t& colour) = 0;

 private:
  void Run(Kind kind);
};

}  // namespace tesmo
