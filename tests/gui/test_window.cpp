// The window as a user meets it (offscreen): start-up state, palette and
// colour choosers, hover highlight, toolbar and tool buttons, keys, paste error.

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/catalogue.h"
#include "shell/main_window.h"
#include "tesmo/version.h"

using namespace tesmo;
using namespace tesmo::test;

// Drives the main window offscreen through its own controls and checks what a user would meet: its
// start-up state, layout, captions, palette and colour choosers, hover highlight, tool and command
// buttons, keys, file drops and paste errors. Each test slot gets a freshly built window from init
// and loses it in cleanup. The fixture also provides the scripted dialogs dlg_, the fake clipboard
// clip_ and the opener opener_. A test queues their answers before pressing a control and then
// reads back what they recorded. Controls are found by object name through C or w_->control, and
// pixels are read from screenshots with Shot and Rgb. Each *_data slot feeds rows to the slot of
// the same name, and QtTest runs that slot once per row.
class WindowTest : public WindowTestCase {
  Q_OBJECT

  // Canvas widget position of the centre of cell (c, r).
  static QPointF CellCentre(int c, int r) { return QPointF(12 * c + 5 + 1, 12 * r + 5 + 1); }
  // Precondition: the named control is a ColourSurface. static_cast checks nothing, so any other
  // widget would be misread rather than rejected.
  Colour ColourOf(const char* name) { return static_cast<ColourSurface*>(C(name))->colour(); }

 private slots:
  // QtTest calls init before every test slot and cleanup after it, so no slot sees pixels,
  // colours, dialogs or clipboard state left by another.
  void init() { Open(); }
  void cleanup() { Close(); }

  void startUpState() {
    QCOMPARE(w_->windowTitle(), QStringLiteral("無題 - Tesmo[purlo softZelvo]"));
    QCOMPARE(w_->document().title(), QStringLiteral("無題"));
    auto* banner = static_cast<QLabel*>(C("versionBanner"));
    QCOMPARE(banner->text(), QStringLiteral("Ver. 24.00     "));
    QCOMPARE(banner->geometry(), QRect(0, 0, 798, 64));
    QCOMPARE(w_->size(), QSize(798, 573));
    // Equal minimum and maximum sizes fix the window at 798 by 573. With no maximize hint as well,
    // the user cannot resize it.
    QCOMPARE(w_->minimumSize(), w_->maximumSize());
    QVERIFY(!(w_->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Editor colours keep red in the low byte. The background 0x00B16300 appears on screen as
    // 0x0063B1, as startUpPixels checks around the actual-size view.
    QCOMPARE(w_->editor().primary(), 0x00000000u);
    QCOMPARE(w_->editor().secondary(), 0x00FFFFFFu);
    QCOMPARE(w_->editor().background(), 0x00B16300u);
    QCOMPARE(ColourOf("primarySwatch"), 0x00000000u);
    QCOMPARE(ColourOf("secondarySwatch"), 0x00FFFFFFu);
    QCOMPARE(ColourOf("backgroundSwatch"), 0x00B16300u);
    // The desktop folder, or the home folder on a machine without one.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    QCOMPARE(w_->document().proposedPath, folder + QStringLiteral("/無題"));
    QCOMPARE(w_->editor().tool(), Tool::kPen);
    QCOMPARE(C("toolMarker")->geometry(), QRect(8, 72, 32, 32));
    QCOMPARE(static_cast<QLabel*>(C("columnReadout"))->text(), QStringLiteral("-"));
    QCOMPARE(static_cast<QLabel*>(C("rowReadout"))->text(), QStringLiteral("-"));
    // A fresh window has nothing to undo until the first edit takes a snapshot.
    QVERIFY(!w_->editor().undoSnapshot().has_value());
    QVERIFY(C("linkModeNotice")->isHidden());
    QVERIFY(!w_->hoverHighlightVisible());
  }

  void bannerVersionDigits_data() {
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    // The minor number is always printed with two digits (5 gives "24.05"), and the trailing
    // spaces are part of the expected text.
    QTest::newRow("0") << 0 << QStringLiteral("Ver. 24.00     ");
    QTest::newRow("5") << 5 << QStringLiteral("Ver. 24.05     ");
    QTest::newRow("12") << 12 << QStringLiteral("Ver. 24.12     ");
  }
  void bannerVersionDigits() {
    QFETCH(int, minor);
    QFETCH(QString, text);
    // BannerText is checked directly with chosen numbers, so these rows do not depend on the
    // version the build carries.
    QCOMPARE(BannerText(24, minor), text);
  }

  void layoutPlacesAndSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // All rectangles are in the parent's coordinates. Command buttons are 48 pixels square on a
    // 48-pixel step: the copy button at x = 240 is the sixth.
    QTest::newRow("toolBand") << "toolBand" << QRect(0, 64, 801, 89);
    QTest::newRow("linkModeNotice") << "linkModeNotice" << QRect(0, 0, 703, 12);
    QTest::newRow("newButton") << "newButton" << QRect(0, 16, 48, 48);
    QTest::newRow("copyButton") << "copyButton" << QRect(240, 16, 48, 48);
    QTest::newRow("mirrorTopBottomButton") << "mirrorTopBottomButton" << QRect(432, 16, 48, 48);
    QTest::newRow("homePageButton") << "homePageButton" << QRect(696, 16, 48, 48);
    QTest::newRow("helpButton") << "helpButton" << QRect(744, 16, 48, 48);
    // Tool buttons are 32 pixels square on a 40-pixel step in two rows. The flood fill button at
    // (48, 112) is second column, second row; the ellipse at x = 128 is fourth column, top row.
    QTest::newRow("penToolButton") << "penToolButton" << QRect(8, 72, 32, 32);
    QTest::newRow("floodFillToolButton") << "floodFillToolButton" << QRect(48, 112, 32, 32);
    QTest::newRow("ellipseToolButton") << "ellipseToolButton" << QRect(128, 72, 32, 32);
    QTest::newRow("filledEllipseToolButton")
        << "filledEllipseToolButton" << QRect(128, 112, 32, 32);
    QTest::newRow("primarySwatch") << "primarySwatch" << QRect(248, 88, 49, 25);
    QTest::newRow("secondarySwatch") << "secondarySwatch" << QRect(248, 112, 49, 25);
    // Palette cells are 25 pixels wide but step by 24, so neighbours share a border pixel: cell 7
    // sits at 312 + 7 * 24 = 480, and cells 8 to 15 form the second row at y = 112.
    QTest::newRow("paletteCell0") << "paletteCell0" << QRect(312, 88, 25, 25);
    QTest::newRow("paletteCell7") << "paletteCell7" << QRect(480, 88, 25, 25);
    QTest::newRow("paletteCell8") << "paletteCell8" << QRect(312, 112, 25, 25);
    QTest::newRow("paletteCell15") << "paletteCell15" << QRect(480, 112, 25, 25);
    QTest::newRow("otherColourChooser") << "otherColourChooser" << QRect(504, 88, 49, 49);
    QTest::newRow("backgroundSwatch") << "backgroundSwatch" << QRect(552, 88, 49, 49);
    QTest::newRow("actualSizeBackground") << "actualSizeBackground" << QRect(608, 184, 81, 81);
    QTest::newRow("actualSizeView") << "actualSizeView" << QRect(632, 208, 32, 32);
    // The shadow is the canvas rectangle moved 8 pixels right and down, so it shows only along the
    // right and bottom edges.
    QTest::newRow("canvasShadow") << "canvasShadow" << QRect(214, 178, 386, 386);
    QTest::newRow("canvas") << "canvas" << QRect(206, 170, 386, 386);
  }
  // Every button shows a picture and can be seen: no dead control.
  void everyButtonIsLive() {
    // ImageButton has no meta-object of its own, so findChildren would
    // return every widget: pick the buttons by their C++ type.
    QList<ImageButton*> buttons;
    for (QObject* child : w_->children()) {
      if (auto* b = dynamic_cast<ImageButton*>(child)) buttons.append(b);
    }
    // The count must equal the two catalogues together, so a stray extra button or a catalogue
    // entry with no widget both fail here.
    QCOMPARE(buttons.size(), qsizetype(CommandButtons().size() + ToolButtons().size()));
    for (ImageButton* b : buttons) {
      QVERIFY2(b->isVisible() && b->hasPicture(), qPrintable(b->objectName()));
    }
    // Each catalogue entry must also be reachable by the name its helper derives, because other
    // tests look buttons up that way.
    for (const CommandButton& b : CommandButtons()) QVERIFY(w_->control(CommandButtonName(b.command)));
    for (const ToolButton& b : ToolButtons()) QVERIFY(w_->control(ToolButtonName(b.tool)));
  }

  void layoutPlacesAndSizes() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget* c = w_->control(name);
    // Checked first so that a missing name fails with that name instead of dereferencing a null
    // pointer in the comparison below.
    QVERIFY2(c, qPrintable(name));
    QCOMPARE(c->geometry(), geometry);
  }

