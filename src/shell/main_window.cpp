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

#include "files/clipboard_picture.h"
#include "files/link_mode.h"
#include "files/picture_import.h"
#include "files/save_new.h"
#include "platform/qt_dialogs.h"
#include "shell/accessibility.h"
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

struct ToolbarEntry {
  int index;
  int left;
  const char* tip;
};
constexpr ToolbarEntry kToolbar[] = {
    {11, 0, "新規"},
    {10, 48, "開く"},
    {9, 96, "保存"},
    {3, 144, "元に戻す"},
    {4, 192, "切り取り"},
    {5, 240, "コピー"},
    {6, 288, "貼り付け"},
    {12, 336, "回転"},
    {13, 384, "左右反転"},
    {14, 432, "上下反転"},
    {2, 696, "purlo soft♪ホームページへアクセスします"},
    {1, 744, "説明書"},
};

QPoint ToolButtonPlace(int k) {
  return QPoint(8 + 40 * (k / 2), k % 2 == 0 ? 72 : 112);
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

  setObjectName(QStringLiteral("Form1"));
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
  setFocusPolicy(Qt::StrongFocus);
  QIcon icon;
  for (const QImage& size : WindowPictures(u"app")) icon.addPixmap(QPixmap::fromImage(size));
  if (!icon.isNull()) setWindowIcon(icon);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(PlaceInside(screen->availableGeometry(), size()));
  }
  // The caption follows the document at once, also in the middle of a command
  // that goes on to ask something (the import's stretch question).
  doc_.showCaption = [this](const QString&) { SetCaption(); };

  InstallFontSubstitutions();
  BuildLayout();
  accessibility_ = std::make_unique<WindowAccessibility>(*this);
  // The window sees every key before the control that has the focus.
  qApp->installEventFilter(this);
  StartUp();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
}

QLabel* MainWindow::AddCaption(const QString& name, const QString& text, int x, int y) {
  auto* l = new QLabel(text, this);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->move(x, y);
  l->adjustSize();
  return l;
}

