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
constexpr Colour kBandColour = 0x0080FF80;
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

// The toolbar: 48 × 48 buttons along the top, apart from the home page and
// the manual at the right end.
struct ToolbarEntry {
  Command command;
  int left;
  const char* tip;
  const char* picture;
  const char* name;
};
constexpr int kToolbarTop = 16;
constexpr int kToolbarButtonSize = 48;
constexpr ToolbarEntry kToolbar[] = {
    {Command::kNew, 0, "新規", "buttons/new", "newButton"},
    {Command::kOpen, 48, "開く", "buttons/open", "openButton"},
    {Command::kSave, 96, "保存", "buttons/save", "saveButton"},
    {Command::kUndo, 144, "元に戻す", "buttons/undo", "undoButton"},
    {Command::kCut, 192, "切り取り", "buttons/cut", "cutButton"},
    {Command::kCopy, 240, "コピー", "buttons/copy", "copyButton"},
    {Command::kPaste, 288, "貼り付け", "buttons/paste", "pasteButton"},
    {Command::kRotate, 336, "回転", "buttons/rotate", "rotateButton"},
    {Command::kMirrorLeftRight, 384, "左右反転", "buttons/mirror_left_right", "mirrorLeftRightButton"},
    {Command::kMirrorTopBottom, 432, "上下反転", "buttons/mirror_top_bottom", "mirrorTopBottomButton"},
    {Command::kHomePage, 696, "purlo soft♪ホームページへアクセスします", "buttons/home_page",
     "homePageButton"},
    {Command::kHelp, 744, "説明書", "buttons/help", "helpButton"},
};

// The tool buttons: 32 × 32, in two rows on the band below the toolbar.
struct ToolButtonEntry {
  Tool tool;
  int left;
  int top;
  const char* picture;
  const char* name;
};
constexpr int kToolButtonSize = 32;
constexpr ToolButtonEntry kToolButtons[] = {
    {Tool::kPen, 8, 72, "buttons/pen_tool", "penToolButton"},
    {Tool::kSelection, 8, 112, "buttons/selection_tool", "selectionToolButton"},
    {Tool::kLine, 48, 72, "buttons/line_tool", "lineToolButton"},
    {Tool::kFloodFill, 48, 112, "buttons/flood_fill_tool", "floodFillToolButton"},
    {Tool::kRectangle, 88, 72, "buttons/rectangle_tool", "rectangleToolButton"},
    {Tool::kFilledRectangle, 88, 112, "buttons/filled_rectangle_tool", "filledRectangleToolButton"},
    {Tool::kEllipse, 128, 72, "buttons/ellipse_tool", "ellipseToolButton"},
    {Tool::kFilledEllipse, 128, 112, "buttons/filled_ellipse_tool", "filledEllipseToolButton"},
};

const ToolButtonEntry& ToolButtonOf(Tool tool) {
  for (const ToolButtonEntry& t : kToolButtons) {
    if (t.tool == tool) return t;
  }
  return kToolButtons[0];
}

