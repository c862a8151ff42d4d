// What assistive technology learns of the window through Qt's accessibility
// interfaces (offscreen): roles, names, checked states, colour values, the
// actions and what they do. The same tree as AT-SPI carries it, and the
// change events, are checked in tests/e2e/test_accessibility.sh (offscreen,
// Qt delivers no events without an assistive technology).

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/accessibility.h"
#include "shell/catalogue.h"
#include "shell/main_window.h"

using namespace tesmo;
using namespace tesmo::test;

// Each test slot gets a fresh window from init and loses it in cleanup. A finds a control's
// accessible interface by object name and stops the whole run if there is none. Name reads the
// Name text, Actions lists action names (empty without an action interface), and Do triggers one
// action.
class AccessibilityTest : public WindowTestCase {
  Q_OBJECT

  QAccessibleInterface* A(const QString& name) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(C(name));
    if (!i) qFatal("no interface for %s", qPrintable(name));
    return i;
  }
  static QString Name(QAccessibleInterface* i) { return i->text(QAccessible::Name); }
  static QStringList Actions(QAccessibleInterface* i) {
    return i->actionInterface() ? i->actionInterface()->actionNames() : QStringList();
  }
  // QVERIFY returns only from Do itself, so after a failure the calling test goes on running,
  // though the failure is recorded.
  static void Do(QAccessibleInterface* i, const QString& action) {
    QVERIFY(i->actionInterface());
    i->actionInterface()->doAction(action);
  }
  static const QString& Press() { return QAccessibleActionInterface::pressAction(); }
  // The action every control the keyboard reaches has besides its own.
  static const QString& SetFocus() { return QAccessibleActionInterface::setFocusAction(); }

 private slots:
  void init() { Open(); }
  void cleanup() { Close(); }

  // The frame's Name tracks the document caption: Retitle changes what is read back straight away,
  // without waiting for the event loop.
  void windowIsAFrameNamedByItsCaption() {
    QAccessibleInterface* win = QAccessible::queryAccessibleInterface(w_);
    QVERIFY(win);
    QCOMPARE(win->role(), QAccessible::Window);
    QCOMPARE(Name(win), QStringLiteral("無題 - Tesmo[purlo softZelvo]"));
    // The name follows the caption.
    w_->document().Retitle(QStringLiteral("rose.ico"));
    QCOMPARE(Name(win), QStringLiteral("rose.ico - Tesmo[purlo softZelvo]"));
    // Every control is a child of the frame.
    QVERIFY(win->indexOfChild(A(QStringLiteral("canvas"))) >= 0);
    QCOMPARE(A(QStringLiteral("canvas"))->parent(), win);
  }

  // There is one data row per toolbar button, holding its object name and expected accessible
  // name. The test also requires that name to equal the button's tooltip.
  void toolbarButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    const std::pair<const char*, const char*> buttons[] = {
        {"newButton", "新規"},
        {"openButton", "開く"},
        {"saveButton", "保存"},
        {"undoButton", "元に戻す"},
        {"cutButton", "切り取り"},
        {"copyButton", "コピー"},
        {"pasteButton", "貼り付け"},
        {"rotateButton", "回転"},
        {"mirrorLeftRightButton", "左右反転"},
        {"mirrorTopBottomButton", "上下反転"},
        {"homePageButton", "purlo soft♪ホームページへアクセスします"},
        {"helpButton", "説明書"},
    };
    // The expected name doubles as the row tag, so a failure report names the button; the tags are
    // all distinct here.
    for (const auto& [button, name] : buttons) {
      QTest::newRow(name) << QString::fromLatin1(button) << QString::fromUtf8(name);
    }
  }
  void toolbarButtons() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QAccessibleInterface* b = A(button);
    QCOMPARE(b->role(), QAccessible::Button);
    QCOMPARE(Name(b), name);
    QCOMPARE(b->text(QAccessible::Name), C(button)->toolTip());
    QVERIFY(!b->state().checkable);
    QVERIFY(!b->state().invisible);
    QCOMPARE(Actions(b), (QStringList{Press(), SetFocus()}));
  }

  // The press action runs the command as a click does, but only once the
  // event loop runs again: the caller is not kept waiting on a dialog.
  void toolbarPressRunsTheCommandLater() {
    // Canvas cells are 12 pixels, so x = 12*2+6 = 30 and y = 12*3+6 = 42 is the middle of column
    // 2, row 3. The starting pen paints it with the black primary colour.
    QTest::mouseClick(C(QStringLiteral("canvas")), Qt::LeftButton, {},
                      QPoint(12 * 2 + 6, 12 * 3 + 6));
    QCOMPARE(w_->editor().icon().at(2, 3), kBlack);

    // A left-right mirror moves column 2 to column 29. The press is queued, so right after Do the
    // pixel is still at column 2. QTRY_COMPARE then runs the event loop until the mirror has
    // happened.
    Do(A(QStringLiteral("mirrorLeftRightButton")), Press());
    QCOMPARE(w_->editor().icon().at(2, 3), kBlack);  // not yet
    QTRY_COMPARE(w_->editor().icon().at(29, 3), kBlack);
    QCOMPARE(w_->editor().icon().at(2, 3), kWhite);

    // The dialog count stays 0 right after the press and reaches 1 only once the event loop runs
    // the save.
    Do(A(QStringLiteral("saveButton")), Press());  // save: the dialog comes later
    QCOMPARE(dlg_->dialogsShown, 0);
    QTRY_COMPARE(dlg_->dialogsShown, 1);

    // Help asks the recording opener for a local file ending in /drumo.htm, again only after the
    // event loop runs.
    Do(A(QStringLiteral("helpButton")), Press());  // help
    QTRY_COMPARE(opener_->opened.size(), std::size_t{1});
    QVERIFY(opener_->opened[0].toLocalFile().endsWith(QStringLiteral("/drumo.htm")));
  }

  // ToolButtons() lists the eight tools in display order. Each button's object name comes from
  // ToolButtonName, its accessible name must equal ToolName, and only the pen starts checked.
  void toolButtons() {
    const char* names[] = {"ペン",   "範囲選択",         "直線", "塗りつぶし",
                           "四角形", "塗りつぶし四角形", "楕円", "塗りつぶし楕円"};
    for (int k = 0; k < 8; ++k) {
      QAccessibleInterface* b = A(ToolButtonName(ToolButtons()[static_cast<std::size_t>(k)].tool));
      QCOMPARE(b->role(), QAccessible::RadioButton);
      QCOMPARE(Name(b), QString::fromUtf8(names[k]));
      QCOMPARE(ToolName(ToolButtons()[static_cast<std::size_t>(k)].tool), QString::fromUtf8(names[k]));
      QVERIFY(b->state().checkable);
      QCOMPARE(b->state().checked, ToolButtons()[static_cast<std::size_t>(k)].tool == Tool::kPen);
      QCOMPARE(Actions(b), (QStringList{Press(), SetFocus()}));
    }
  }

  // An accessibility press on flood fill takes effect only after the event loop. It then moves the
  // tool marker and shifts the checked state from pen to flood fill. A real mouse click on the pen
  // switches back with no waiting.
  void toolPressChecksIt() {
    QWidget* pen = C(QStringLiteral("penToolButton"));
    Do(A(QStringLiteral("floodFillToolButton")), Press());
    QCOMPARE(w_->editor().tool(), Tool::kPen);  // not yet
    QTRY_COMPARE(w_->editor().tool(), Tool::kFloodFill);
    QCOMPARE(C(QStringLiteral("toolMarker"))->pos(), QPoint(48, 112));
    QVERIFY(A(QStringLiteral("floodFillToolButton"))->state().checked);
    QVERIFY(!A(QStringLiteral("penToolButton"))->state().checked);

    // A click with the pointer moves the check the same way.
    QTest::mouseClick(pen, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(w_->editor().tool(), Tool::kPen);
    QVERIFY(A(QStringLiteral("penToolButton"))->state().checked);
    QVERIFY(!A(QStringLiteral("floodFillToolButton"))->state().checked);
  }

  // paletteCell0 to paletteCell15 follow PaletteColours() order, and each name is numbered from 1.
  // Description and Value both hold ColourValueText of the cell's colour, and each cell has an
  // extra PressRight action between press and set-focus.
  void paletteCells() {
    const char* names[] = {"黒",       "暗い青",     "暗い緑", "暗い水色", "暗い赤", "暗い赤紫",
                           "暗い黄色", "明るい灰色", "灰色",   "青",       "緑",     "水色",
                           "赤",       "赤紫",       "黄色",   "白"};
    for (int i = 0; i < 16; ++i) {
      QAccessibleInterface* cell = A(QStringLiteral("paletteCell%1").arg(i));
      const QString value = ColourValueText(PaletteColours()[static_cast<std::size_t>(i)].colour);
      QCOMPARE(cell->role(), QAccessible::Button);
      QCOMPARE(Name(cell),
               QStringLiteral("パレット %1: ").arg(i + 1) + QString::fromUtf8(names[i]));
      QCOMPARE(cell->text(QAccessible::Description), value);
      QCOMPARE(cell->text(QAccessible::Value), value);
      QCOMPARE(Actions(cell), (QStringList{Press(), QStringLiteral("PressRight"), SetFocus()}));
    }
    // Cell 12 is the thirteenth entry: pure red, stored as 0x000000FF and shown as #FF0000.
    QCOMPARE(Name(A(QStringLiteral("paletteCell12"))), QStringLiteral("パレット 13: 赤"));
    QCOMPARE(A(QStringLiteral("paletteCell12"))->text(QAccessible::Value),
             QStringLiteral("#FF0000"));
  }

  // Colours keep red in the low byte, so the value text reverses the bytes: 0x00800000 has blue
  // 0x80 and reads #000080. Colours with no name, like the start background or 0x00010000 just
  // above black, fall back to their hex text as the name.
  void colourNamesAndValues_data() {
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("black") << 0x00000000u << "黒"
                           << "#000000";
    QTest::newRow("dark blue (red in the low byte)") << 0x00800000u << "暗い青"
                                                     << "#000080";
    QTest::newRow("light red") << 0x000000FFu << "赤"
                               << "#FF0000";
    QTest::newRow("white") << 0x00FFFFFFu << "白"
                           << "#FFFFFF";
    QTest::newRow("start background") << 0x00B16300u << "#0063B1"
                                      << "#0063B1";
    QTest::newRow("near black") << 0x00010000u << "#000001"
                                << "#000001";
  }
  void colourNamesAndValues() {
    QFETCH(uint, colour);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(ColourName(colour), name);
    QCOMPARE(ColourValueText(colour), value);
  }

  // Press on a palette cell sets the left (primary) colour and PressRight the right (secondary)
  // one. Each waits for the event loop and leaves the other colour alone, and the swatch names and
  // Description follow the new colour.
  void paletteActionsSetTheColoursAndTheSwatchesFollow() {
    QAccessibleInterface* left = A(QStringLiteral("primarySwatch"));
    QAccessibleInterface* right = A(QStringLiteral("secondarySwatch"));
    QCOMPARE(left->role(), QAccessible::Graphic);
    QCOMPARE(Name(left), QStringLiteral("左の色: 黒"));
    QCOMPARE(Name(right), QStringLiteral("右の色: 白"));
    QCOMPARE(left->text(QAccessible::Value), QStringLiteral("#000000"));

    Do(A(QStringLiteral("paletteCell12")), Press());
    QTRY_COMPARE(w_->editor().primary(), Colour{0x000000FF});
    QCOMPARE(w_->editor().secondary(), kWhite);
    QCOMPARE(Name(left), QStringLiteral("左の色: 赤"));
    QCOMPARE(left->text(QAccessible::Description), QStringLiteral("#FF0000"));

    Do(A(QStringLiteral("paletteCell9")), QStringLiteral("PressRight"));
    QTRY_COMPARE(w_->editor().secondary(), Colour{0x00FF0000});
    QCOMPARE(w_->editor().primary(), Colour{0x000000FF});
    QCOMPARE(Name(right), QStringLiteral("右の色: 青"));
  }

  void backgroundAndOtherColourChoosers() {
    QAccessibleInterface* bg = A(QStringLiteral("backgroundSwatch"));
    QAccessibleInterface* frame = A(QStringLiteral("actualSizeBackground"));
    QAccessibleInterface* other = A(QStringLiteral("otherColourChooser"));
    QCOMPARE(bg->role(), QAccessible::Button);
    QCOMPARE(Name(bg), QStringLiteral("背景色: #0063B1"));
    QCOMPARE(Name(frame), QStringLiteral("実サイズの背景: #0063B1"));
    QCOMPARE(other->role(), QAccessible::Button);
    QCOMPARE(Name(other), QStringLiteral("他の色を選ぶ"));
    QCOMPARE(other->text(QAccessible::Value), QString());  // its stored colour never shows

    // The background chooser's second action is the right button's: the
    // chosen colour becomes the background and the right colour.
    dlg_->colourAnswers.push_back(0x00123456u);
    Do(bg, QStringLiteral("PressRight"));
    QCOMPARE(dlg_->dialogsShown, 0);
    // 0x00123456 has red 0x56, green 0x34 and blue 0x12, so it reads #563412. It becomes both the
    // background and the right colour, while the primary stays black.
    QTRY_COMPARE(w_->editor().background(), Colour{0x00123456});
    QCOMPARE(w_->editor().secondary(), Colour{0x00123456});
    QCOMPARE(w_->editor().primary(), kBlack);
    QCOMPARE(Name(bg), QStringLiteral("背景色: #563412"));
    QCOMPARE(Name(frame), QStringLiteral("実サイズの背景: #563412"));
    QCOMPARE(Name(A(QStringLiteral("secondarySwatch"))), QStringLiteral("右の色: #563412"));

    // The other-colour chooser's press is the left button's; cancelled,
    // nothing changes.
    dlg_->colourAnswers.push_back(0x0000FF00u);
    dlg_->colourAnswers.push_back(std::nullopt);
    Do(other, Press());
    QTRY_COMPARE(w_->editor().primary(), Colour{0x0000FF00});
    QCOMPARE(Name(A(QStringLiteral("primarySwatch"))), QStringLiteral("左の色: 緑"));
    Do(other, Press());
    // The first press took 0x0000FF00 (green). The second press is the third dialog overall and is
    // cancelled, so the primary stays green.
    QTRY_COMPARE(dlg_->dialogsShown, 3);
    QCOMPARE(w_->editor().primary(), Colour{0x0000FF00});
  }

  // Description and Value give the cell under the pointer, column first, from the position divided
  // by the 12-pixel cell. So (66, 150) is column 5, row 12. Both stay empty until the pointer has
  // moved over the canvas.
  void canvasAndActualSize() {
    QAccessibleInterface* canvas = A(QStringLiteral("canvas"));
    QAccessibleInterface* actual = A(QStringLiteral("actualSizeView"));
    QCOMPARE(canvas->role(), QAccessible::Canvas);
    QCOMPARE(Name(canvas), QStringLiteral("キャンバス"));
    QCOMPARE(actual->role(), QAccessible::Graphic);
    QCOMPARE(Name(actual), QStringLiteral("実サイズのアイコン"));
    // No cell until the pointer has been over the canvas, as the readout.
    QCOMPARE(canvas->text(QAccessible::Description), QString());

    QWidget* c = C(QStringLiteral("canvas"));
    Move(c, QPointF(12 * 5 + 6, 12 * 12 + 6), Qt::NoButton);
    QCOMPARE(canvas->text(QAccessible::Description), QStringLiteral("列 5、行 12"));
    QCOMPARE(canvas->text(QAccessible::Value), QStringLiteral("列 5、行 12"));
    // The column readout label shows the same column as the accessible text.
    QCOMPARE(static_cast<QLabel*>(C(QStringLiteral("columnReadout")))->text(), QStringLiteral("5"));
    // Moving within the same cell says nothing new.
    Move(c, QPointF(12 * 5 + 8, 12 * 12 + 8), Qt::NoButton);
    Move(c, QPointF(12 * 31 + 6, 6), Qt::NoButton);
    QCOMPARE(canvas->text(QAccessible::Description), QStringLiteral("列 31、行 0"));
  }

  // Qt's own labels keep their own interfaces; the decoration stays unnamed.
  void captionsStayLabels() {
    // A plain label keeps the StaticText role and its text as the name, while the tool band is an
    // unnamed Client.
    QAccessibleInterface* caption = A(QStringLiteral("chosenColoursCaption"));
    QCOMPARE(caption->role(), QAccessible::StaticText);
    QCOMPARE(Name(caption), QStringLiteral("選択色"));
    QCOMPARE(Name(A(QStringLiteral("toolBand"))), QString());
    QCOMPARE(A(QStringLiteral("toolBand"))->role(), QAccessible::Client);
  }

  // A window that goes while its interfaces are cached leaves nothing that
  // reads freed state: a later window answers afresh.
  void interfacesOutliveNoWindow() {
    QAccessibleInterface* pen = A(QStringLiteral("penToolButton"));
    QVERIFY(pen->isValid());
    const QAccessible::Id id = QAccessible::uniqueId(pen);
    Close();
    QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    init();
    QCOMPARE(Name(A(QStringLiteral("penToolButton"))), QStringLiteral("ペン"));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