void MainWindow::BuildLayout() {
  // Creation order is stacking order: bands, then labels, buttons and
  // overlays, then the surfaces on top.
  label3_ = new ColourBox(this, kBandColour, false);
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setGeometry(0, 64, 801, 89);
  label3_->setMouseTracking(true);

  labelVVer_ = new BannerLabel(QStringLiteral("Ver"), this);
  labelVVer_->setObjectName(QStringLiteral("LabelVVer0"));
  labelVVer_->setGeometry(0, 0, 700, 64);
  labelVVer_->setMouseTracking(true);

  labelLnk_ = new QLabel(QStringLiteral("*"), this);
  labelLnk_->setObjectName(QStringLiteral("LabelLnk"));
  labelLnk_->setGeometry(0, 0, 703, 12);
  labelLnk_->setAlignment(Qt::AlignCenter);
  QFont lnkFont(kLinkFontName, 9);
  lnkFont.setBold(true);
  labelLnk_->setFont(lnkFont);
  {
    QPalette p = labelLnk_->palette();
    p.setColor(QPalette::WindowText, Qc(kLinkTextColour));
    labelLnk_->setPalette(p);
  }
  labelLnk_->hide();

  AddCaption(QStringLiteral("LabelP1"), QStringLiteral("選択色"), 252, 72);
  AddCaption(QStringLiteral("LabelP2"), QStringLiteral("左："), 224, 96);
  AddCaption(QStringLiteral("LabelP3"), QStringLiteral("右："), 224, 120);
  AddCaption(QStringLiteral("LabelP5"), QStringLiteral("他の色"), 508, 72);
  AddCaption(QStringLiteral("LabelP0"), QStringLiteral("背景色"), 552, 72);
  QLabel* actual = AddCaption(QStringLiteral("LabelP4"), QStringLiteral("実サイズ"), 609, 168);
  actual->setFixedWidth(78);
  actual->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  pCol_ = new ColourBox(this, editor_.primary, true);
  pCol_->setObjectName(QStringLiteral("pCol"));
  pCol_->setGeometry(248, 88, 49, 25);
  pCol2_ = new ColourBox(this, editor_.secondary, true);
  pCol2_->setObjectName(QStringLiteral("pCol2"));
  pCol2_->setGeometry(248, 112, 49, 25);
  for (int i = 0; i < 16; ++i) {
    auto* cell = new ColourBox(this, kWhite, true);
    cell->setObjectName(QStringLiteral("Label1%1").arg(i));
    cell->setGeometry(i < 8 ? 312 + 24 * i : 312 + 24 * (i - 8), i < 8 ? 88 : 112, 25, 25);
    cell->installEventFilter(this);
    palette_[static_cast<std::size_t>(i)] = cell;
  }
  labelHaikei_ = new ColourBox(this, editor_.background, true);
  labelHaikei_->setObjectName(QStringLiteral("LabelHaikei"));
  labelHaikei_->setGeometry(552, 88, 49, 49);
  labelHaikei_->installEventFilter(this);

  auto* shadow = new ColourBox(this, kShadowColour, false);
  shadow->setObjectName(QStringLiteral("LabelSa"));
  shadow->setGeometry(214, 178, 386, 386);

  for (int i = 0; i < 2; ++i) {
    labelPos_[static_cast<std::size_t>(i)] = AddCaption(
        QStringLiteral("LabelPos%1").arg(i), QStringLiteral("-"), i == 0 ? 144 : 168, 168);
  }

  // Toolbar and tool buttons.
  auto* hidden = new ImageButton(this, QImage());
  hidden->setObjectName(QStringLiteral("CommandOption0"));
  hidden->setGeometry(168, 72, 72, 32);
  hidden->hide();
  for (const ToolbarEntry& t : kToolbar) {
    auto* b = new ImageButton(
        this, WindowPicture(QStringLiteral("buttons/cmd%1").arg(t.index, 2, 10, QLatin1Char('0'))));
    b->setObjectName(QStringLiteral("CommandOption%1").arg(t.index));
    b->setGeometry(t.left, 16, 48, 48);
    b->setToolTip(QString::fromUtf8(t.tip));
    const int index = t.index;
    b->onClick = [this, index] { ToolbarClick(index); };
    b->onHover = [this, b] { ShowHighlight(b); };
  }
  for (int k = 0; k < 8; ++k) {
    auto* b = new ImageButton(this, WindowPicture(QStringLiteral("buttons/tool%1").arg(k)));
    b->setObjectName(QStringLiteral("Image1%1").arg(k));
    b->setGeometry(QRect(ToolButtonPlace(k), QSize(32, 32)));
    b->onClick = [this, k] { ToolClick(k); };
    b->onHover = [this, b] { ShowHighlight(b); };
    tools_[static_cast<std::size_t>(k)] = b;
  }
  shapeImg_ = new FrameOverlay(this, kMarkerColour, 5);
  shapeImg_->setObjectName(QStringLiteral("ShapeImg"));
  shapeImg_->setGeometry(8, 72, 32, 32);
  shapeCMask_ = new MaskOverlay(this, kHighlightColour);
  shapeCMask_->setObjectName(QStringLiteral("ShapeCMask0"));
  shapeCMask_->setGeometry(0, 0, 41, 33);
  shapeCMask_->hide();

  // Surfaces.
  pictureOther_ = new SunkenSurface(this, kWhite);
  pictureOther_->setObjectName(QStringLiteral("PictureOther"));
  pictureOther_->setGeometry(504, 88, 49, 49);
  pictureOther_->setPicture(QPixmap::fromImage(WindowPicture(u"pictures/hues")));
  pictureOther_->installEventFilter(this);
  pictureHaikei_ = new SunkenSurface(this, editor_.background);
  pictureHaikei_->setObjectName(QStringLiteral("PictureHaikei"));
  pictureHaikei_->setGeometry(608, 184, 81, 81);
  picture2_ = new ActualSizeView(this);
  picture2_->setObjectName(QStringLiteral("Picture2"));
  picture2_->setGeometry(632, 208, 32, 32);
  canvas_ = new CanvasWidget(this, editor_);
  canvas_->setObjectName(QStringLiteral("Picture1"));
  canvas_->setGeometry(206, 170, 386, 386);
  canvas_->afterEvent = [this] { RefreshViews(); };
  canvas_->onFilesDropped = [this](const QMimeData* m) { OpenDroppedFiles(m); };
}