QRect ToolButtonRect(Tool tool) {
  const ToolButtonEntry& t = ToolButtonOf(tool);
  return QRect(t.left, t.top, kToolButtonSize, kToolButtonSize);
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

// The palette: two rows of eight 25 × 25 cells, neighbours sharing their
// border pixel.
QRect PaletteCellRect(int index) {
  const int column = index % 8;
  const int row = index / 8;
  return QRect(312 + 24 * column, 88 + 24 * row, 25, 25);
}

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

QString CommandButtonName(Command command) {
  for (const ToolbarEntry& t : kToolbar) {
    if (t.command == command) return QString::fromLatin1(t.name);
  }
  return QString();
}

QString ToolButtonName(Tool tool) {
  return QString::fromLatin1(ToolButtonOf(tool).name);
}

QString PaletteCellName(int index) {
  return QStringLiteral("paletteCell%1").arg(index);
}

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

  setObjectName(QStringLiteral("mainWindow"));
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
  // The window is the only thing here that takes the focus (every control
  // refuses it), so every key comes to keyPressEvent, also a key sent to a
  // control, which passes it on unanswered.
  setFocusPolicy(Qt::StrongFocus);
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
  accessibility_ = std::make_unique<WindowAccessibility>(*this);
  StartUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildLayout() {
  // Creation order is stacking order: the bands at the back, then captions,
  // colours, buttons and the window's overlays, then the surfaces on top.
  toolBand_ = Place(new ColourBox(this, kBandColour, false), "toolBand");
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
  primarySwatch_ = Place(new ColourBox(this, editor_.primary, true), "primarySwatch");
  secondarySwatch_ = Place(new ColourBox(this, editor_.secondary, true), "secondarySwatch");
  for (int i = 0; i < static_cast<int>(paletteCells_.size()); ++i) {
    auto* cell = new ColourBox(this, kPalette[static_cast<std::size_t>(i)], true);
    cell->setObjectName(PaletteCellName(i));
    cell->setGeometry(PaletteCellRect(i));
    cell->onPress = [this, i](Qt::MouseButton b) { PressPaletteCell(i, ToMouseButton(b)); };
    paletteCells_[static_cast<std::size_t>(i)] = cell;
  }
  backgroundSwatch_ = Place(new ColourBox(this, editor_.background, true), "backgroundSwatch");
  backgroundSwatch_->onPress = [this](Qt::MouseButton b) {
    PressBackgroundSwatch(ToMouseButton(b));
  };

  Place(new ColourBox(this, kShadowColour, false), "canvasShadow");

  columnReadout_ =
      AddCaption(this, QStringLiteral("columnReadout"), QStringLiteral("-"), kColumnReadoutPlace);
  rowReadout_ =
      AddCaption(this, QStringLiteral("rowReadout"), QStringLiteral("-"), kRowReadoutPlace);

  for (const ToolbarEntry& t : kToolbar) {
    auto* b = new ImageButton(this, WindowPicture(QString::fromLatin1(t.picture)));
    b->setObjectName(QString::fromLatin1(t.name));
    b->setGeometry(t.left, kToolbarTop, kToolbarButtonSize, kToolbarButtonSize);
    b->setToolTip(QString::fromUtf8(t.tip));
    const Command command = t.command;
    b->onClick = [this, command] { RunCommand(command); };
    b->onHover = [this, b] { ShowHoverHighlight(b); };
  }
  for (const ToolButtonEntry& t : kToolButtons) {
    auto* b = new ImageButton(this, WindowPicture(QString::fromLatin1(t.picture)));
    b->setObjectName(QString::fromLatin1(t.name));
    b->setGeometry(ToolButtonRect(t.tool));
    const Tool tool = t.tool;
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

  otherColourChooser_ = Place(new SunkenSurface(this, kWhite), "otherColourChooser");
  otherColourChooser_->SetPicture(QPixmap::fromImage(WindowPicture(u"pictures/hues")));
  otherColourChooser_->onPress = [this](Qt::MouseButton b) {
    PressOtherColourChooser(ToMouseButton(b));
  };
  actualSizeBackground_ =
      Place(new SunkenSurface(this, editor_.background), "actualSizeBackground");
  actualSizeView_ = Place(new ActualSizeView(this), "actualSizeView");
  canvas_ = Place(new CanvasWidget(this, editor_), "canvas");
  canvas_->afterEvent = [this] { RefreshViews(); };
  canvas_->onFilesDropped = [this](const QMimeData* m) { OpenDroppedFiles(m); };
}

void MainWindow::StartUp() {
  // The per-user data folder first, so the link mode's hand-over at close
  // has it whatever happens next.
  dataDir_ = EnsureDataFolder();
  doc_.title = QStringLiteral("無題");
  ShowCaption();
  // The save dialog proposes the title in the desktop folder (or, without
  // one, the home folder).
  doc_.proposedPath =
      SaveDialogStartName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                          QDir::homePath(), doc_.title);
  RefreshViews();
  // The link mode shows its notice now; a picture named on the command line
  // is opened once the event loop runs (OpenCommandLinePicture).
  if (IsLinkMode(commandLine_)) {
    linkModeNotice_->setText(kLinkNotice);
    linkModeNotice_->show();
  }
}

void MainWindow::OpenCommandLinePicture() {
  tesmo::OpenCommandLinePicture(*dialog_, editor_, doc_, commandLine_);
  RefreshViews();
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

void MainWindow::RefreshViews() {
  canvas_->SyncWithEditor();
  actualSizeView_->SetImage(editor_.icon());
  primarySwatch_->SetColour(editor_.primary);
  secondarySwatch_->SetColour(editor_.secondary);
  backgroundSwatch_->SetColour(editor_.background);
  actualSizeBackground_->SetBackground(editor_.background);
  const Cell pointer = editor_.pointerCell();
  const auto showReadout = [this](QLabel* readout, int value) {
    const QString text = editor_.pointerSeen() ? QString::number(value) : QStringLiteral("-");
    if (readout->text() == text) return;
    readout->setText(text);
    readout->adjustSize();
  };
  showReadout(columnReadout_, pointer.column);
  showReadout(rowReadout_, pointer.row);
  const QRect marked = ToolButtonRect(editor_.tool());
  if (toolMarker_->geometry() != marked) toolMarker_->setGeometry(marked);
  ShowCaption();
  if (accessibility_) accessibility_->ViewsChanged();
}

// ---------------------------------------------------------------- commands

void MainWindow::RunCommand(Command command) {
  HideHoverHighlight();
  if (editor_.RunCommand(command)) {
    RefreshViews();
    return;
  }
  // The window's own commands: the core settles a floating block and ends
  // the selection first, and the views show that before a dialog or another
  // program comes up.
  editor_.PrepareForCommand(command);
  RefreshViews();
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
    default:
      break;  // the editing commands, which the core ran above
  }
  RefreshViews();
}

void MainWindow::OpenHelpPage() {
  // The program's folder as it is; the URL carries it as one argument.
  const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/drumo.htm");
  if (!opener_->Open(QUrl::fromLocalFile(page))) {
    // No opener on this desktop (xdg-open missing): say where the manual is.
    dialog_->Ask(kHelpNotOpenedText + QDir::toNativeSeparators(page), windowTitle(),
                 MessageButtons::kOk, MessageIcon::kWarning);
  }
}

void MainWindow::OpenHomePage() {
  const QString address = QString::fromUtf8(kHomePageUrl);
  if (!opener_->Open(QUrl(address))) {
    dialog_->Ask(kHomePageNotOpenedText + address, windowTitle(), MessageButtons::kOk,
                 MessageIcon::kWarning);
  }
}

void MainWindow::ChooseTool(Tool tool) {
  HideHoverHighlight();
  editor_.SelectTool(tool);
  RefreshViews();
}

// ---------------------------------------------------------------- colours

void MainWindow::ChooseColour(Colour start, Colour& keeper, std::optional<MouseButton> button) {
  const std::optional<Colour> chosen = dialog_->AskColour(start);
  if (!chosen) return;  // cancelled: nothing changes, what the chooser keeps included
  keeper = *chosen;
  GiveToButton(button, *chosen);
  RefreshViews();
}

void MainWindow::GiveToButton(std::optional<MouseButton> button, Colour colour) {
  if (button == MouseButton::kLeft) editor_.primary = colour;
  if (button == MouseButton::kRight) editor_.secondary = colour;
}

void MainWindow::PressPaletteCell(int index, std::optional<MouseButton> button) {
  if (index < 0 || index >= static_cast<int>(paletteCells_.size())) return;
  GiveToButton(button, paletteCells_[static_cast<std::size_t>(index)]->colour());
  RefreshViews();
}

void MainWindow::PressOtherColourChooser(std::optional<MouseButton> button) {
  // The dialog starts from the primary colour whichever button was pressed;
  // the chooser keeps what was chosen even when no button takes it.
  ChooseColour(editor_.primary, otherColour_, button);
}

void MainWindow::PressBackgroundSwatch(std::optional<MouseButton> button) {
  // A new background colour changes no pixel of the icon: it changes which
  // of them the saved file makes transparent, and the frame around the
  // actual-size view shows it.
  ChooseColour(editor_.background, editor_.background, button);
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
  RefreshViews();
}

void MainWindow::OpenDroppedFiles(const QMimeData* mime) {
  if (mime == nullptr) return;
  // The raw URI list keeps file names that are not UTF-8 as they are.
  const QString uriList = QStringLiteral("text/uri-list");
  if (mime->hasFormat(uriList)) {
    OpenDroppedFile(*dialog_, editor_, doc_, mime->data(uriList));
  } else {
    OpenDroppedFile(*dialog_, editor_, doc_, mime->urls());
  }
  RefreshViews();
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
  RefreshViews();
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

}  // namespace tesmo
