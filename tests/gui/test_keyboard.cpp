// The window with the keyboard alone (offscreen): Tab and Shift+Tab in
// reading order, a focus that shows only when the keyboard moved it, Space
// and Return pressing (with Shift, a colour control's right-button action),
// the arrows within a group of buttons and on the canvas, and the window that
// keeps its one size whatever state it is asked for.

#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "gui_support.h"
#include "shell/catalogue.h"
#include "shell/controls.h"
#include "shell/main_window.h"

using namespace tesmo;
using namespace tesmo::test;

namespace {

constexpr Colour kRed = 0x000000FF;
constexpr Colour kGreen = 0x0000FF00;

// The order a reader meets the controls in: the toolbar left to right, the
// tool buttons row by row, the palette row by row, the two colour choosers,
// the canvas.
const QStringList kReadingOrder = {
    QStringLiteral("newButton"),           QStringLiteral("openButton"),
    QStringLiteral("saveButton"),          QStringLiteral("undoButton"),
    QStringLiteral("cutButton"),           QStringLiteral("copyButton"),
    QStringLiteral("pasteButton"),         QStringLiteral("rotateButton"),
    QStringLiteral("mirrorLeftRightButton"), QStringLiteral("mirrorTopBottomButton"),
    QStringLiteral("homePageButton"),      QStringLiteral("helpButton"),
    QStringLiteral("penToolButton"),       QStringLiteral("lineToolButton"),
    QStringLiteral("rectangleToolButton"), QStringLiteral("ellipseToolButton"),
    QStringLiteral("selectionToolButton"), QStringLiteral("floodFillToolButton"),
    QStringLiteral("filledRectangleToolButton"), QStringLiteral("filledEllipseToolButton"),
    QStringLiteral("paletteCell0"),        QStringLiteral("paletteCell1"),
    QStringLiteral("paletteCell2"),        QStringLiteral("paletteCell3"),
    QStringLiteral("paletteCell4"),        QStringLiteral("paletteCell5"),
    QStringLiteral("paletteCell6"),        QStringLiteral("paletteCell7"),
    QStringLiteral("paletteCell8"),        QStringLiteral("paletteCell9"),
    QStringLiteral("paletteCell10"),       QStringLiteral("paletteCell11"),
    QStringLiteral("paletteCell12"),       QStringLiteral("paletteCell13"),
    QStringLiteral("paletteCell14"),       QStringLiteral("paletteCell15"),
    QStringLiteral("otherColourChooser"),  QStringLiteral("backgroundSwatch"),
    QStringLiteral("canvas")};

QString Focused() {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName() : QString();
}

}  // namespace

class KeyboardTest : public WindowTestCase {
  Q_OBJECT