void MainWindow::StartUp() {
  // 1. The per-user data folder, before anything else.
  dataDir_ = EnsureDataFolder();
  // 2, 3. The banner across the client width, with the version.
  labelVVer_->setGeometry(0, 0, kClientWidth, 64);
  labelVVer_->setText(BannerText(kVersionMajor, kVersionMinor));
  // 4, 5. Document title and caption.
  doc_.title = QStringLiteral("無題");
  SetCaption();
  // 6, 7. The dialog proposes the desktop folder (or, without one, the home
  //       folder) and the title.
  doc_.proposedPath =
      SaveDialogStartName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                          QDir::homePath(), doc_.title);
  // 8. The icon header records are compiled into the program (IconHeaderRecord);
  //    nothing is loaded at run time.
  // 9. Palette.
  InitPalette();
  // 10. The grid over the white canvas.
  editor_.DrawGrid();
  // 11. The pen; the marker already frames its button.
  editor_.ToolNo = kToolPen;
  RefreshViews();
  // 12. The command line: the link mode's notice here; a picture is opened by
  //     OpenCommandLinePicture once the event loop runs.
  if (IsLinkMode(commandLine_)) {
    labelLnk_->setText(kLinkNotice);
    labelLnk_->show();
  }
}

void MainWindow::OpenCommandLinePicture() {
  if (commandLine_.isEmpty() || IsLinkMode(commandLine_)) return;
  // Anything else names a picture: quotes removed, opened if it qualifies.
  OpenIfAcceptedPicture(*dialog_, editor_, doc_, RemoveQuotes(commandLine_));
  RefreshViews();
}

void MainWindow::InitPalette() {
  for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i]->setColour(kPalette[i]);
}

void MainWindow::SetCaption() {
  const QString caption = doc_.Caption();
  if (windowTitle() != caption) setWindowTitle(caption);
}

