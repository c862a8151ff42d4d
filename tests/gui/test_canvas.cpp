// The zoomed canvas widget: drags with every tool, what it paints (canvas,
// bands, inverted previews, the floating block), how little the pen and a
// dragged block repaint, the frame line that is not drawing area, and
// dragging a lifted block, also beyond the canvas.

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/catalogue.h"
#include "shell/main_window.h"

using namespace tesmo;
using namespace tesmo::test;

namespace {
constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlue = 0x00FF0000;
// Widget position of canvas pixel (x, y).
QPointF At(double x, double y) {
  return QPointF(x + 1, y + 1);
}
QPointF CellCentre(int c, int r) {
  return At(12 * c + 5, 12 * r + 5);
}
}  // namespace

class CanvasTest : public WindowTestCase {
  Q_OBJECT

  CanvasWidget* canvas_ = nullptr;

  Editor& ed() { return w_->editor(); }
  void Drag(QPointF from, QPointF to, Qt::MouseButton b = Qt::LeftButton) {
    Press(canvas_, from, b);
    Move(canvas_, to, b);
    Release(canvas_, to, b);
  }
  // Every cell's inside, as painted, shows the image's colour.
  void CheckCanvasShowsPicture() {
    const QImage s = Shot(canvas_);
    for (int r = 0; r < kIconSize; ++r) {
      for (int c = 0; c < kIconSize; ++c) {
        const QRgb want = ToArgb(ed().icon().at(c, r)) & 0xFFFFFFu;
        for (QPoint o : {QPoint(0, 0), QPoint(10, 10), QPoint(5, 5)}) {
          const QRgb got = Rgb(s, 12 * c + o.x() + 1, 12 * r + o.y() + 1);
          if (got != want) {
            QFAIL(qPrintable(QStringLiteral("cell %1,%2: %3 want %4")
                                 .arg(c)
                                 .arg(r)
                                 .arg(got, 6, 16)
                                 .arg(want, 6, 16)));
          }
        }
      }
    }
  }

 private slots:
  void init() {
    Open();
    canvas_ = w_->canvas();
    ed().SetPrimary(kRed);
    ed().SetSecondary(kBlue);
  }
  void cleanup() { Close(); }

