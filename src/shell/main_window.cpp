#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <algorithm>
#include <string_view>

#include "document/link_mode.h"
#include "document/paths.h"
#include "document/picture_import.h"
#include "document/save_new.h"
#include "files/clipboard_picture.h"
#include "platform/qt_dialogs.h"
#include "shell/accessibility.h"
#include "shell/catalogue.h"
#include "shell/qt_input.h"
#include "shell/window_pictures.h"
#include "tesmo/version.h"

namespace tesmo {

namespace {

constexpr int kClientWidth = 798;
constexpr int kClientHeight = 573;
constexpr Colour kWindowColour = 0x00C0FFC0;
constexpr Colour kBannerColour = 0x00404040;
constexpr Colour kBannerText = 0x00C0FFC0;
constexpr Colour kToolBandColour = 0x0080FF80;
constexpr Colour kLinkTextColour = 0x00808000;
constexpr Colour kShadowColour = 0x00808000;
constexpr Colour kMarkerColour = 0x00808000;
constexpr Colour kHighlightColour = 0x0080FFFF;
const QString kLinkFontName = QStringLiteral("ＭＳ Ｐゴシック");

QColor Qc(Colour c) {
  return QColor::fromRgb(ToArgb(c));
}

// The banner keeps its trailing spaces: the text ends five spaces short of the
// right edge, as its caption says (a plain label would align the last glyph).
class BannerLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qc(kBannerColour));
    p.setPen(Qc(kBannerText));
    p.setFont(font());
    const QFontMetrics fm(font());
    const int x = width() - fm.horizontalAdvance(text());
    p.drawText(x, fm.ascent(), text());
  }
};

QRect ToolButtonRect(Tool tool) {
  return ToolButtonOf(tool).rect.ToQRect();
}

// A button's picture: resources/buttons/PICTURE.png, baked into the program.
QImage ButtonPicture(const char* picture) {
  const QString name = QStringLiteral("buttons/") + QString::fromLatin1(picture);
  return WindowPicture(name);
}

// The captions over the colours and the actual-size view: black text on the
// window, sized to the text unless a width is given (then centred in it).
struct CaptionEntry {
  const char* name;
  const char* text;
  int left;
  int top;
  int centredWidth;
};
constexpr CaptionEntry kCaptions[] = {
    {"chosenColoursCaption", "選択色", 252, 72, 0}, {"leftButtonCaption", "左：", 224, 96, 0},
    {"rightButtonCaption", "右：", 224, 120, 0},    {"otherColourCaption", "他の色", 508, 72, 0},
    {"backgroundCaption", "背景色", 552, 72, 0},    {"actualSizeCaption", "実サイズ", 609, 168, 78},
};

// Where the other controls stand, in window pixels, in the order they are
// made (later ones lie on top).
constexpr int kBannerHeight = 64;
constexpr QRect kCanvasRect(206, 170, kCanvasSize + 2, kCanvasSize + 2);
struct Placement {
  const char* name;
  QRect rect;
};
constexpr Placement kPlacements[] = {
    {"toolBand", {0, 64, 801, 89}},
    {"versionBanner", {0, 0, kClientWidth, kBannerHeight}},
    {"linkModeNotice", {0, 0, 703, 12}},
    {"primarySwatch", {248, 88, 49, 25}},
    {"secondarySwatch", {248, 112, 49, 25}},
    {"backgroundSwatch", {552, 88, 49, 49}},
    {"canvasShadow", kCanvasRect.translated(8, 8)},
    {"otherColourChooser", {504, 88, 49, 49}},
    {"actualSizeBackground", {608, 184, 81, 81}},
    {"actualSizeView", {632, 208, kIconSize, kIconSize}},
    {"canvas", kCanvasRect},
};
// The pointer's cell, column and row, sized to the text like the captions.
const QPoint kColumnReadoutPlace(144, 168);
const QPoint kRowReadoutPlace(168, 168);

// Names `control` and puts it where kPlacements says.
template <typename Control>
Control* Place(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  for (const Placement& p : kPlacements) {
    if (std::string_view(name) == p.name) control->setGeometry(p.rect);
  }
  return control;
}

QLabel* AddCaption(QWidget* parent, const QString& name, const QString& text, QPoint place) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->move(place);
  l->adjustSize();
  return l;
}

}  // namespace