  // Sends `key` to whatever has the focus, as the keyboard does.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : static_cast<QWidget*>(w_), key, mods);
  }
  void TabTo(const QString& name) {
    for (int i = 0; i <= kReadingOrder.size() && Focused() != name; ++i) Key(Qt::Key_Tab);
    QCOMPARE(Focused(), name);
  }
  QString Readout() {
    return static_cast<QLabel*>(C("columnReadout"))->text() + QLatin1Char(',') +
           static_cast<QLabel*>(C("rowReadout"))->text();
  }

 private slots:
  void init() {
    Open();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
  }
  void cleanup() { Close(); }

  void tabAndShiftTabGoInReadingOrder() {
    // At start the window holds the focus, and no control shows one.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_));
    QStringList forward;
    for (int i = 0; i < kReadingOrder.size() + 1; ++i) {
      Key(Qt::Key_Tab);
      forward << Focused();
    }
    QCOMPARE(forward, kReadingOrder + QStringList{kReadingOrder.first()});
    QStringList backward;
    for (int i = 0; i < kReadingOrder.size(); ++i) {
      Key(Qt::Key_Backtab, Qt::ShiftModifier);
      backward << Focused();
    }
    QStringList reversed(kReadingOrder.rbegin(), kReadingOrder.rend());
    QCOMPARE(backward, reversed);
  }

  void focusShowsOnlyWhenTheKeyboardMovedIt() {
    auto* save = static_cast<KeyboardControl*>(C("saveButton"));
    const QImage plain = Shot(save);
    // A click gives the focus but shows nothing: the mouse sees the window
    // as it always was.
    QTest::mouseClick(save, Qt::RightButton, Qt::NoModifier, QPoint(24, 24));
    QVERIFY(save->hasFocus());
    QVERIFY(!save->focusShown());
    QCOMPARE(Shot(save), plain);
    // From the keyboard it shows: the ring inverts every other pixel two
    // pixels inside the edge, and nothing else.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Tab);
    QCOMPARE(Focused(), QStringLiteral("saveButton"));
    QVERIFY(save->focusShown());
    const QImage ringed = Shot(save);
    QCOMPARE(Rgb(ringed, 2, 2), Rgb(plain, 2, 2) ^ 0xFFFFFFu);
    QCOMPARE(Rgb(ringed, 3, 2), Rgb(plain, 3, 2));
    QCOMPARE(Rgb(ringed, 24, 24), Rgb(plain, 24, 24));
    QCOMPARE(Rgb(ringed, 1, 1), Rgb(plain, 1, 1));
    // Gone with the focus.
    Key(Qt::Key_Tab);
    QCOMPARE(Shot(save), plain);
  }

  void spaceAndReturnPressWhatHasTheFocus() {
    TabTo(QStringLiteral("lineToolButton"));
    Key(Qt::Key_Space);
    QCOMPARE(w_->editor().tool(), Tool::kLine);
    QCOMPARE(C("toolMarker")->geometry(), C("lineToolButton")->geometry());
    TabTo(QStringLiteral("paletteCell12"));
    Key(Qt::Key_Return);
    QCOMPARE(w_->editor().primary(), kRed);
    // Shift gives a colour control's right-button action.
    TabTo(QStringLiteral("paletteCell10"));
    Key(Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(w_->editor().secondary(), kGreen);
    QCOMPARE(w_->editor().primary(), kRed);
    dlg_->colourAnswers.push_back(Colour{0x00123456});
    TabTo(QStringLiteral("backgroundSwatch"));
    Key(Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(w_->editor().background(), Colour{0x00123456});
    QCOMPARE(w_->editor().secondary(), Colour{0x00123456});
    // A toolbar button runs its command: Save asks for a file name.
    TabTo(QStringLiteral("saveButton"));
    Key(Qt::Key_Return);
    QCOMPARE(dlg_->lastKindShown, ScriptedDialogs::Kind::kSave);
  }

  void arrowsMoveWithinAGroup_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QString>("to");
    QTest::newRow("tool, right") << "penToolButton" << int(Qt::Key_Right) << "lineToolButton";
    QTest::newRow("tool, down") << "lineToolButton" << int(Qt::Key_Down) << "floodFillToolButton";
    QTest::newRow("tool, left") << "floodFillToolButton" << int(Qt::Key_Left)
                                << "selectionToolButton";
    QTest::newRow("tool, up") << "selectionToolButton" << int(Qt::Key_Up) << "penToolButton";
    QTest::newRow("tool, left at the edge") << "penToolButton" << int(Qt::Key_Left)
                                            << "penToolButton";
    QTest::newRow("palette, right") << "paletteCell3" << int(Qt::Key_Right) << "paletteCell4";
    QTest::newRow("palette, down") << "paletteCell3" << int(Qt::Key_Down) << "paletteCell11";
    QTest::newRow("palette, not out of it") << "paletteCell7" << int(Qt::Key_Right)
                                            << "paletteCell7";
    QTest::newRow("toolbar, right") << "mirrorTopBottomButton" << int(Qt::Key_Right)
                                    << "homePageButton";
    QTest::newRow("colours, left") << "backgroundSwatch" << int(Qt::Key_Left)
                                   << "otherColourChooser";
  }
  void arrowsMoveWithinAGroup() {
    QFETCH(QString, from);
    QFETCH(int, arrow);
    QFETCH(QString, to);
    TabTo(from);
    Key(Qt::Key(arrow));
    QCOMPARE(Focused(), to);
    QVERIFY(static_cast<KeyboardControl*>(C(to))->focusShown());
  }

  void theCanvasFromTheKeyboard() {
    TabTo(QStringLiteral("canvas"));
    // The keyboard's cell shows at once, in the bands and the readout.
    QCOMPARE(Readout(), QStringLiteral("0,0"));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    QCOMPARE(Readout(), QStringLiteral("3,1"));
    QCOMPARE(w_->editor().pointerCell(), (Cell{3, 1}));
    // Return is a click: the pen paints the cell in the left colour; with
    // Shift, in the right colour.
    Key(Qt::Key_Return);
    QCOMPARE(w_->editor().icon().at(3, 1), kBlack);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w_->editor().icon().at(4, 1), kWhite);
    // Space held is the button held: a line from (4, 1) to (9, 1).
    w_->ChooseTool(Tool::kLine);
    C("canvas")->setFocus(Qt::TabFocusReason);
    QTest::keyPress(C("canvas"), Qt::Key_Space);
    for (int i = 0; i < 5; ++i) Key(Qt::Key_Right);
    QVERIFY(w_->editor().linePreview().has_value());
    QTest::keyRelease(C("canvas"), Qt::Key_Space);
    for (int c = 4; c <= 9; ++c) QCOMPARE(w_->editor().icon().at(c, 1), kBlack);
    QCOMPARE(w_->editor().icon().at(10, 1), kWhite);
    // The cursor stays on the icon.
    for (int i = 0; i < 40; ++i) Key(Qt::Key_Right);
    QCOMPARE(Readout(), QStringLiteral("31,1"));
    // The editor's keys still work with the focus here.
    Key(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w_->editor().HasSelection());
  }

  void aDropDuringAStrokeEndsIt() {
    // A pen press whose release never comes: a picture is dropped first.
    QTemporaryDir dir;
    const QString picture = SaveRedPicture(dir, QStringLiteral("red.png"), 32, 32);
    QVERIFY(!picture.isEmpty());
    CanvasWidget* canvas = w_->canvas();
    Press(canvas, QPointF(12 * 20 + 6, 12 * 20 + 6));
    QVERIFY(DropFile(canvas, picture));
    QCOMPARE(dlg_->messages.size(), std::size_t{1});  // how to stretch it
    QCOMPARE(w_->editor().icon().at(20, 20), kRed);
    // Moves afterwards paint nothing, even with the button still reported
    // down: the stroke ended with the drop.
    w_->editor().SetPrimary(kBlack);
    for (int c = 10; c < 30; ++c) Move(canvas, QPointF(12 * c + 6, 12 * 5 + 6), Qt::LeftButton);
    for (int c = 10; c < 30; ++c) QCOMPARE(w_->editor().icon().at(c, 5), kRed);
  }

  void aLostReleaseEndsTheStroke() {
    // The button went up where the canvas did not see it: the next move
    // without a button ends the stroke instead of painting.
    CanvasWidget* canvas = w_->canvas();
    Press(canvas, QPointF(12 * 2 + 6, 12 * 2 + 6));
    Move(canvas, QPointF(12 * 3 + 6, 12 * 2 + 6), Qt::LeftButton);
    Move(canvas, QPointF(12 * 9 + 6, 12 * 2 + 6), Qt::NoButton);
    QCOMPARE(w_->editor().icon().at(3, 2), kBlack);
    QCOMPARE(w_->editor().icon().at(9, 2), kWhite);
    QVERIFY(!w_->editor().gestureActive());
  }

  void theWindowKeepsItsSize_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
  }
  void theWindowKeepsItsSize() {
    QFETCH(int, state);
    w_->editor().SetPrimary(kRed);
    // As a title bar or a compositor asks it (the platform's report of the
    // new state comes as the same event).
    w_->setWindowState(Qt::WindowStates(state));
    QTRY_COMPARE(w_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen),
                 Qt::WindowStates());
    QTRY_COMPARE(w_->size(), QSize(798, 573));
    // Held again once the platform has reported the size back, which on a
    // busy machine may come a moment after the size itself.
    QTRY_COMPARE(w_->maximumSize(), QSize(798, 573));
    QCOMPARE(w_->minimumSize(), QSize(798, 573));
    QVERIFY(w_->isVisible());
    QCOMPARE(w_->editor().primary(), kRed);
  }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
