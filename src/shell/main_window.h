#pragma once
// The one window of the editor. It lays out every control, runs the start-up,
// hands the user's presses, moves, clicks and keys to the editing core and
// the files layer, and shows what they hold.

#include <QLabel>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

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
  // Lays the window out and runs the start-up with the given command-line text
  // (CommandLineText of the program's arguments), all but the import of a
  // picture it names (see OpenCommandLinePicture).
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

  // EditorHost
  // The one way the window's views follow the core: the canvas, the
  // actual-size view, the swatches, the readout, the tool marker and what
  // assistive technology hears.
  void EditorChanged(const EditorChanges& changes) override;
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
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildLayout();
  // Tab and Shift+Tab through the toolbar, the tool buttons, the palette, the
  // two colour choosers and the canvas, in reading order; Space and Return
  // press; the arrows move within a group of buttons.
  void SetUpKeyboardAccess();
  void MoveFocusWithin(const std::vector<QWidget*>& group, QWidget* from, Qt::Key arrow);
  // The window keeps its one size: a maximised or full-screen state, asked
  // for by a title bar or by the compositor, is answered by going back.
  void KeepFixedSize(Qt::WindowState requested);
  void StartUp();
  void ShowCaption();
  void OpenHelpPage();
  void OpenHomePage();
  // The colour dialog, starting from `start`; nullopt when cancelled (or
  // when it fails).
  std::optional<Colour> AskColour(Colour start);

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
  ColourSurface* toolBand_ = nullptr;
  QLabel* linkModeNotice_ = nullptr;
  ColourSurface* primarySwatch_ = nullptr;
  ColourSurface* secondarySwatch_ = nullptr;
  std::vector<ColourSurface*> paletteCells_;
  ColourSurface* backgroundSwatch_ = nullptr;
  QLabel* columnReadout_ = nullptr;
  QLabel* rowReadout_ = nullptr;
  FrameOverlay* toolMarker_ = nullptr;
  MaskOverlay* hoverHighlight_ = nullptr;
  ColourSurface* otherColourChooser_ = nullptr;
  ColourSurface* actualSizeBackground_ = nullptr;
  ActualSizeView* actualSizeView_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  bool followsWindowState_ = false;
  // The groups the arrows move within: toolbar, tools, palette, colour choosers.
  std::vector<std::vector<QWidget*>> focusGroups_;
  // Last, so it goes first: what it tells reads the state above.
  std::unique_ptr<WindowAccessibility> accessibility_;
};

}  // namespace tesmo
