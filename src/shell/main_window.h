#pragma once
// `Form1`: the one window of the editor. It lays out every control, runs the
// start-up, hands the user's presses, moves, clicks and keys to the editing
// core and the files layer, and shows what they hold.

#include <QLabel>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "editor/editor.h"
#include "files/document.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/opener.h"
#include "shell/canvas_widget.h"
#include "shell/controls.h"

namespace tesmo {

class WindowAccessibility;

// The banner text: "Ver. ", the major number, ".", the minor number with at
// least two digits, and five spaces.
QString BannerText(int major, int minor);

// The 16 palette colours, in cell order.
inline constexpr std::array<Colour, 16> kPalette = {
    0x00000000, 0x00800000, 0x00008000, 0x00808000, 0x00000080, 0x00800080, 0x00008080, 0x00C0C0C0,
    0x00808080, 0x00FF0000, 0x0000FF00, 0x00FFFF00, 0x000000FF, 0x00FF00FF, 0x0000FFFF, 0x00FFFFFF};

// When the desktop cannot open the manual or the maker's page: what could not
// be opened, then the path or address to open by hand.
inline const QString kHelpNotOpenedText =
    QStringLiteral("説明書を開けませんでした。\r\nブラウザで次のファイルを開いてください:\r\n");
inline const QString kHomePageNotOpenedText = QStringLiteral(
    "ホームページを開けませんでした。\r\nブラウザで次のアドレスを開いてください:\r\n");

// Where a window of `window`'s size opens inside the screen's `available`
// area: centred on each axis where it fits, else at that axis's start.
QPoint PlaceInside(const QRect& available, const QSize& window);

// The save dialog's first proposal: `title` in the desktop folder, or in the
// home folder when there is no desktop folder (never a relative name).
QString SaveDialogStartName(const QString& desktopFolder, const QString& homeFolder,
                            const QString& title);

inline const QString kPasteErrorText =
    QStringLiteral("Error480 画像エラーです。貼り付ける画像が大きすぎるなどが原因です");

// Maps the link-notice font's name to a Japanese Gothic that is installed.
void InstallFontSubstitutions();

// What the window uses of the world outside. Null members get the real thing
// (Qt's dialogs, the system clipboard, the desktop's opener); tests pass fakes.
// The objects passed in must outlive the window.
struct ShellServices {
  Dialogs* dialog = nullptr;
  Clipboard* clipboard = nullptr;
  Opener* opener = nullptr;
};

class MainWindow : public QWidget, public EditorHost {
 public:
  // Lays the window out and runs the start-up with the given command-line text,
  // all but the import of a picture it names (see OpenCommandLinePicture).
  explicit MainWindow(const QString& commandLineText, const ShellServices& services = {});
  ~MainWindow() override;
  // The last step of the start-up: a command line that is neither empty nor
  // the link-mode keyword names a picture to import, with its question. Run
  // from the event loop, before the window is first shown.
  void OpenCommandLinePicture();

  Editor& editor() { return editor_; }
  Document& document() { return doc_; }
  Dialogs& dialog() { return *dialog_; }
  const QString& commandLineText() const { return commandLine_; }
  const QString& dataDir() const { return dataDir_; }
  CanvasWidget* canvas() const { return canvas_; }
  // A control by its name ("Picture1", "CommandOption5", "Label13", "LabelPos0"...).
  QWidget* control(const QString& name) const;
  // The colour last chosen through `PictureOther` (stored, never shown).
  Colour pictureOtherColour() const { return otherColour_; }
  bool highlightVisible() const;
  QRect highlightRect() const;

  // The handlers, as the controls call them (public so tests can drive them).
  void ToolbarClick(int index);
  void ToolClick(int tool);
  void PalettePress(int index, int button);
  void OtherColourPress(int button);
  void BackgroundColourPress(int button);
  void ShowHighlight(QWidget* button);
  void HideHighlight();
  // A key seen by the window before any control; true if it was one of ours.
  bool KeyDown(int keyCode, int shift);
  // A drop on the window, the canvas or its shadow: its first file is opened.
  void OpenDroppedFiles(const QMimeData* mime);
  // Brings every view up to date with the core: canvas, actual size, swatches,
  // readout, marker and caption.
  void RefreshViews();

  // EditorHost
  void PutClipboard(const Bitmap& picture) override;
  ClipboardPicture TakeClipboard() override;
  void ShowPasteError() override;

  // Qt's key to the core's key code (0 for keys the core never sees).
  static int VirtualKey(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildLayout();
  void StartUp();
  void InitPalette();
  void SetCaption();
  QLabel* AddCaption(const QString& name, const QString& text, int x, int y);

  Editor editor_;
  Document doc_;
  QString commandLine_;
  QString dataDir_;
  Colour otherColour_ = kWhite;

  std::unique_ptr<Dialogs> ownDialog_;
  std::unique_ptr<Clipboard> ownClipboard_;
  std::unique_ptr<Opener> ownOpener_;
  Dialogs* dialog_;
  Clipboard* clipboard_;
  Opener* opener_;

  QLabel* labelVVer_ = nullptr;
  QLabel* labelLnk_ = nullptr;
  ColourBox* label3_ = nullptr;
  ColourBox* pCol_ = nullptr;
  ColourBox* pCol2_ = nullptr;
  std::array<ColourBox*, 16> palette_{};
  ColourBox* labelHaikei_ = nullptr;
  SunkenSurface* pictureOther_ = nullptr;
  SunkenSurface* pictureHaikei_ = nullptr;
  ActualSizeView* picture2_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  std::array<QLabel*, 2> labelPos_{};
  std::array<ImageButton*, 8> tools_{};
  FrameOverlay* shapeImg_ = nullptr;
  MaskOverlay* shapeCMask_ = nullptr;
  // Last, so it goes first: what it tells reads the state above.
  std::unique_ptr<WindowAccessibility> accessibility_;
};

}  // namespace tesmo
