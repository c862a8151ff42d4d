#pragma once
// The one window of the editor. It lays out every control, runs the start-up,
// hands the user's presses, moves, clicks and keys to the editing core and
// the files layer, and shows what they hold.

#include <QLabel>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "editor/editor.h"
#include "document/document.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/opener.h"
#include "shell/canvas_widget.h"
#include "shell/controls.h"

namespace tesmo {

class WindowAccessibility;

// The version banner's text: "Ver. ", the major number, ".", the minor number
// with at least two digits, and five spaces.
QString BannerText(int major, int minor);

// The 16 palette colours, in cell order (the classic text-mode order).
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

// Maps the link-mode notice's font name to a Japanese Gothic that is installed.
void InstallFontSubstitutions();

// The object names of the toolbar's and the tool buttons ("saveButton",
// "penToolButton"...) and of the palette's cells ("paletteCell0" to
// "paletteCell15"), by which tests and tools find them.
QString CommandButtonName(Command command);
QString ToolButtonName(Tool tool);
QString PaletteCellName(int index);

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
  // A control by its object name ("canvas", "saveButton", "paletteCell12",
  // "columnReadout"...).
  QWidget* control(const QString& name) const;
  // The colour last chosen through the other-colour chooser: kept, never shown.
  Colour otherColour() const { return otherColour_; }
  bool hoverHighlightVisible() const;
  QRect hoverHighlightRect() const;

  // What the controls report, handled as the window handles them (public so
  // that tests and assistive technology can drive them).
  void RunCommand(Command command);
  void ChooseTool(Tool tool);
  void PressPaletteCell(int index, std::optional<MouseButton> button);
  void PressOtherColourChooser(std::optional<MouseButton> button);
  void PressBackgroundSwatch(std::optional<MouseButton> button);
  void ShowHoverHighlight(QWidget* button);
  void HideHoverHighlight();
  // A key pressed in the window, whichever control has the focus.
  void PressKey(Key key, Modifiers modifiers);
  // A drop on the window, the canvas or its shadow: its first file is opened.
  void OpenDroppedFiles(const QMimeData* mime);
  // Brings every view up to date with the core: canvas, actual size, swatches,
  // readout, tool marker and caption.
  void RefreshViews();

  // EditorHost
  void PutClipboard(const Bitmap& picture) override;
  ClipboardPicture TakeClipboard() override;
  void ShowPasteError() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildLayout();
  void StartUp();
  void ShowCaption();
  void OpenHelpPage();
  void OpenHomePage();
  // A colour chooser's press: the colour dialog starts from `start`; the
  // colour chosen goes to `keeper` and to the button pressed. A cancelled
  // dialog (or one that fails) changes nothing.
  void ChooseColour(Colour start, Colour& keeper, std::optional<MouseButton> button);
  // A colour picked with a button: the left button makes it primary, the
  // right one secondary, any other button changes neither.
  void GiveToButton(std::optional<MouseButton> button, Colour colour);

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

  QLabel* versionBanner_ = nullptr;
  ColourBox* toolBand_ = nullptr;
  QLabel* linkModeNotice_ = nullptr;
  ColourBox* primarySwatch_ = nullptr;
  ColourBox* secondarySwatch_ = nullptr;
  std::array<ColourBox*, kPalette.size()> paletteCells_{};
  ColourBox* backgroundSwatch_ = nullptr;
  QLabel* columnReadout_ = nullptr;
  QLabel* rowReadout_ = nullptr;
  FrameOverlay* toolMarker_ = nullptr;
  MaskOverlay* hoverHighlight_ = nullptr;
  SunkenSurface* otherColourChooser_ = nullptr;
  SunkenSurface* actualSizeBackground_ = nullptr;
  ActualSizeView* actualSizeView_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  // Last, so it goes first: what it tells reads the state above.
  std::unique_ptr<WindowAccessibility> accessibility_;
};

}  // namespace tesmo