QPoint PlaceInside(const QRect& available, const QSize& window) {
  // Centred on each axis where the window fits; where it does not, its top or
  // left edge (and with it the title bar) stays on the screen.
  const int x = available.left() + std::max(0, (available.width() - window.width()) / 2);
  const int y = available.top() + std::max(0, (available.height() - window.height()) / 2);
  return QPoint(x, y);
}

QString SaveDialogStartName(const QString& desktopFolder, const QString& homeFolder,
                            const QString& title) {
  // A minimal install may have no desktop folder; the home folder is then the
  // place to propose, never a relative name that lands in the working folder.
  QString folder = desktopFolder;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = homeFolder;
  if (folder.isEmpty() || QDir::isRelativePath(folder)) folder = QDir::rootPath();
  return QDir(folder).filePath(title);
}

QString BannerText(int major, int minor) {
  return QStringLiteral("Ver. %1.%2     ").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(kLinkFontName,
                             {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                              QStringLiteral("Noto Sans CJK JP")});
}

MainWindow::MainWindow(const QString& commandLineText, const ShellServices& services)
    : editor_(this), commandLine_(commandLineText) {
  // The name first: assistive technology knows the window by it.
  setObjectName(QStringLiteral("mainWindow"));
  // Before anything asks for an interface of the controls.
  InstallAccessibleFactory();
  if (services.dialog) {
    dialog_ = services.dialog;
  } else {
    ownDialog_ = std::make_unique<QtDialogs>(this);
    dialog_ = ownDialog_.get();
  }
  if (services.clipboard) {
    clipboard_ = services.clipboard;
  } else {
    ownClipboard_ = std::make_unique<SystemClipboard>();
    clipboard_ = ownClipboard_.get();
  }
  if (services.opener) {
    opener_ = services.opener;
  } else {
    ownOpener_ = std::make_unique<DesktopOpener>();
    opener_ = ownOpener_.get();
  }

  setWindowTitle(QStringLiteral("Tesmo[purlo softZelvo]"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qc(kWindowColour));
  setPalette(pal);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setAcceptDrops(true);
  // The window holds the focus until Tab gives it to a control (it is no
  // stop of Tab's itself); a control passes every key it does not answer on
  // to keyPressEvent, so the editing keys work whatever has the focus.
  setFocusPolicy(Qt::ClickFocus);
  QIcon icon;
  for (const QImage& size : WindowPictures(u"app")) icon.addPixmap(QPixmap::fromImage(size));
  if (!icon.isNull()) setWindowIcon(icon);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(PlaceInside(screen->availableGeometry(), size()));
  }
  // The caption follows the document at once, also in the middle of a command
  // that goes on to ask something (the import's stretch question).
  doc_.showCaption = [this](const QString&) { ShowCaption(); };

  InstallFontSubstitutions();
  BuildLayout();
  SetUpKeyboardAccess();
  setFocus();  // no control shows a focus until the keyboard moves it
  accessibility_ = std::make_unique<WindowAccessibility>(
      *this, editor_,
      WindowActions{[this](Tool tool) { ChooseTool(tool); },
                    [this](int cell, MouseButton b) { PressPaletteCell(cell, b); },
                    [this](MouseButton b) { PressBackgroundSwatch(b); },
                    [this](MouseButton b) { PressOtherColourChooser(b); }});
  StartUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildLayout() {
  // Creation order is stacking order: the bands at the back, then captions,
  // colours, buttons and the window's overlays, then the surfaces on top.
  toolBand_ = Place(new ColourSurface(this, kToolBandColour, 0), "toolBand");
  toolBand_->setMouseTracking(true);

  versionBanner_ =
      Place(new BannerLabel(BannerText(kVersionMajor, kVersionMinor), this), "versionBanner");
  versionBanner_->setMouseTracking(true);

  linkModeNotice_ = Place(new QLabel(this), "linkModeNotice");
  linkModeNotice_->setAlignment(Qt::AlignCenter);
  QFont noticeFont(kLinkFontName, 9);
  noticeFont.setBold(true);
  linkModeNotice_->setFont(noticeFont);
  {
    QPalette p = linkModeNotice_->palette();
    p.setColor(QPalette::WindowText, Qc(kLinkTextColour));
    linkModeNotice_->setPalette(p);
  }
  linkModeNotice_->hide();

  for (const CaptionEntry& c : kCaptions) {
    QLabel* l = AddCaption(this, QString::fromLatin1(c.name), QString::fromUtf8(c.text),
                           QPoint(c.left, c.top));
    if (c.centredWidth > 0) {
      l->setFixedWidth(c.centredWidth);
      l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
  }

  // The colour choosers report their presses; the swatches only show.
  primarySwatch_ = Place(new ColourSurface(this, editor_.primary(), 1), "primarySwatch");
  secondarySwatch_ = Place(new ColourSurface(this, editor_.secondary(), 1), "secondarySwatch");
  const std::span<const PaletteColour> palette = PaletteColours();
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    auto* cell = new ColourSurface(this, palette[static_cast<std::size_t>(i)].colour, 1);
    cell->setObjectName(PaletteCellName(i));
    cell->setGeometry(PaletteCellRect(i));
    cell->onPress = [this, i](Qt::MouseButton b) { PressPaletteCell(i, ToMouseButton(b)); };
    paletteCells_.push_back(cell);
  }
  backgroundSwatch_ = Place(new ColourSurface(this, editor_.background(), 1), "backgroundSwatch");
  backgroundSwatch_->onPress = [this](Qt::MouseButton b) {
    PressBackgroundSwatch(ToMouseButton(b));
  };

  Place(new ColourSurface(this, kShadowColour, 0), "canvasShadow");

  columnReadout_ =
      AddCaption(this, QStringLiteral("columnReadout"), QStringLiteral("-"), kColumnReadoutPlace);
  rowReadout_ =
      AddCaption(this, QStringLiteral("rowReadout"), QStringLiteral("-"), kRowReadoutPlace);

  for (const CommandButton& entry : CommandButtons()) {
    auto* b = new ImageButton(this, ButtonPicture(entry.picture));
    b->setObjectName(QString::fromLatin1(entry.control));
    b->setGeometry(entry.rect.ToQRect());
    b->setToolTip(QString::fromUtf8(entry.toolTip));
    const Command command = entry.command;
    b->onClick = [this, command] { RunCommand(command); };
    b->onHover = [this, b] { ShowHoverHighlight(b); };
  }
  for (const ToolButton& entry : ToolButtons()) {
    auto* b = new ImageButton(this, ButtonPicture(entry.picture));
    b->setObjectName(QString::fromLatin1(entry.control));
    b->setGeometry(entry.rect.ToQRect());
    const Tool tool = entry.tool;
    b->onClick = [this, tool] { ChooseTool(tool); };
    b->onHover = [this, b] { ShowHoverHighlight(b); };
  }
  toolMarker_ = new FrameOverlay(this, kMarkerColour, 5);
  toolMarker_->setObjectName(QStringLiteral("toolMarker"));
  toolMarker_->setGeometry(ToolButtonRect(editor_.tool()));
  // Takes the rectangle of the button it marks when it shows.
  hoverHighlight_ = new MaskOverlay(this, kHighlightColour);
  hoverHighlight_->setObjectName(QStringLiteral("hoverHighlight"));
  hoverHighlight_->hide();

  otherColourChooser_ = Place(new ColourSurface(this, kWhite, 2), "otherColourChooser");
  otherColourChooser_->SetPicture(QPixmap::fromImage(WindowPicture(u"pictures/hues")));
  otherColourChooser_->onPress = [this](Qt::MouseButton b) {
    PressOtherColourChooser(ToMouseButton(b));
  };
  actualSizeBackground_ =
      Place(new ColourSurface(this, editor_.background(), 2), "actualSizeBackground");
  actualSizeView_ = Place(new ActualSizeView(this), "actualSizeView");
  actualSizeView_->SetImage(editor_.icon());
  canvas_ = Place(new CanvasWidget(this, editor_), "canvas");
  canvas_->onFilesDropped = [this](const QMimeData* m) { OpenDroppedFiles(m); };
}

void MainWindow::SetUpKeyboardAccess() {
  const auto button = [this](const char* name) {
    return static_cast<KeyboardControl*>(control(QString::fromLatin1(name)));
  };
  std::vector<QWidget*> toolbar, tools, palette, colours;
  for (const CommandButton& entry : CommandButtons()) {
    KeyboardControl* b = button(entry.control);
    const Command command = entry.command;
    // The right button does nothing on a toolbar button; Shift+Space neither.
    b->SetKeyboardReachable([this, command](KeyboardPress press) {
      if (press == KeyboardPress::kPrimary) RunCommand(command);
    });
    toolbar.push_back(b);
  }
  // Reading order: the upper row of tool buttons, then the lower one.
  std::vector<const ToolButton*> byPlace;
  for (const ToolButton& entry : ToolButtons()) byPlace.push_back(&entry);
  std::stable_sort(byPlace.begin(), byPlace.end(), [](const ToolButton* a, const ToolButton* b) {
    return a->rect.top < b->rect.top || (a->rect.top == b->rect.top && a->rect.left < b->rect.left);
  });
  for (const ToolButton* entry : byPlace) {
    KeyboardControl* b = button(entry->control);
    const Tool tool = entry->tool;
    b->SetKeyboardReachable([this, tool](KeyboardPress press) {
      if (press == KeyboardPress::kPrimary) ChooseTool(tool);
    });
    tools.push_back(b);
  }
  const auto asButton = [](KeyboardPress press) {
    return press == KeyboardPress::kPrimary ? MouseButton::kLeft : MouseButton::kRight;
  };
  for (int i = 0; i < static_cast<int>(paletteCells_.size()); ++i) {
    ColourSurface* cell = paletteCells_[static_cast<std::size_t>(i)];
    cell->SetKeyboardReachable(
        [this, i, asButton](KeyboardPress press) { PressPaletteCell(i, asButton(press)); });
    palette.push_back(cell);
  }
  otherColourChooser_->SetKeyboardReachable(
      [this, asButton](KeyboardPress press) { PressOtherColourChooser(asButton(press)); });
  backgroundSwatch_->SetKeyboardReachable(
      [this, asButton](KeyboardPress press) { PressBackgroundSwatch(asButton(press)); });
  colours = {otherColourChooser_, backgroundSwatch_};

  focusGroups_ = {std::move(toolbar), std::move(tools), std::move(palette), std::move(colours)};
  std::vector<QWidget*> chain;
  for (std::size_t g = 0; g < focusGroups_.size(); ++g) {
    for (QWidget* w : focusGroups_[g]) {
      chain.push_back(w);
      static_cast<KeyboardControl*>(w)->onArrow = [this, g, w](Qt::Key arrow) {
        MoveFocusWithin(focusGroups_[g], w, arrow);
      };
    }
  }
  canvas_->setFocusPolicy(Qt::StrongFocus);
  chain.push_back(canvas_);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void MainWindow::MoveFocusWithin(const std::vector<QWidget*>& group, QWidget* from, Qt::Key arrow) {
  // The nearest member whose centre lies that way, nearer on the arrow's own
  // axis first; none: the focus stays.
  const QPoint c = from->geometry().center();
  QWidget* best = nullptr;
  long bestCost = 0;
  for (QWidget* w : group) {
    const QPoint d = w->geometry().center() - c;
    int along = 0, across = 0;
    switch (arrow) {
      case Qt::Key_Left: along = -d.x(), across = d.y(); break;
      case Qt::Key_Right: along = d.x(), across = d.y(); break;
      case Qt::Key_Up: along = -d.y(), across = d.x(); break;
      case Qt::Key_Down: along = d.y(), across = d.x(); break;
      default: return;
    }
    if (along <= 0) continue;
    const long cost = along + 4L * std::abs(across);
    if (best == nullptr || cost < bestCost) best = w, bestCost = cost;
  }
  if (best != nullptr) best->setFocus(Qt::OtherFocusReason);
}

void MainWindow::StartUp() {
  // The per-user data folder first, so the link mode's hand-over at close
  // has it whatever happens next.
  dataDir_ = EnsureDataFolder();
  ShowCaption();
  // The save dialog proposes the title in the desktop folder (or, without
  // one, the home folder).
  doc_.proposedPath =
      SaveDialogStartName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                          QDir::homePath(), doc_.title());
  // The link mode shows its notice now; a picture named on the command line
  // is opened once the event loop runs (OpenCommandLinePicture).
  if (IsLinkMode(commandLine_)) {
    linkModeNotice_->setText(kLinkNotice);
    linkModeNotice_->show();
  }
}

void MainWindow::OpenCommandLinePicture() {
  tesmo::OpenCommandLinePicture(*dialog_, editor_, doc_, commandLine_);
}

void MainWindow::ShowCaption() {
  const QString caption = doc_.Caption();
  if (windowTitle() != caption) setWindowTitle(caption);
}

QWidget* MainWindow::control(const QString& name) const {
  return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

bool MainWindow::hoverHighlightVisible() const {
  return !hoverHighlight_->isHidden();
}

QRect MainWindow::hoverHighlightRect() const {
  return hoverHighlight_->geometry();
}

void MainWindow::EditorChanged(const EditorChanges& changes) {
  if (changes.pixels || changes.overlays || changes.pointer) canvas_->SyncWithEditor();
  if (changes.pixels) actualSizeView_->SetImage(editor_.icon());
  if (changes.colours) {
    primarySwatch_->SetColour(editor_.primary());
    secondarySwatch_->SetColour(editor_.secondary());
    backgroundSwatch_->SetColour(editor_.background());
    actualSizeBackground_->SetColour(editor_.background());
  }
  if (changes.pointer) {
    const Cell pointer = editor_.pointerCell();
    const auto showReadout = [this](QLabel* readout, int value) {
      const QString text = editor_.pointerSeen() ? QString::number(value) : QStringLiteral("-");
      if (readout->text() == text) return;
      readout->setText(text);
      readout->adjustSize();
    };
    showReadout(columnReadout_, pointer.column);
    showReadout(rowReadout_, pointer.row);
  }
  if (changes.tool) toolMarker_->setGeometry(ToolButtonRect(editor_.tool()));
  if (accessibility_) accessibility_->EditorChanged(changes);
}

// ---------------------------------------------------------------- commands

void MainWindow::RunCommand(Command command) {
  HideHoverHighlight();
  if (editor_.RunCommand(command)) return;
  // The window's own commands: the core settles a floating block and ends
  // the selection first, and the views show that before a dialog or another
  // program comes up.
  editor_.PrepareForCommand(command);
  switch (command) {
    case Command::kSave:
      SaveIconAs(*dialog_, editor_, doc_);
      break;
    case Command::kOpen:
      OpenPictureFromDialog(*dialog_, editor_, doc_);
      break;
    case Command::kNew:
      StartNewIcon(*dialog_, editor_, doc_);
      break;
    case Command::kHelp:
      OpenHelpPage();
      break;
    case Command::kHomePage:
      OpenHomePage();
      break;
    case Command::kUndo:
    case Command::kCut:
    case Command::kCopy:
    case Command::kPaste:
    case Command::kRotate:
    case Command::kMirrorLeftRight:
    case Command::kMirrorTopBottom:
      break;  // the editing commands, which the core ran above
  }
}

void MainWindow::OpenHelpPage() {
  // The program's folder as it is; the URL carries it as one argument.
  const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/drumo.htm");
  // Nothing opened it (no opener on this desktop, or no browser behind it):
  // say where the manual is.
  opener_->Open(QUrl::fromLocalFile(page), [this, page] {
    dialog_->Ask(kHelpNotOpenedText + QDir::toNativeSeparators(page), windowTitle(),
                 MessageButtons::kOk, MessageIcon::kWarning);
  });
}

void MainWindow::OpenHomePage() {
  const QString address = QString::fromUtf8(kHomePageUrl);
  opener_->Open(QUrl(address), [this, address] {
    dialog_->Ask(kHomePageNotOpenedText + address, windowTitle(), MessageButtons::kOk,
                 MessageIcon::kWarning);
  });
}

void MainWindow::ChooseTool(Tool tool) {
  HideHoverHighlight();
  editor_.SelectTool(tool);
}

// ---------------------------------------------------------------- colours

std::optional<Colour> MainWindow::AskColour(Colour start) {
  return dialog_->AskColour(start);
}

void MainWindow::PressPaletteCell(int index, std::optional<MouseButton> button) {
  if (index < 0 || index >= static_cast<int>(paletteCells_.size())) return;
  editor_.GiveColourToButton(button, paletteCells_[static_cast<std::size_t>(index)]->colour());
}

void MainWindow::PressOtherColourChooser(std::optional<MouseButton> button) {
  // The dialog starts from the primary colour whichever button was pressed;
  // the chooser keeps what was chosen even when no button takes it. A
  // cancelled dialog changes nothing, what the chooser keeps included.
  const std::optional<Colour> chosen = AskColour(editor_.primary());
  if (!chosen) return;
  otherColour_ = *chosen;
  editor_.GiveColourToButton(button, *chosen);
}

void MainWindow::PressBackgroundSwatch(std::optional<MouseButton> button) {
  // The frame around the actual-size view shows the background colour.
  const std::optional<Colour> chosen = AskColour(editor_.background());
  if (!chosen) return;
  editor_.SetBackground(*chosen);
  editor_.GiveColourToButton(button, *chosen);
}

// ---------------------------------------------------------------- hover highlight and keys

void MainWindow::ShowHoverHighlight(QWidget* button) {
  if (hoverHighlight_->geometry() != button->geometry()) {
    hoverHighlight_->setGeometry(button->geometry());
  }
  if (hoverHighlight_->isHidden()) hoverHighlight_->show();
}

void MainWindow::HideHoverHighlight() {
  if (!hoverHighlight_->isHidden()) hoverHighlight_->hide();
}

void MainWindow::PressKey(Key key, Modifiers modifiers) {
  editor_.PressKey(key, modifiers);
}

void MainWindow::OpenDroppedFiles(const QMimeData* mime) {
  if (mime == nullptr) return;
  // A drop can come while a press on the canvas is held (its release then
  // never reaches the canvas): the gesture ends here, before the picture
  // replaces the icon.
  canvas_->ForgetPress();
  // The raw URI list keeps file names that are not UTF-8 as they are.
  const QString uriList = QStringLiteral("text/uri-list");
  if (mime->hasFormat(uriList)) {
    OpenDroppedFile(*dialog_, editor_, doc_, mime->data(uriList));
  } else {
    OpenDroppedFile(*dialog_, editor_, doc_, mime->urls());
  }
}

// ---------------------------------------------------------------- core host

void MainWindow::PutClipboard(const Bitmap& picture) {
  clipboard_->PutPicture(picture);
}

ClipboardPicture MainWindow::TakeClipboard() {
  // The clipboard hands over bytes; Tesmo's own decoders make the picture.
  return TakePastePicture(*clipboard_, DecodePastedPicture);
}

void MainWindow::ShowPasteError() {
  dialog_->Ask(kPasteErrorText, windowTitle(), MessageButtons::kOk, MessageIcon::kWarning);
}

// ---------------------------------------------------------------- events

void MainWindow::keyPressEvent(QKeyEvent* e) {
  const std::optional<Key> key = ToKey(e->key());
  if (!key) {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  PressKey(*key, ToModifiers(e->modifiers()));
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
  // Presses on labels arrive here too; only the bare background counts.
  if (childAt(e->position().toPoint()) != nullptr) return;
  if (!ToMouseButton(e->button())) return;
  editor_.PressOnWindowBackground();
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) {
  QWidget* under = childAt(e->position().toPoint());
  if (under == nullptr || under == versionBanner_ || under == toolBand_) HideHoverHighlight();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasUrls()) return;
  e->acceptProposedAction();
  OpenDroppedFiles(e->mimeData());
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (IsLinkMode(commandLine_)) {
    HandIconToCompanion(*dialog_, editor_, doc_, dataDir_, static_cast<quint64>(winId()));
  }
  e->accept();
}

void MainWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (QWindow* w = windowHandle(); w != nullptr && !followsWindowState_) {
    followsWindowState_ = true;
    // Emitted as the state is asked for, before the compositor answers.
    connect(w, &QWindow::windowStateChanged, this, [this](Qt::WindowState s) { KeepFixedSize(s); });
  }
}

// The window has one size. Some title bars offer to maximise it whatever its
// size hints say (Qt's own on Wayland), and a compositor that maximises a
// window demands exactly its size of it: a window that held on to its own
// size then would be cut off by the compositor. So when a maximised or
// full-screen state is asked for, the size is let go before the compositor
// answers (KeepFixedSize); once the state has come the window asks to be
// back (changeEvent); and only when it is back at its own size does it hold
// that size again (resizeEvent).
void MainWindow::KeepFixedSize(Qt::WindowState requested) {
  if (requested == Qt::WindowMaximized || requested == Qt::WindowFullScreen) {
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void MainWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // After this event, not inside it: the state change is still being made.
    QTimer::singleShot(0, this, [this] {
      setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
      // Where no compositor holds the window to a state's size (X11,
      // Windows), a window that never left its size holds it again at once;
      // on Wayland only the compositor's answer brings it back (resizeEvent).
      const QSize own(kClientWidth, kClientHeight);
      if (size() == own && !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        setFixedSize(own);
      }
    });
  }
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const QSize own(kClientWidth, kClientHeight);
  if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || maximumSize() == own) {
    return;
  }
  if (size() == own) {
    setFixedSize(own);  // back: held again
  } else {
    resize(own);  // a size given while the window was let go: not taken
  }
}

}  // namespace tesmo