  void captionsAndToolTips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("newButton") << "newButton" << QStringLiteral("新規");
    QTest::newRow("openButton") << "openButton" << QStringLiteral("開く");
    QTest::newRow("saveButton") << "saveButton" << QStringLiteral("保存");
    QTest::newRow("undoButton") << "undoButton" << QStringLiteral("元に戻す");
    QTest::newRow("cutButton") << "cutButton" << QStringLiteral("切り取り");
    QTest::newRow("copyButton") << "copyButton" << QStringLiteral("コピー");
    QTest::newRow("pasteButton") << "pasteButton" << QStringLiteral("貼り付け");
    QTest::newRow("rotateButton") << "rotateButton" << QStringLiteral("回転");
    QTest::newRow("mirrorLeftRightButton") << "mirrorLeftRightButton" << QStringLiteral("左右反転");
    QTest::newRow("mirrorTopBottomButton") << "mirrorTopBottomButton" << QStringLiteral("上下反転");
    QTest::newRow("homePageButton")
        << "homePageButton" << QStringLiteral("purlo soft♪ホームページへアクセスします");
    QTest::newRow("helpButton") << "helpButton" << QStringLiteral("説明書");
    QTest::newRow("chosenColoursCaption") << "chosenColoursCaption" << QStringLiteral("選択色");
    QTest::newRow("leftButtonCaption") << "leftButtonCaption" << QStringLiteral("左：");
    QTest::newRow("rightButtonCaption") << "rightButtonCaption" << QStringLiteral("右：");
    QTest::newRow("otherColourCaption") << "otherColourCaption" << QStringLiteral("他の色");
    QTest::newRow("backgroundCaption") << "backgroundCaption" << QStringLiteral("背景色");
    QTest::newRow("actualSizeCaption") << "actualSizeCaption" << QStringLiteral("実サイズ");
  }
  void captionsAndToolTips() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget* c = w_->control(name);
    QVERIFY2(c, qPrintable(name));
    // One table covers both kinds of control: labels are compared by their text, and everything
    // else by its tooltip.
    if (auto* l = qobject_cast<QLabel*>(c)) {
      QCOMPARE(l->text(), text);
    } else {
      QCOMPARE(c->toolTip(), text);
    }
  }

  void startUpPixels() {
    const QImage s = Shot(w_);
    // Rgb reads the RGB part of a screenshot pixel without alpha, so expected values are 24-bit.
    QCOMPARE(Rgb(s, 600, 5), 0x404040u);              // banner
    QCOMPARE(Rgb(s, 700, 100), 0x80FF80u);            // the band behind the tools
    QCOMPARE(Rgb(s, 100, 300), 0xC0FFC0u);            // bare window
    QCOMPARE(Rgb(s, 596, 560), 0x008080u);            // shadow right of and below the canvas
    // The canvas widget starts at (206, 170), and its first cell interior starts one pixel further
    // in.
    QCOMPARE(Rgb(s, 207, 171), 0xFFFFFFu);            // canvas cell (0, 0)
    // 207 + 71 = 278 = 206 + 72 = 206 + 12 * 6, the grid line that follows column 5. Grid lines
    // fall at canvas offsets that are multiples of 12.
    QCOMPARE(Rgb(s, 207 + 71, 171 + 30), 0xE0E0E0u);  // grid line after column 5
    QCOMPARE(Rgb(s, 207 + 30, 171 + 71), 0xE0E0E0u);  // grid line under row 5
    // The bands mark column 0 and row 0, along the grid lines beside them.
    QCOMPARE(Rgb(s, 207 + 11, 171 + 30), 0xFF8080u);
    QCOMPARE(Rgb(s, 207 + 30, 171 + 11), 0xFF8080u);
    // Offset 384 = 12 * 32 is the last grid line of the 32-cell canvas; it is grey, not banded.
    QCOMPARE(Rgb(s, 207 + 383, 171 + 383), 0xE0E0E0u);
    QCOMPARE(Rgb(s, 640, 216), 0xFFFFFFu);                // actual-size view
    QCOMPARE(Rgb(s, 620, 196), 0x0063B1u);                // background colour around it
    QCOMPARE(Rgb(s, 330, 100), 0x000000u);                // palette cell 0
    // Cell 12 is column 4 of the second row: x = 312 + 96 + 12 = 420 is inside it, and y = 124
    // lies within the row at 112 to 136.
    QCOMPARE(Rgb(s, 312 + 24 * 4 + 12, 124), 0xFF0000u);  // cell 12, light red
    // The top-left pixel of the pen button already belongs to the marker frame, since the pen is
    // the start-up tool.
    QCOMPARE(Rgb(s, 8, 72), 0x008080u);                   // tool marker on the pen button
  }

  void palettePresses_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("button");
    QTest::addColumn<uint>("primary");
    QTest::addColumn<uint>("secondary");
    // Left sets the primary colour, right sets the secondary, and middle changes neither. Cell 15
    // holds white, so in the last row the two colours become equal.
    QTest::newRow("left 12") << 12 << int(Qt::LeftButton) << 0x000000FFu << 0x00FFFFFFu;
    QTest::newRow("right 9") << 9 << int(Qt::RightButton) << 0x00000000u << 0x00FF0000u;
    QTest::newRow("middle 5") << 5 << int(Qt::MiddleButton) << 0x00000000u << 0x00FFFFFFu;
    QTest::newRow("left 15") << 15 << int(Qt::LeftButton) << 0x00FFFFFFu << 0x00FFFFFFu;
  }
  void palettePresses() {
    QFETCH(int, cell);
    QFETCH(int, button);
    QFETCH(uint, primary);
    QFETCH(uint, secondary);
    QWidget* c = w_->control(QStringLiteral("paletteCell%1").arg(cell));
    // (12, 12) lies inside the 25-pixel cell. Press and release are both sent so that a handler on
    // either event is exercised.
    Press(c, QPointF(12, 12), Qt::MouseButton(button));
    Release(c, QPointF(12, 12), Qt::MouseButton(button));
    QCOMPARE(w_->editor().primary(), primary);
    QCOMPARE(w_->editor().secondary(), secondary);
    const QImage s = Shot(w_);
    // ToArgb turns the editor's red-low colour into screen order, and the mask drops alpha to
    // match Rgb. (272, 100) lies in the primary swatch at (248, 88, 49, 25), and (272, 124) lies
    // in the secondary swatch below it.
    QCOMPARE(Rgb(s, 272, 100), ToArgb(primary) & 0xFFFFFFu);    // the primary swatch
    QCOMPARE(Rgb(s, 272, 124), ToArgb(secondary) & 0xFFFFFFu);  // the secondary swatch
  }

  void otherColourChooser_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<uint>("primary");
    QTest::addColumn<uint>("secondary");
    QTest::addColumn<uint>("stored");
    // Primary starts as palette cell 12 (red) so the dialog's start is visible.
    QTest::newRow("left") << int(Qt::LeftButton) << true << 0x00123456u << 0x00FFFFFFu
                          << 0x00123456u;
    // Right puts the answer in the secondary colour and middle in neither. All three confirmed
    // answers are stored as the other colour, while a cancel leaves every colour and the stored
    // other colour unchanged.
    QTest::newRow("right") << int(Qt::RightButton) << true << 0x000000FFu << 0x00123456u
                           << 0x00123456u;
    QTest::newRow("middle") << int(Qt::MiddleButton) << true << 0x000000FFu << 0x00FFFFFFu
                            << 0x00123456u;
    QTest::newRow("cancel") << int(Qt::LeftButton) << false << 0x000000FFu << 0x00FFFFFFu
                            << 0x00FFFFFFu;
  }
  void otherColourChooser() {
    QFETCH(int, button);
    QFETCH(bool, confirm);
    QFETCH(uint, primary);
    QFETCH(uint, secondary);
    QFETCH(uint, stored);
    // Press defaults to the left button, so cell 12 makes the primary colour 0x000000FF before the
    // chooser opens.
    Press(C("paletteCell12"), QPointF(5, 5));
    const Colour storedBefore = w_->otherColour();
    // The stored other colour starts white. The cancel row expects it to stay white.
    QCOMPARE(storedBefore, 0x00FFFFFFu);
    if (confirm) {
      // The answer must be queued before the press, because the scripted dialog takes its reply
      // from this queue while the press is being handled.
      dlg_->colourAnswers.push_back(0x00123456u);
    } else {
      // A queued nullopt stands for the user cancelling the colour dialog.
      dlg_->colourAnswers.push_back(std::nullopt);
    }
    Press(C("otherColourChooser"), QPointF(20, 20), Qt::MouseButton(button));
    // Exactly one dialog is shown for one press, with no second prompt.
    QCOMPARE(dlg_->dialogsShown, 1);
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kColour);
    QCOMPARE(dlg_->lastColourShown, 0x000000FFu);  // always the primary colour
    QCOMPARE(w_->editor().primary(), primary);
    QCOMPARE(w_->editor().secondary(), secondary);
    QCOMPARE(w_->otherColour(), stored);
    // Choosing an other colour never touches the background.
    QCOMPARE(w_->editor().background(), 0x00B16300u);
  }

  void backgroundColourChooser_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("primary");
    QTest::addColumn<uint>("secondary");
    // Left sets the background and the primary colour, right sets the background and the
    // secondary, middle sets the background alone, and a cancel keeps all three.
    QTest::newRow("left") << int(Qt::LeftButton) << true << 0x0000FF00u << 0x0000FF00u
                          << 0x00FFFFFFu;
    QTest::newRow("right") << int(Qt::RightButton) << true << 0x0000FF00u << 0x00000000u
                           << 0x0000FF00u;
    QTest::newRow("middle") << int(Qt::MiddleButton) << true << 0x0000FF00u << 0x00000000u
                            << 0x00FFFFFFu;
    QTest::newRow("cancel") << int(Qt::RightButton) << false << 0x00B16300u << 0x00000000u
                            << 0x00FFFFFFu;
  }
  void backgroundColourChooser() {
    QFETCH(int, button);
    QFETCH(bool, confirm);
    QFETCH(uint, background);
    QFETCH(uint, primary);
    QFETCH(uint, secondary);
    // The icon is captured first to prove that a background change never rewrites icon pixels; it
    // only changes what is drawn around them.
    const Image32 before = w_->editor().icon();
    dlg_->colourAnswers.push_back(confirm ? std::optional<std::uint32_t>(0x0000FF00u)
                                          : std::nullopt);
    Press(C("backgroundSwatch"), QPointF(20, 20), Qt::MouseButton(button));
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kColour);
    // The dialog opens on the current background, not on the primary colour as the other-colour
    // chooser does.
    QCOMPARE(dlg_->lastColourShown, 0x00B16300u);
    QCOMPARE(w_->editor().background(), background);
    QCOMPARE(w_->editor().primary(), primary);
    QCOMPARE(w_->editor().secondary(), secondary);
    QCOMPARE(w_->otherColour(), 0x00FFFFFFu);
    QVERIFY(w_->editor().icon() == before);
    const QImage s = Shot(w_);
    // (620, 196) lies in the frame at (608, 184, 81, 81) but outside the view at (632, 208, 32,
    // 32). (570, 110) is inside the background swatch.
    QCOMPARE(Rgb(s, 620, 196), ToArgb(background) & 0xFFFFFFu);  // frame round the actual-size view
    QCOMPARE(Rgb(s, 570, 110), ToArgb(background) & 0xFFFFFFu);  // the background swatch
    QCOMPARE(Rgb(s, 640, 216), 0xFFFFFFu);                       // the icon itself
  }

  void highlightFollowsButtons() {
    const QImage plain = Shot(w_);
    // A move with no button held is a hover.
    Move(C("copyButton"), QPointF(10, 10), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    // The highlight rectangle equals the copy button's geometry from the layout table.
    QCOMPARE(w_->hoverHighlightRect(), QRect(240, 16, 48, 48));
    const QImage lit = Shot(w_);
    // Every pixel of the button is ANDed with the tint, nothing outside it changes.
    for (int y = 10; y < 70; ++y) {
      for (int x = 230; x < 300; ++x) {
        const bool inside = QRect(240, 16, 48, 48).contains(x, y);
        // The tint mask keeps red and green whole and keeps only the top bit of blue. For example,
        // white FFFFFF becomes FFFF80. The scan covers the button plus a 10-pixel margin on every
        // side.
        const QRgb want = inside ? (Rgb(plain, x, y) & 0xFFFF80u) : Rgb(plain, x, y);
        if (Rgb(lit, x, y) != want) {
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 want %4")
                               .arg(x)
                               .arg(y)
                               .arg(Rgb(lit, x, y), 6, 16)
                               .arg(want, 6, 16)));
        }
      }
    }
    // Over the banner it disappears and leaves the button as it was.
    Move(C("versionBanner"), QPointF(600, 30), Qt::NoButton);
    QVERIFY(!w_->hoverHighlightVisible());
    const QImage after = Shot(w_);
    // Comparing the whole region against the plain shot proves that hiding the highlight restores
    // every pixel, not only the button's centre.
    QCOMPARE(after.copy(230, 10, 70, 60), plain.copy(230, 10, 70, 60));
  }

  void highlightHidesAndStays() {
    Move(C("floodFillToolButton"), QPointF(3, 3), Qt::NoButton);
    // The highlight jumps to the tool button's geometry, so it is not tied to the command bar.
    QCOMPARE(w_->hoverHighlightRect(), QRect(48, 112, 32, 32));
    QVERIFY(w_->hoverHighlightVisible());
    // Onto another control (a palette cell, the canvas): it stays.
    Move(C("paletteCell4"), QPointF(3, 3), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    Move(C("canvas"), QPointF(30, 30), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    // The band behind the tools hides it.
    Move(C("toolBand"), QPointF(700, 40), Qt::NoButton);
    QVERIFY(!w_->hoverHighlightVisible());
    // So does the bare window.
    Move(C("penToolButton"), QPointF(3, 3), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    // (100, 300) lies outside every control, which startUpPixels reads as bare window.
    Move(w_, QPointF(100, 300), Qt::NoButton);
    QVERIFY(!w_->hoverHighlightVisible());
    // And every click on a button.
    Move(C("ellipseToolButton"), QPointF(3, 3), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    // A click hides the highlight for tool buttons and command buttons alike, even though the
    // pointer stays over the button.
    Click(C("ellipseToolButton"));
    QVERIFY(!w_->hoverHighlightVisible());
    Move(C("undoButton"), QPointF(3, 3), Qt::NoButton);
    QVERIFY(w_->hoverHighlightVisible());
    Click(C("undoButton"));
    QVERIFY(!w_->hoverHighlightVisible());
  }

  void toolButtonMovesMarker_data() {
    QTest::addColumn<int>("tool");
    // Row k indexes ToolButtons() directly, so the catalogue must hold at least eight entries.
    for (int k = 0; k < 8; ++k) QTest::addRow("tool %d", k) << k;
  }
  void toolButtonMovesMarker() {
    QFETCH(int, tool);
    // The button is looked up through the catalogue's name helper, so each row covers one
    // catalogue tool.
    QWidget* b = w_->control(ToolButtonName(ToolButtons()[static_cast<std::size_t>(tool)].tool));
    Click(b);
    QCOMPARE(w_->editor().tool(), ToolButtons()[static_cast<std::size_t>(tool)].tool);
    // The marker takes the clicked button's exact geometry.
    QCOMPARE(C("toolMarker")->geometry(), b->geometry());
    // The marker's frame is 5 pixels wide in 0x00808000.
    const QImage s = Shot(w_);
    const QRect g = b->geometry();
    // g.left() + 4 is the fifth pixel from the left edge, the innermost pixel of the 5-pixel
    // frame. Because QRect::right() is inclusive, g.right() - 4 is the matching pixel on the right
    // side.
    QCOMPARE(Rgb(s, g.left() + 4, g.top() + 16), 0x008080u);
    QCOMPARE(Rgb(s, g.right() - 4, g.top() + 16), 0x008080u);
  }

  void toolButtonDropsFloatingBlock() {
    // The fake clipboard hands over a 2 by 1 red block, and a plain V pastes it as a floating
    // block.
    clip_->content = Bitmap(2, 1, 0x000000FF);
    QTest::keyClick(C("canvas"), Qt::Key_V);
    QVERIFY(w_->editor().HasFloatingBlock());
    // Choosing another tool commits the block into the icon. It lands at cells (1, 1) and (2, 1),
    // the paste position this test expects.
    Click(C("lineToolButton"));
    QVERIFY(!w_->editor().HasFloatingBlock());
    QCOMPARE(w_->editor().icon().at(1, 1), 0x000000FFu);
    QCOMPARE(w_->editor().icon().at(2, 1), 0x000000FFu);
    QCOMPARE(w_->editor().tool(), Tool::kLine);
  }

  void undoButtonAfterPenStroke() {
    QWidget* canvas = C("canvas");
    // The start-up tool is the pen and the primary colour is black, so a click on cell (4, 7)
    // blackens it.
    Press(canvas, CellCentre(4, 7));
    Release(canvas, CellCentre(4, 7));
    QCOMPARE(w_->editor().icon().at(4, 7), 0x00000000u);
    Click(C("undoButton"));
    QCOMPARE(w_->editor().icon().at(4, 7), 0x00FFFFFFu);
    // 12 * 4 + 1 + 5 = 54 is the same point as CellCentre(4, 7).x. The actual-size view shows icon
    // pixels one to one, so view pixel (4, 7) is icon pixel (4, 7).
    QCOMPARE(Rgb(Shot(canvas), 12 * 4 + 1 + 5, 12 * 7 + 1 + 5), 0xFFFFFFu);
    QCOMPARE(Rgb(Shot(C("actualSizeView")), 4, 7), 0xFFFFFFu);
  }

  void transformButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPoint>("to");  // where pixel (0, 0) goes
    // Rotate and the left-right mirror both send the top-left pixel of the 32 by 32 icon to (31,
    // 0), so this row alone cannot tell them apart.
    QTest::newRow("rotate") << "rotateButton" << QPoint(31, 0);
    QTest::newRow("left-right") << "mirrorLeftRightButton" << QPoint(31, 0);
    QTest::newRow("top-bottom") << "mirrorTopBottomButton" << QPoint(0, 31);
  }
  void transformButtons() {
    QFETCH(QString, button);
    QFETCH(QPoint, to);
    QWidget* canvas = C("canvas");
    // One pen click makes pixel (0, 0) black; every other pixel stays white.
    Press(canvas, CellCentre(0, 0));
    Release(canvas, CellCentre(0, 0));
    Click(w_->control(button));
    QCOMPARE(w_->editor().icon().at(to.x(), to.y()), 0x00000000u);
    QCOMPARE(w_->editor().icon().at(0, 0), 0x00FFFFFFu);
    // The actual-size view must repaint after the transform, not only the editor's data.
    QCOMPARE(Rgb(Shot(C("actualSizeView")), to.x(), to.y()), 0x000000u);
  }

  void copyButtonPutsSelectedCells() {
    Press(C("paletteCell12"), QPointF(5, 5));  // red
    QWidget* canvas = C("canvas");
    // The red dot at cell (3, 3) will fall inside the selection, at block position (1, 1).
    Press(canvas, CellCentre(3, 3));
    Release(canvas, CellCentre(3, 3));
    Click(C("selectionToolButton"));  // selection tool
    // The drag from cell (2, 2) to (4, 3) covers both ends, which gives a block 3 wide and 2 high.
    Press(canvas, CellCentre(2, 2));
    Move(canvas, CellCentre(4, 3), Qt::LeftButton);
    Release(canvas, CellCentre(4, 3));
    Click(C("copyButton"));
    // puts counts clipboard writes, so the copy must write exactly once.
    QCOMPARE(clip_->puts, 1);
    QVERIFY(clip_->content.has_value());
    QCOMPARE(clip_->content->width, 3);
    QCOMPARE(clip_->content->height, 2);
    QCOMPARE(clip_->content->at(1, 1), 0x000000FFu);
    QCOMPARE(clip_->content->at(0, 0), 0x00FFFFFFu);
    // Copying keeps the selection.
    QVERIFY(w_->editor().HasSelection());
  }

  void helpAndHomePageGoToOpener() {
    Click(C("helpButton"));
    Click(C("homePageButton"));
    // The help button opens drumo.htm next to the executable, and the home page button opens
    // kHomePageUrl, in that order. On success no message is shown.
    QCOMPARE(opener_->opened.size(), std::size_t{2});
    QVERIFY(opener_->opened[0].isLocalFile());
    QCOMPARE(opener_->opened[0].toLocalFile(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/drumo.htm"));
    QCOMPARE(opener_->opened[1], QUrl(QString::fromUtf8(kHomePageUrl)));
    QVERIFY(dlg_->messages.empty());
  }

  void helpAndHomePageThatCannotOpenSayWhereToGo() {
    // No opener on the desktop: a warning names the manual's file, or the
    // page's address, titled with the caption.
    opener_->result = false;
    Click(C("helpButton"));
    Click(C("homePageButton"));
    // Both openings are still attempted: the first failure does not stop the second click.
    QCOMPARE(opener_->opened.size(), std::size_t{2});
    // The window went on: the opener's failure is told from the event loop.
    QVERIFY(dlg_->messages.empty());
    // QTRY_COMPARE keeps running the event loop until both queued warnings arrive, or until its
    // timeout, at which point the test fails.
    QTRY_COMPARE(dlg_->messages.size(), std::size_t{2});
    const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/drumo.htm");
    // The message text uses \r\n line breaks and ends with the full local path of the manual.
    QCOMPARE(dlg_->messages[0].text,
             QStringLiteral(
                 "説明書を開けませんでした。\r\nブラウザで次のファイルを開いてください:\r\n") +
                 page);
    QCOMPARE(
        dlg_->messages[1].text,
        QStringLiteral(
            "ホームページを開けませんでした。\r\nブラウザで次のアドレスを開いてください:\r\n") +
            QString::fromUtf8(kHomePageUrl));
    for (const RecordedMessage& m : dlg_->messages) {
      QCOMPARE(m.buttons, MessageButtons::kOk);
      QCOMPARE(m.icon, MessageIcon::kWarning);
      // Each warning is titled with the window caption at the moment it was shown.
      QCOMPARE(m.title, QStringLiteral("無題 - Tesmo[purlo softZelvo]"));
    }
  }

  void captionNamesThePictureWhileAskingHowToStretch() {
    QTemporaryDir dir;
    // A backslash is part of the name.
    const QString pic = SaveRedPicture(dir, QStringLiteral("x\\y.png"), 40, 20);
    QVERIFY(!pic.isEmpty());
    QStringList captions;
    // The hook records the caption while the message titled 画像読込 is open. This proves the caption
    // already names the picture at that moment, not only afterwards.
    dlg_->onMessage = [&](const RecordedMessage& m) {
      if (m.title == QStringLiteral("画像読込")) captions << w_->windowTitle();
    };
    // Through the Open dialog, and dropped on the canvas.
    dlg_->fileAnswers.push_back(pic);
    Click(C("openButton"));
    QVERIFY(DropFile(C("canvas"), pic));
    const QString expected = QStringLiteral("x\\y.png - Tesmo[purlo softZelvo]");
    // One caption per import path. The backslash stays in the caption as part of the file name.
    QCOMPARE(captions, QStringList({expected, expected}));
    QCOMPARE(w_->windowTitle(), expected);
  }

  void saveDialogStartsInTheDesktopOrElseTheHomeFolder() {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString desktop = dir.filePath(QStringLiteral("home/Desktop"));
    QVERIFY(QDir().mkpath(home));
    // Home exists but the desktop does not yet, so the proposal falls back to home.
    QCOMPARE(SaveDialogStartName(desktop, home, QStringLiteral("無題")),
             home + QStringLiteral("/無題"));
    // An empty desktop path also falls back to home.
    QCOMPARE(SaveDialogStartName(QString(), home, QStringLiteral("無題")),
             home + QStringLiteral("/無題"));
    // With neither folder known, the proposal is just "/" plus the name.
    QCOMPARE(SaveDialogStartName(QString(), QString(), QStringLiteral("無題")),
             QStringLiteral("/無題"));
    // A home of "/" gives "/無題", not a doubled slash.
    QCOMPARE(SaveDialogStartName(QString(), QStringLiteral("/"), QStringLiteral("無題")),
             QStringLiteral("/無題"));
    // Relative paths are not used for either folder, so the proposal falls back to "/" plus the
    // name.
    QCOMPARE(SaveDialogStartName(QStringLiteral("Desktop"), QStringLiteral("rel"),
                                 QStringLiteral("無題")),
             QStringLiteral("/無題"));
    // Once the desktop folder exists, it takes precedence over home.
    QVERIFY(QDir().mkpath(desktop));
    QCOMPARE(SaveDialogStartName(desktop, home, QStringLiteral("無題")),
             desktop + QStringLiteral("/無題"));

    // The window at start-up, in a home without a desktop folder, started
    // from another working folder.
    QVERIFY(QDir(desktop).removeRecursively());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldWorking = QDir::currentPath();
    // HOME and XDG_CONFIG_HOME are pointed into the temporary folder so that QStandardPaths
    // resolves there. The working folder changes too, which shows the proposal does not come from
    // it.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QDir::setCurrent(dir.path());
    Open();
    const QString proposed = w_->document().proposedPath;
    // The environment and working folder are restored before comparing, because a failed QCOMPARE
    // returns from the slot and would leave them changed for later tests.
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QDir::setCurrent(oldWorking);
    QCOMPARE(proposed, home + QStringLiteral("/無題"));
  }

  // The window's Save and Open dialogs propose the document's name: first the
  // start-up name, after an import the picture's path (Save drops its
  // extension). A cancelled dialog changes nothing.
  void fileDialogsProposeTheDocumentsName() {
    const QString start = w_->document().proposedPath;
    // Nothing is queued in fileAnswers, so the scripted Save dialog returns as cancelled.
    Click(C("saveButton"));  // no answer scripted: cancelled
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kSave);
    QCOMPARE(dlg_->lastProposedPath, start);
    Click(C("openButton"));
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kOpen);
    QCOMPARE(dlg_->lastProposedPath, start);
    // Two dialogs and no messages: a cancelled dialog shows no error and leaves the caption alone.
    QCOMPARE(dlg_->dialogsShown, 2);
    QVERIFY(dlg_->messages.empty());
    QCOMPARE(w_->windowTitle(), QStringLiteral("無題 - Tesmo[purlo softZelvo]"));

    QTemporaryDir dir;
    const QString pic = SaveRedPicture(dir, QStringLiteral("red.png"), 8, 8);
    QVERIFY(!pic.isEmpty());
    QVERIFY(DropFile(C("canvas"), pic));
    QCOMPARE(w_->windowTitle(), QStringLiteral("red.png - Tesmo[purlo softZelvo]"));
    Click(C("saveButton"));
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kSave);
    // After the import, Save proposes the picture's path without its extension: red.png gives
    // dir/red.
    QCOMPARE(dlg_->lastProposedPath, dir.filePath(QStringLiteral("red")));
  }

  void windowOpensInsideTheAvailableArea_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");
    // The window is centred in the available area, rounding down: (1024 - 798) / 2 = 113 and (768
    // - 573) / 2 = 97.
    QTest::newRow("fits: centred") << QRect(0, 0, 1024, 768) << QPoint(113, 97);
    // The offset is added per axis: 100 + 202 / 2 = 201 and 30 + 127 / 2 = 93.
    QTest::newRow("fits, offset area") << QRect(100, 30, 1000, 700) << QPoint(201, 93);
    // When the window does not fit, it goes to the area's top-left corner, never to a negative
    // offset.
    QTest::newRow("too small: top left") << QRect(0, 0, 512, 384) << QPoint(0, 0);
    QTest::newRow("too small, offset area") << QRect(0, 24, 640, 480) << QPoint(0, 24);
    // Each axis is decided on its own: x is centred at (1000 - 798) / 2 = 101, while y is clamped
    // to 0 because 400 is less than 573.
    QTest::newRow("wide but low") << QRect(0, 0, 1000, 400) << QPoint(101, 0);
  }
  void windowOpensInsideTheAvailableArea() {
    QFETCH(QRect, available);
    QFETCH(QPoint, place);
    QCOMPARE(PlaceInside(available, QSize(798, 573)), place);
  }

  void keysReachTheCoreWhateverHasFocus() {
    QWidget* canvas = C("canvas");
    // Ctrl+A selects all; sent to a control, the window sees it first.
    QTest::keyClick(C("paletteCell5"), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w_->editor().HasSelection());
    // Select all covers every cell of the 32 by 32 icon.
    QVERIFY(w_->editor().selection() == (CellRect{0, 0, 32, 32}));
    // The rubber band extends 3 pixels beyond the canvas's left edge and is 389 pixels wide.
    QCOMPARE(RubberBandRect(*w_->editor().selection()).left, -3);
    QCOMPARE(RubberBandRect(*w_->editor().selection()).width, 389);
    // Esc ends it.
    QTest::keyClick(canvas, Qt::Key_Escape);
    QVERIFY(!w_->editor().HasSelection());
    // Ctrl+Shift+A is not Ctrl: the selection stays off.
    QTest::keyClick(w_, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!w_->editor().HasSelection());
    // Delete on a selection erases it in the secondary colour, after a snapshot.
    Press(canvas, CellCentre(1, 1));
    Release(canvas, CellCentre(1, 1));
    QTest::keyClick(w_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w_, Qt::Key_Delete);
    QCOMPARE(w_->editor().icon().at(1, 1), 0x00FFFFFFu);
    QVERIFY(w_->editor().undoSnapshot().has_value());
    // The snapshot holds the picture from before the Delete: cell (1, 1) is still black there.
    QCOMPARE(w_->editor().undoSnapshot()->at(1, 1), 0x00000000u);
  }

  // Whatever has the focus, a key of the editor's sent to it reaches the
  // window: no control keeps one for itself.
  void everyControlPassesTheEditorsKeysOn() {
    // Only direct children are tested. More than 40 guards against a nearly empty list passing
    // without testing anything.
    const QList<QWidget*> controls = w_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(controls.size() > 40);
    for (QWidget* c : controls) {
      // Only controls that accept focus are given it. keyClick delivers the key to each control
      // either way.
      if (c->focusPolicy() != Qt::NoFocus) c->setFocus(Qt::TabFocusReason);
      QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
      QVERIFY2(w_->editor().HasSelection(), qPrintable(c->objectName()));
      // Esc clears the selection so that the next control starts without one; otherwise a
      // left-over selection would hide a control that keeps Ctrl+A for itself.
      QTest::keyClick(c, Qt::Key_Escape);
      QVERIFY2(!w_->editor().HasSelection(), qPrintable(c->objectName()));
    }
  }

  // Selecting by key frames cells of its own: the readout goes on showing
  // the cell under the pointer.
  void readoutKeepsThePointersCellWhenAKeySelects() {
    // Hovering cell (7, 9) sets the readouts. The select-all that follows covers every cell, but
    // the readouts must still show 7 and 9.
    Move(C("canvas"), CellCentre(7, 9), Qt::NoButton);
    QTest::keyClick(w_, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w_->editor().HasSelection());
    QCOMPARE(static_cast<QLabel*>(C("columnReadout"))->text(), QStringLiteral("7"));
    QCOMPARE(static_cast<QLabel*>(C("rowReadout"))->text(), QStringLiteral("9"));
  }

  void keyPasteShowsBlockOnCanvas() {
    Bitmap pic(2, 2, 0x0000FF00);
    // The block is green with a single different pixel at (1, 1), so its position and orientation
    // can be read from the screenshot.
    pic.set(1, 1, 0x00FF0000);
    clip_->content = pic;
    QTest::keyClick(w_, Qt::Key_V);  // V without Ctrl pastes
    QVERIFY(w_->editor().HasFloatingBlock());
    const QImage s = Shot(C("canvas"));
    // Outer corner at canvas (9, 9): border, two white pixels, then the squares.
    QCOMPARE(Rgb(s, 9 + 1, 9 + 1), 0x000000u);
    QCOMPARE(Rgb(s, 10 + 1, 11 + 1), 0xFFFFFFu);
    QCOMPARE(Rgb(s, 12 + 1, 12 + 1), 0x00FF00u);
    // The grey here shows that grid lines are still drawn between the block's cells.
    QCOMPARE(Rgb(s, 12 + 11 + 1, 12 + 5 + 1), 0xE0E0E0u);
    QCOMPARE(Rgb(s, 24 + 1, 24 + 1), 0x0000FFu);
  }

  void pasteErrorMessage() {
    // forcedStatus makes the fake clipboard report a picture that is too large. Ctrl+V is used, so
    // the Ctrl form pastes as well.
    clip_->forcedStatus = ClipboardPicture::Status::kTooLarge;
    QTest::keyClick(w_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg_->messages.size(), std::size_t{1});
    const RecordedMessage& m = dlg_->messages[0];
    QCOMPARE(m.text,
             QStringLiteral("Error480 画像エラーです。貼り付ける画像が大きすぎるなどが原因です"));
    QCOMPARE(m.buttons, MessageButtons::kOk);
    QCOMPARE(m.icon, MessageIcon::kWarning);
    QCOMPARE(m.title, QStringLiteral("無題 - Tesmo[purlo softZelvo]"));
    // A rejected paste shows one warning and creates no floating block.
    QVERIFY(!w_->editor().HasFloatingBlock());
  }

  void pasteFromTheSystemClipboard() {
    // The real clipboard of the platform behind the window.
    Close();
    ScriptedDialogs dialogs;
    MainWindow window(QString(), ShellServices{&dialogs, nullptr, nullptr});
    // A picture one pixel wider than kMaxPasteSide is refused with a single message.
    SystemClipboard().PutPicture(Bitmap(kMaxPasteSide + 1, 3, 0x00000080));
    QTest::keyClick(&window, Qt::Key_V);
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    SystemClipboard().PutPicture(Bitmap(3, 3, 0x00000080));
    QTest::keyClick(&window, Qt::Key_V);
    QVERIFY(window.editor().HasFloatingBlock());
    // A picture within the limit survives the platform clipboard pixel for pixel.
    QCOMPARE(window.editor().floatingBlock()->pixels, Bitmap(3, 3, 0x00000080));
  }

  void backgroundPressDropsBlock() {
    clip_->content = Bitmap(1, 1, 0x000000FF);
    QTest::keyClick(w_, Qt::Key_V);
    QVERIFY(w_->editor().HasFloatingBlock());
    // A press on a label is not the background.
    Press(C("chosenColoursCaption"), QPointF(2, 2));
    QVERIFY(w_->editor().HasFloatingBlock());
    // A press on the bare window commits the block. The block's pixel lands at cell (1, 1), the
    // paste position.
    Press(w_, QPointF(100, 300));
    QVERIFY(!w_->editor().HasFloatingBlock());
    QCOMPARE(w_->editor().icon().at(1, 1), 0x000000FFu);
  }

  void filesReachTheirCommands() {
    QTemporaryDir dir;
    const QString pic = SaveRedPicture(dir, QStringLiteral("red.png"), 32, 32);
    QVERIFY(!pic.isEmpty());
    // Dropped on the canvas: opened, the caption names it.
    QVERIFY(DropFile(C("canvas"), pic));
    // The red picture reads back as 0x000000FF because editor colours keep red in the low byte.
    // The actual-size view shows it as 0xFF0000.
    QCOMPARE(w_->editor().icon().at(5, 5), 0x000000FFu);
    QVERIFY(w_->windowTitle().startsWith(QStringLiteral("red")));
    QCOMPARE(Rgb(Shot(C("actualSizeView")), 5, 5), 0xFF0000u);
    // Save through the toolbar: the scripted dialog names the file.
    const QString ico = dir.filePath(QStringLiteral("out.ico"));
    dlg_->fileAnswers.push_back(ico);
    Click(C("saveButton"));
    // 4286 bytes is a 32 by 32 icon with 32-bit pixels: a 6-byte header, a 16-byte directory
    // entry, a 40-byte bitmap header, 4096 bytes of pixels and a 128-byte mask.
    QCOMPARE(QFileInfo(ico).size(), qint64(4286));
    QCOMPARE(w_->windowTitle(), QStringLiteral("out.ico - Tesmo[purlo softZelvo]"));
    // A picture named on the command line opens at start-up, from the event
    // loop: building the window leaves it to OpenCommandLinePicture.
    {
      ScriptedDialogs dlg;
      // The command line carries the path in double quotes, so the quotes must be stripped before
      // the file is opened.
      MainWindow w(QStringLiteral("\"") + pic + QStringLiteral("\""),
                   ShellServices{&dlg, clip_, opener_});
      // The constructor alone loads nothing; the icon is still white until OpenCommandLinePicture
      // runs.
      QCOMPARE(w.editor().icon().at(0, 0), kWhite);
      QVERIFY(dlg.messages.empty());
      w.OpenCommandLinePicture();
      // Opening from the command line records exactly one message with this scripted dialog.
      QCOMPARE(dlg.messages.size(), size_t(1));
      QCOMPARE(w.editor().icon().at(0, 0), 0x000000FFu);
    }
    // After the fixture's Open with a command line, the picture is already loaded, as the checks
    // that follow expect.
    Open(QStringLiteral("\"") + pic + QStringLiteral("\""));
    QCOMPARE(w_->editor().icon().at(0, 0), 0x000000FFu);
    QCOMPARE(Rgb(Shot(C("canvas")), 6, 6), 0xFF0000u);
  }

  void linkModeNotice() {
    // The command line "rapo" turns on the link-mode notice.
    Open(QStringLiteral("rapo"));
    auto* lnk = static_cast<QLabel*>(C("linkModeNotice"));
    QVERIFY(!lnk->isHidden());
    QCOMPARE(lnk->text(), QStringLiteral("[ Kelvaneに置くアイコン画像を作成 ]"));
    QVERIFY(lnk->font().bold());
    QCOMPARE(lnk->font().pointSize(), 9);
    // The substituted face is a Japanese Gothic that exists here.
    const QString face = QFontInfo(lnk->font()).family();
    QVERIFY2(face == QStringLiteral("IPAPGothic") || face == QStringLiteral("IPA Pゴシック"),
             qPrintable(face));
    // The window keeps the raw command line text and has a data folder in this mode.
    QCOMPARE(w_->commandLineText(), QStringLiteral("rapo"));
    QVERIFY(!w_->dataDir().isEmpty());
    // Case matters: "Rapo" is no link mode.
    Open(QStringLiteral("Rapo"));
    QVERIFY(C("linkModeNotice")->isHidden());
  }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