  void dragWithEveryTool_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("button");
    // Cells expected in each colour after a drag from (2, 3) to (5, 6).
    QTest::addColumn<QList<QPoint>>("primaryCells");
    QTest::addColumn<QList<QPoint>>("secondaryCells");
    QTest::addColumn<QList<QPoint>>("whiteCells");
    QList<QPoint> border, inside;
    for (int c = 2; c <= 5; ++c) {
      for (int r = 3; r <= 6; ++r) {
        ((c == 2 || c == 5 || r == 3 || r == 6) ? border : inside) << QPoint(c, r);
      }
    }
    const QList<QPoint> diagonal = {{2, 3}, {3, 4}, {4, 5}, {5, 6}};
    // The pen paints exactly the cells the pointer was reported over.
    QTest::newRow("pen") << 0 << int(Qt::LeftButton) << diagonal << QList<QPoint>{}
                         << QList<QPoint>{{3, 3}, {2, 4}, {5, 5}};
    QTest::newRow("pen right") << 0 << int(Qt::RightButton) << QList<QPoint>{} << diagonal
                               << QList<QPoint>{{3, 3}, {2, 4}};
    QTest::newRow("selection") << 1 << int(Qt::LeftButton) << QList<QPoint>{} << QList<QPoint>{}
                               << (border + inside);
    QTest::newRow("line") << 2 << int(Qt::LeftButton) << diagonal << QList<QPoint>{}
                          << QList<QPoint>{{3, 3}, {2, 4}, {5, 5}};
    QTest::newRow("fill") << 3 << int(Qt::LeftButton) << (border + inside + QList<QPoint>{{0, 0}})
                          << QList<QPoint>{} << QList<QPoint>{};
    QTest::newRow("rectangle") << 4 << int(Qt::LeftButton) << border << QList<QPoint>{}
                               << (inside + QList<QPoint>{{1, 3}, {6, 6}});
    QTest::newRow("filled rectangle right")
        << 5 << int(Qt::RightButton) << inside << border << QList<QPoint>{{1, 3}, {6, 6}};
    QTest::newRow("ellipse") << 6 << int(Qt::LeftButton) << QList<QPoint>{{3, 3}, {2, 4}}
                             << QList<QPoint>{} << QList<QPoint>{{2, 3}, {5, 6}, {3, 4}};
    QTest::newRow("filled ellipse")
        << 7 << int(Qt::LeftButton) << QList<QPoint>{{3, 3}, {2, 4}}
        << QList<QPoint>{{3, 4}, {4, 5}} << QList<QPoint>{{2, 3}, {5, 6}};
  }
  void dragWithEveryTool() {
    QFETCH(int, tool);
    QFETCH(int, button);
    QFETCH(QList<QPoint>, primaryCells);
    QFETCH(QList<QPoint>, secondaryCells);
    QFETCH(QList<QPoint>, whiteCells);
    Click(w_->control(ToolButtonName(ToolButtons()[static_cast<std::size_t>(tool)].tool)));
    const auto b = Qt::MouseButton(button);
    Press(canvas_, CellCentre(2, 3), b);
    Move(canvas_, CellCentre(3, 4), b);
    Move(canvas_, CellCentre(4, 5), b);
    Move(canvas_, CellCentre(5, 6), b);
    Release(canvas_, CellCentre(5, 6), b);
    for (QPoint p : primaryCells) QCOMPARE(ed().icon().at(p.x(), p.y()), kRed);
    for (QPoint p : secondaryCells) QCOMPARE(ed().icon().at(p.x(), p.y()), kBlue);
    for (QPoint p : whiteCells) QCOMPARE(ed().icon().at(p.x(), p.y()), kWhite);
    QCOMPARE(ed().gestureActive(), false);
    QCOMPARE(ed().HasSelection(), tool == 1);
    if (tool != 1) CheckCanvasShowsPicture();
    // The actual-size view shows the same pixels.
    const QImage actual = Shot(w_->control(QStringLiteral("actualSizeView")));
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        QCOMPARE(Rgb(actual, x, y), ToArgb(ed().icon().at(x, y)) & 0xFFFFFFu);
      }
    }
  }

  void readoutAndBandsFollowPointer() {
    Move(canvas_, At(100, 200), Qt::NoButton);
    auto text = [&](const char* n) {
      return static_cast<QLabel*>(w_->control(QString::fromUtf8(n)))->text();
    };
    QCOMPARE(text("columnReadout"), QStringLiteral("8"));
    QCOMPARE(text("rowReadout"), QStringLiteral("16"));
    const QImage s = Shot(canvas_);
    // Band edges along grid lines 95 and 107 (columns), 191 and 203 (rows).
    QCOMPARE(Rgb(s, 95 + 1, 50 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 107 + 1, 50 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 191 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 203 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 11 + 1, 50 + 1), 0xE0E0E0u);  // the old band left no trace
    Move(canvas_, At(383, 0), Qt::NoButton);
    QCOMPARE(text("columnReadout"), QStringLiteral("31"));
    QCOMPARE(text("rowReadout"), QStringLiteral("0"));
  }

  void penRepaintsOneCell() {
    Press(canvas_, CellCentre(4, 7));
    QCOMPARE(canvas_->lastDamage(), QRect(48, 84, 11, 11));
    Move(canvas_, CellCentre(5, 7), Qt::LeftButton);
    QVERIFY2(QRect(60, 84, 12, 12).contains(canvas_->lastDamage()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(canvas_->lastDamage().x())
                            .arg(canvas_->lastDamage().y())
                            .arg(canvas_->lastDamage().width())
                            .arg(canvas_->lastDamage().height())));
    // Besides the cell only the band's two edges moved: far less than the canvas.
    qint64 area = 0;
    for (const QRect& r : canvas_->lastRepaint()) area += qint64(r.width()) * r.height();
    QVERIFY2(area < 12 * 12 + 4 * 386 + 16, qPrintable(QString::number(area)));
    Release(canvas_, CellCentre(5, 7));
    const QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 48 + 1, 84 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 58 + 1, 94 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 59 + 1, 90 + 1), 0xFF8080u);  // the band's edge on the grid line at 59
    QCOMPARE(Rgb(s, 71 + 1, 90 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 95 + 1), 0xFF8080u);  // row band's lower edge
  }

  void rubberBandAndLineInvert() {
    Click(w_->control(QStringLiteral("rectangleToolButton")));  // rectangle
    Press(canvas_, CellCentre(2, 2));
    Move(canvas_, CellCentre(4, 4), Qt::LeftButton);
    QVERIFY(ed().rubberBand()->cells == (CellRect{2, 2, 3, 3}));
    QCOMPARE(RubberBandRect(ed().rubberBand()->cells).left, 21);
    QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 21 + 1, 21 + 1), 0x000000u);      // white under it, inverted
    QCOMPARE(Rgb(s, 23 + 1, 21 + 1), 0x1F1F1Fu);      // the grid line at 23, inverted
    QCOMPARE(Rgb(s, 21 + 6 + 1, 21 + 1), 0xFFFFFFu);  // the gap after the first dash
    QCOMPARE(Rgb(s, 30 + 1, 30 + 1), 0xFFFFFFu);      // nothing inside
    Release(canvas_, CellCentre(4, 4));
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 21 + 1, 21 + 1), 0xFFFFFFu);  // frame gone, outline drawn in cells
    QCOMPARE(Rgb(s, 24 + 1, 24 + 1), 0xFF0000u);

    Click(w_->control(QStringLiteral("lineToolButton")));  // line
    Press(canvas_, CellCentre(10, 10));
    Move(canvas_, CellCentre(20, 10), Qt::LeftButton);
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 123 + 1, 123 + 1), 0x000000u);  // dotted: first pixel inverted
    QCOMPARE(Rgb(s, 124 + 1, 123 + 1), 0xFFFFFFu);  // second left alone
    QCOMPARE(Rgb(s, 125 + 1, 123 + 1), 0x000000u);
    Release(canvas_, CellCentre(20, 10));
    QCOMPARE(ed().icon().at(15, 10), kRed);
    QVERIFY(!ed().linePreview().has_value());
  }

  void ovalRubberBandInverts() {
    Click(w_->control(QStringLiteral("ellipseToolButton")));
    Press(canvas_, CellCentre(2, 2));
    Move(canvas_, CellCentre(6, 6), Qt::LeftButton);
    const QImage s = Shot(canvas_);
    // Top of the oval: its middle column, top row; a corner of its box stays.
    QCOMPARE(ed().rubberBand()->shape, ShapeKind::kEllipse);
    const CanvasRect o = RubberBandRect(ed().rubberBand()->cells);
    int inverted = 0;
    for (int x = o.left; x < o.left + o.width; ++x) {
      if (Rgb(s, x + 1, o.top + 1) == 0x000000u) ++inverted;
    }
    QVERIFY(inverted > 0);
    QCOMPARE(Rgb(s, o.left + 1, o.top + 1), 0xFFFFFFu);
    Release(canvas_, CellCentre(6, 6));
  }

  void liftDragAndDropBlock() {
    // Cells (3..5, 10..11) get a pattern, then are selected.
    for (QPoint p : {QPoint(3, 10), QPoint(5, 11)}) {
      Press(canvas_, CellCentre(p.x(), p.y()));
      Release(canvas_, CellCentre(p.x(), p.y()));
    }
    const Image32 before = ed().icon();
    Click(w_->control(QStringLiteral("selectionToolButton")));
    Drag(CellCentre(3, 10), CellCentre(5, 11));
    QVERIFY(ed().HasSelection());
    // A press inside the frame lifts the block and starts the drag at once.
    Press(canvas_, At(40, 125));
    QVERIFY(ed().HasFloatingBlock());
    QVERIFY(canvas_->blockDragActive());
    QCOMPARE(ed().floatingBlock()->canvasRect().left, 33);
    QCOMPARE(ed().floatingBlock()->canvasRect().top, 117);
    QCOMPARE(ed().icon().at(3, 10), kBlue);  // the hole
    QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 33 + 1, 117 + 1), 0x000000u);  // border
    QCOMPARE(Rgb(s, 35 + 1, 119 + 1), 0xFFFFFFu);  // margin
    QCOMPARE(Rgb(s, 36 + 1, 120 + 1), 0xFF0000u);  // square of cell (3, 10)
    QCOMPARE(Rgb(s, 47 + 1, 125 + 1), 0xE0E0E0u);  // its grid line
    QCOMPARE(Rgb(s, 48 + 1, 125 + 1), 0xFFFFFFu);  // square of cell (4, 10)
    // Two cells right, over the block.
    Move(canvas_, At(66, 125), Qt::LeftButton);
    QCOMPARE(ed().floatingBlock()->topLeft.column, 5);
    QCOMPARE(ed().floatingBlock()->topLeft.row, 10);
    Release(canvas_, At(66, 125));
    QVERIFY(!canvas_->blockDragActive());
    QVERIFY(ed().HasFloatingBlock());
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 60 + 1, 120 + 1), 0xFF0000u);  // the block's first square now at (5, 10)
    // A press elsewhere drops it.
    Press(canvas_, CellCentre(20, 20));
    Release(canvas_, CellCentre(20, 20));
    QVERIFY(!ed().HasFloatingBlock());
    QCOMPARE(ed().icon().at(5, 10), kRed);
    QCOMPARE(ed().icon().at(7, 11), kRed);
    QCOMPARE(ed().icon().at(3, 10), kBlue);
    CheckCanvasShowsPicture();
    // One undo gives back the icon from before the lift.
    Click(w_->control(QStringLiteral("undoButton")));
    QVERIFY(ed().icon() == before);
  }

  void blockStaysWhereTheCanvasLastPutIt() {
    // Two red cells (3, 5) and (4, 5), selected and lifted: outer corner
    // (33, 57), grabbed at (6, 7) inside the border.
    for (int c : {3, 4}) {
      Press(canvas_, CellCentre(c, 5));
      Release(canvas_, CellCentre(c, 5));
    }
    Click(w_->control(QStringLiteral("selectionToolButton")));
    Drag(CellCentre(3, 5), CellCentre(4, 5));
    Press(canvas_, At(40, 65));
    QVERIFY(canvas_->blockDragActive());
    // Over the canvas at x = 5 the block stands on column 0 ...
    Move(canvas_, At(5, 65), Qt::LeftButton);
    QCOMPARE(ed().floatingBlock()->topLeft.column, 0);
    QCOMPARE(ed().floatingBlock()->topLeft.row, 5);
    // ... and stays there 25 pixels left of the canvas, on the frame line, and
    // off the window altogether.
    for (QPointF off : {At(-25, 65), At(-1, 65), At(-400, 65), At(100, -300), At(900, 900)}) {
      Move(canvas_, off, Qt::LeftButton);
      QCOMPARE(ed().floatingBlock()->topLeft.column, 0);
      QCOMPARE(ed().floatingBlock()->topLeft.row, 5);
    }
    QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 0 + 1, 60 + 1), 0xFF0000u);   // square of the first block cell
    QCOMPARE(Rgb(s, 12 + 1, 60 + 1), 0xFF0000u);  // and of the second
    Release(canvas_, At(900, 900));
    QVERIFY(ed().HasFloatingBlock());
    // Dropped with the background press: written exactly where it showed.
    Press(w_, QPointF(100, 300));
    QVERIFY(!ed().HasFloatingBlock());
    QCOMPARE(ed().icon().at(0, 5), kRed);
    QCOMPARE(ed().icon().at(1, 5), kRed);
    QCOMPARE(ed().icon().at(3, 5), kBlue);  // the hole left behind
    QCOMPARE(ed().icon().at(4, 5), kBlue);
    CheckCanvasShowsPicture();

    // A pasted 2×2 block dragged to (20, 10), then off the window: it stays
    // visible there, and a press on the canvas writes it there.
    clip_->content = Bitmap(2, 2, kRed);
    QTest::keyClick(w_, Qt::Key_V);
    Press(canvas_, At(20, 20));  // outer corner (9, 9): grab (10, 10)
    Move(canvas_, At(250, 130), Qt::LeftButton);
    QCOMPARE(ed().floatingBlock()->topLeft.column, 20);
    QCOMPARE(ed().floatingBlock()->topLeft.row, 10);
    Move(canvas_, QPointF(-1000, -1000), Qt::LeftButton);
    Release(canvas_, QPointF(-1000, -1000));
    QCOMPARE(ed().floatingBlock()->topLeft.column, 20);
    QCOMPARE(ed().floatingBlock()->topLeft.row, 10);
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 240 + 1, 120 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 252 + 5 + 1, 132 + 5 + 1), 0xFF0000u);
    Press(canvas_, CellCentre(0, 30));
    Release(canvas_, CellCentre(0, 30));
    QVERIFY(!ed().HasFloatingBlock());
    for (QPoint p : {QPoint(20, 10), QPoint(21, 10), QPoint(20, 11), QPoint(21, 11)})
      QCOMPARE(ed().icon().at(p.x(), p.y()), kRed);
    QCOMPARE(ed().icon().at(19, 10), kWhite);
  }

  void frameLineIsNotDrawingArea_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPointF>("onFrame");  // widget position on one frame line
    const QList<std::pair<const char*, QPointF>> lines = {{"top", QPointF(150, 0)},
                                                          {"bottom", QPointF(150, 385)},
                                                          {"left", QPointF(0, 150)},
                                                          {"right", QPointF(385, 150)},
                                                          {"right, fraction", QPointF(385.6, 200)},
                                                          {"bottom corner", QPointF(385, 385)}};
    for (int tool = 0; tool < 8; ++tool) {
      for (const auto& [name, pos] : lines) {
        QTest::addRow("tool %d, %s", tool, name) << tool << pos;
      }
    }
  }
  void frameLineIsNotDrawingArea() {
    QFETCH(int, tool);
    QFETCH(QPointF, onFrame);
    // A line drawn and undone first: a press that anchored nowhere would let
    // the release draw it again from what the preview kept.
    Click(w_->control(QStringLiteral("lineToolButton")));
    Drag(CellCentre(2, 3), CellCentre(15, 3));
    Click(w_->control(QStringLiteral("undoButton")));
    Click(w_->control(ToolButtonName(ToolButtons()[static_cast<std::size_t>(tool)].tool)));
    Move(canvas_, At(383, 383), Qt::NoButton);
    const Image32 before = ed().icon();
    const auto undo = ed().undoSnapshot();
    auto text = [&](const char* n) {
      return static_cast<QLabel*>(w_->control(QString::fromUtf8(n)))->text();
    };
    QCOMPARE(text("columnReadout"), QStringLiteral("31"));
    const QImage shown = Shot(canvas_);

    // A move onto the frame line with no button is not a move over the canvas.
    Move(canvas_, onFrame, Qt::NoButton);
    QCOMPARE(text("columnReadout"), QStringLiteral("31"));
    QCOMPARE(text("rowReadout"), QStringLiteral("31"));
    // Neither is a press, with any button, nor the moves and release after it.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      Press(canvas_, onFrame, b);
      QVERIFY(!ed().gestureActive());
      Move(canvas_, onFrame + QPointF(0.3, 0.3), b);
      Release(canvas_, onFrame, b);
    }
    QCOMPARE(ed().icon(), before);
    QCOMPARE(ed().undoSnapshot(), undo);  // not even the pen's snapshot
    QVERIFY(!ed().rubberBand().has_value());
    QVERIFY(!ed().linePreview().has_value());
    QCOMPARE(text("columnReadout"), QStringLiteral("31"));
    QCOMPARE(text("rowReadout"), QStringLiteral("31"));
    QCOMPARE(Shot(canvas_), shown);
  }

  void frameLineLeavesSelectionAndBlockAlone() {
    // A selection frame stands: a press on the frame line neither lifts nor
    // cancels it.
    Click(w_->control(QStringLiteral("selectionToolButton")));
    Drag(CellCentre(29, 4), CellCentre(31, 6));
    QVERIFY(ed().HasSelection());
    Press(canvas_, QPointF(385, 60));
    Release(canvas_, QPointF(385, 60));
    QVERIFY(ed().HasSelection());
    QVERIFY(!ed().HasFloatingBlock());
    QVERIFY(ed().selection() == (CellRect{29, 4, 3, 3}));
    QCOMPARE(RubberBandRect(*ed().selection()).left, 12 * 29 - 3);
    // A floating block stays floating.
    clip_->content = Bitmap(1, 1, kRed);
    QTest::keyClick(w_, Qt::Key_V);
    Press(canvas_, QPointF(0, 200));
    Release(canvas_, QPointF(0, 200));
    QVERIFY(ed().HasFloatingBlock());
    QCOMPARE(ed().icon().at(1, 1), kWhite);
  }

  void secondButtonOffTheDrawingAreaDoesNotReanchor_data() {
    QTest::addColumn<QPointF>("second");
    QTest::newRow("right frame line") << QPointF(385, 100);
    QTest::newRow("bottom frame line") << QPointF(100, 385);
    QTest::newRow("beyond the canvas") << QPointF(500, 100);
  }
  void secondButtonOffTheDrawingAreaDoesNotReanchor() {
    QFETCH(QPointF, second);
    Click(w_->control(QStringLiteral("rectangleToolButton")));  // rectangle
    Press(canvas_, CellCentre(5, 5));
    Move(canvas_, CellCentre(8, 8), Qt::LeftButton);
    Press(canvas_, second, Qt::RightButton, Qt::LeftButton);
    QCOMPARE(ed().anchorCell().column, 5);
    QCOMPARE(ed().anchorCell().row, 5);
    Move(canvas_, CellCentre(9, 9), Qt::LeftButton | Qt::RightButton);
    Release(canvas_, CellCentre(9, 9), Qt::RightButton, Qt::LeftButton);
    Release(canvas_, CellCentre(9, 9), Qt::LeftButton);
    // The outline of (5, 5)..(9, 9); nothing towards column 32.
    QCOMPARE(ed().icon().at(5, 5), kBlue);  // released with the right button
    QCOMPARE(ed().icon().at(9, 9), kBlue);
    QCOMPARE(ed().icon().at(10, 5), kWhite);
    QCOMPARE(ed().icon().at(31, 5), kWhite);
  }
  void secondButtonOnTheDrawingAreaReanchors() {
    Click(w_->control(QStringLiteral("rectangleToolButton")));
    Press(canvas_, CellCentre(5, 5));
    Move(canvas_, CellCentre(8, 8), Qt::LeftButton);
    Press(canvas_, CellCentre(2, 2), Qt::RightButton, Qt::LeftButton);
    QCOMPARE(ed().anchorCell().column, 2);
    QCOMPARE(ed().anchorCell().row, 2);
    Release(canvas_, CellCentre(2, 2), Qt::RightButton, Qt::LeftButton);
    Release(canvas_, CellCentre(2, 2), Qt::LeftButton);
  }

  void gestureStillFollowsBeyondTheCanvas() {
    // A press on the drawing area keeps its moves wherever the pointer goes:
    // the readout shows the cell beyond, the preview keeps its last shape.
    Click(w_->control(QStringLiteral("lineToolButton")));
    Press(canvas_, CellCentre(2, 3));
    Move(canvas_, CellCentre(31, 3), Qt::LeftButton);
    Move(canvas_, At(384, 40), Qt::LeftButton);  // the frame line
    Move(canvas_, At(420, 40), Qt::LeftButton);
    QCOMPARE(static_cast<QLabel*>(w_->control(QStringLiteral("columnReadout")))->text(),
             QStringLiteral("35"));
    Release(canvas_, At(420, 40));
    QCOMPARE(ed().icon().at(31, 3), kRed);
    QCOMPARE(ed().icon().at(2, 3), kRed);
  }

  void blockDragRepaintsOnlyWhatMoved() {
    // A large pasted block: moving it repaints its old and new place on the
    // canvas only, and the canvas shows it exactly where it stands.
    Bitmap big(200, 150, kRed);
    big.set(0, 0, kBlue);
    clip_->content = big;
    QTest::keyClick(w_, Qt::Key_V);
    Press(canvas_, At(20, 20));
    Move(canvas_, At(20 + 24, 20 + 12), Qt::LeftButton);
    QCOMPARE(ed().floatingBlock()->topLeft.column, 3);
    QCOMPARE(ed().floatingBlock()->topLeft.row, 2);
    QRegion expected = QRegion(QRect(9, 9, 384 - 9, 384 - 9)) + QRect(33, 21, 384 - 33, 384 - 21);
    QCOMPARE(canvas_->lastRepaint(), expected & QRegion(0, 0, 384, 384));
    const QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 36 + 1, 24 + 1), 0x0000FFu);  // the blue first pixel, at (3, 2)
    QCOMPARE(Rgb(s, 48 + 1, 24 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 20 + 1, 20 + 1), 0xFFFFFFu);  // the canvas where the block was
    // A move that leaves the block where it is repaints nothing.
    Move(canvas_, At(20 + 25, 20 + 12), Qt::LeftButton);
    QVERIFY(canvas_->lastRepaint().isEmpty());
    Release(canvas_, At(20 + 25, 20 + 12));
    // New pixels at the same place are repainted: a second paste over it.
    clip_->content = Bitmap(200, 150, kBlue);
    QTest::keyClick(w_, Qt::Key_V);  // drops the first block, floats the new one at (1, 1)
    QVERIFY(ed().HasFloatingBlock());
    QCOMPARE(Rgb(Shot(canvas_), 60 + 1, 60 + 1), 0x0000FFu);
  }

  void pressOnFloatingBlockGrabsIt() {
    Bitmap pic(2, 2, kRed);
    clip_->content = pic;
    QTest::keyClick(w_, Qt::Key_V);
    QVERIFY(ed().HasFloatingBlock());
    // Outer corner (9, 9); a press at canvas (20, 20) is (10, 10) inside the border.
    Press(canvas_, At(20, 20));
    QVERIFY(canvas_->blockDragActive());
    QCOMPARE(ed().floatingBlock()->grabX, 10.0);
    QCOMPARE(ed().floatingBlock()->grabY, 10.0);
    Move(canvas_, At(31, 20), Qt::LeftButton);  // 11 pixels: no move
    QCOMPARE(ed().floatingBlock()->topLeft.column, 1);
    Move(canvas_, At(32, 20), Qt::LeftButton);  // 12 pixels: one cell right
    QCOMPARE(ed().floatingBlock()->topLeft.column, 2);
    Release(canvas_, At(32, 20));
    QVERIFY(ed().HasFloatingBlock());
    QVERIFY(!canvas_->blockDragActive());
  }

  void composedImageIsTheCanvasAsPainted() {
    // A red pen click on cell (7, 7), the pointer resting on it: every pixel
    // of the composed canvas, worked out here from the canvas's rules (white
    // cells, the grid on 12k+11, the bands on the grid lines either side of
    // the pointer's column and row), and the widget paints exactly that.
    Press(canvas_, CellCentre(7, 7));
    Release(canvas_, CellCentre(7, 7));
    const QImage composed = canvas_->composedImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(composed.size(), QSize(kCanvasSize, kCanvasSize));
    int wrong = 0;
    for (int y = 0; y < kCanvasSize; ++y) {
      for (int x = 0; x < kCanvasSize; ++x) {
        QRgb want = 0xFFFFFF;
        if (x == 12 * 7 - 1 || x == 12 * 7 + 11 || y == 12 * 7 - 1 || y == 12 * 7 + 11) {
          want = 0xFF8080;
        } else if (x % 12 == 11 || y % 12 == 11) {
          want = 0xE0E0E0;
        } else if (x / 12 == 7 && y / 12 == 7) {
          want = 0xFF0000;
        }
        if (Rgb(composed, x, y) != want && ++wrong <= 5) {
          qWarning("pixel %d,%d is %06x, want %06x", x, y, Rgb(composed, x, y), want);
        }
      }
    }
    QCOMPARE(wrong, 0);
    QCOMPARE(Shot(canvas_).copy(1, 1, kCanvasSize, kCanvasSize), composed);
  }
};

QTEST_MAIN(CanvasTest)
#include "test_canvas.moc"