QWidget* MainWindow::control(const QString& name) const {
  return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

bool MainWindow::highlightVisible() const {
  return !shapeCMask_->isHidden();
}
QRect MainWindow::highlightRect() const {
  return shapeCMask_->geometry();
}

void MainWindow::RefreshViews() {
  canvas_->SyncWithEditor();
  picture2_->setImage(editor_.picture());
  pCol_->setColour(editor_.primary);
  pCol2_->setColour(editor_.secondary);
  labelHaikei_->setColour(editor_.background);
  pictureHaikei_->setBackground(editor_.background);
  for (int i = 0; i < 2; ++i) {
    QLabel* l = labelPos_[static_cast<std::size_t>(i)];
    const QString text = editor_.readoutShown
                             ? QString::number(i == 0 ? editor_.CurX : editor_.CurY)
                             : QStringLiteral("-");
    if (l->text() != text) {
      l->setText(text);
      l->adjustSize();
    }
  }
  if (editor_.ToolNo >= 0 && editor_.ToolNo < 8) {
    const QPoint place = ToolButtonPlace(editor_.ToolNo);
    if (shapeImg_->pos() != place) shapeImg_->move(place);
  }
  SetCaption();
  if (accessibility_) accessibility_->ViewsChanged();
}

// ---------------------------------------------------------------- commands

void MainWindow::ToolbarClick(int index) {
  HideHighlight();
  if (editor_.ToolbarCommand(index)) {
    RefreshViews();
    return;
  }
  switch (index) {
    case 9:
      editor_.ToolbarPrologue(index);
      RefreshViews();
      SaveIconAs(*dialog_, editor_, doc_);
      break;
    case 10:
      editor_.ToolbarPrologue(index);
      RefreshViews();
      OpenPictureFromDialog(*dialog_, editor_, doc_);
      break;
    case 11:
      editor_.ToolbarPrologue(index);
      RefreshViews();
      StartNewIcon(*dialog_, editor_, doc_);
      break;
    case 1: {
      editor_.ToolbarPrologue(index);
      RefreshViews();
      // The program's folder as it is; the URL carries it as one argument.
      const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/drumo.htm");
      if (!opener_->Open(QUrl::fromLocalFile(page))) {
        // No opener on this desktop (xdg-open missing): say where the manual is.
        dialog_->Ask(kHelpNotOpenedText + QDir::toNativeSeparators(page), windowTitle(),
                     MessageButtons::kOk, MessageIcon::kWarning);
      }
      break;
    }
    case 2: {
      editor_.ToolbarPrologue(index);
      RefreshViews();
      const QString address = QString::fromUtf8(kHomePageUrl);
      if (!opener_->Open(QUrl(address))) {
        dialog_->Ask(kHomePageNotOpenedText + address, windowTitle(), MessageButtons::kOk,
                     MessageIcon::kWarning);
      }
      break;
    }
    default:
      return;
  }
  RefreshViews();
}

void MainWindow::ToolClick(int tool) {
  HideHighlight();
  editor_.SelectTool(tool);
  RefreshViews();
}

void MainWindow::PalettePress(int index, int button) {
  if (index < 0 || index >= 16) return;
  const Colour c = palette_[static_cast<std::size_t>(index)]->colour();
  if (button == kButtonLeft) editor_.primary = c;
  if (button == kButtonRight) editor_.secondary = c;
  RefreshViews();
}

void MainWindow::OtherColourPress(int button) {
  const std::optional<Colour> chosen = dialog_->AskColour(editor_.primary);
  if (!chosen) return;  // nothing changes, the stored colour included
  otherColour_ = *chosen;
  if (button == kButtonLeft) editor_.primary = otherColour_;
  if (button == kButtonRight) editor_.secondary = otherColour_;
  RefreshViews();
}

void MainWindow::BackgroundColourPress(int button) {
  const std::optional<Colour> chosen = dialog_->AskColour(editor_.background);
  if (!chosen) return;
  editor_.background = *chosen;
  if (button == kButtonLeft) editor_.primary = editor_.background;
  if (button == kButtonRight) editor_.secondary = editor_.background;
  RefreshViews();
}

void MainWindow::ShowHighlight(QWidget* button) {
  if (shapeCMask_->geometry() != button->geometry()) shapeCMask_->setGeometry(button->geometry());
  if (shapeCMask_->isHidden()) shapeCMask_->show();
}

void MainWindow::HideHighlight() {
  if (!shapeCMask_->isHidden()) shapeCMask_->hide();
}

int MainWindow::VirtualKey(int qtKey) {
  if (qtKey == Qt::Key_Escape) return kKeyEsc;
  if (qtKey == Qt::Key_Delete) return kKeyDelete;
  // Letters share their codes with the virtual keys.
  if (qtKey == kKeyA || qtKey == kKeyC || qtKey == kKeyV || qtKey == kKeyX) return qtKey;
  return 0;
}

bool MainWindow::KeyDown(int keyCode, int shift) {
  const bool handled = editor_.KeyDown(keyCode, shift);
  RefreshViews();
  return handled;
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const int code = VirtualKey(k->key());
    if (code == 0) return false;
    KeyDown(code, CoreShift(k->modifiers()));
    return true;  // seen once, here, whoever has the focus
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    const int button = CoreButton(m->button());
    if (watched == pictureOther_) {
      OtherColourPress(button);
      return true;
    }
    if (watched == labelHaikei_) {
      BackgroundColourPress(button);
      return true;
    }
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      if (watched == palette_[i]) {
        PalettePress(static_cast<int>(i), button);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* e) {
  // Presses on labels arrive here too; only the bare background counts.
  if (childAt(e->position().toPoint()) != nullptr) return;
  if (CoreButton(e->button()) == 0) return;
  editor_.BackgroundMouseDown();
  RefreshViews();
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) {
  QWidget* under = childAt(e->position().toPoint());
  if (under == nullptr || under == labelVVer_ || under == label3_) HideHighlight();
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
