// The zoomed canvas widget: drags with every tool, what it paints (canvas,
// bands, inverted previews, the floating block), how little the pen repaints,
// and dragging a lifted block, also beyond the canvas.

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_support.h"
#include "scripted_dialog.h"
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
QPointF Cell(int c, int r) {
  return At(12 * c + 5, 12 * r + 5);
}
}  // namespace

class CanvasTest : public QObject {
  Q_OBJECT

  QTemporaryDir dataHome_;
  std::unique_ptr<ScriptedDialog> dlg_;
  std::unique_ptr<FakeClipboard> clip_;
  std::unique_ptr<MainWindow> w_;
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
        const QRgb want = ToArgb(ed().picture().at(c, r)) & 0xFFFFFFu;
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
  void initTestCase() { qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8()); }
  void init() {
    dlg_ = std::make_unique<ScriptedDialog>();
    clip_ = std::make_unique<FakeClipboard>();
    w_ = std::make_unique<MainWindow>(QString(), ShellServices{dlg_.get(), clip_.get(), nullptr});
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    canvas_ = w_->canvas();
    ed().primary = kRed;
    ed().secondary = kBlue;
    w_->RefreshViews();
  }
  void cleanup() { w_.reset(); }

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
    Click(w_->control(QStringLiteral("Image1%1").arg(tool)));
    const auto b = Qt::MouseButton(button);
    Press(canvas_, Cell(2, 3), b);
    Move(canvas_, Cell(3, 4), b);
    Move(canvas_, Cell(4, 5), b);
    Move(canvas_, Cell(5, 6), b);
    Release(canvas_, Cell(5, 6), b);
    for (QPoint p : primaryCells) QCOMPARE(ed().picture().at(p.x(), p.y()), kRed);
    for (QPoint p : secondaryCells) QCOMPARE(ed().picture().at(p.x(), p.y()), kBlue);
    for (QPoint p : whiteCells) QCOMPARE(ed().picture().at(p.x(), p.y()), kWhite);
    QCOMPARE(ed().Drawing, false);
    QCOMPARE(ed().HasSelection(), tool == 1);
    if (tool != 1) CheckCanvasShowsPicture();
    // The actual-size view shows the same pixels.
    const QImage actual = Shot(w_->control(QStringLiteral("Picture2")));
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        QCOMPARE(Rgb(actual, x, y), ToArgb(ed().picture().at(x, y)) & 0xFFFFFFu);
      }
    }
  }

  void readoutAndBandsFollowPointer() {
    Move(canvas_, At(100, 200), Qt::NoButton);
    auto text = [&](const char* n) {
      return static_cast<QLabel*>(w_->control(QString::fromUtf8(n)))->text();
    };
    QCOMPARE(text("LabelPos0"), QStringLiteral("8"));
    QCOMPARE(text("LabelPos1"), QStringLiteral("16"));
    const QImage s = Shot(canvas_);
    // Band edges along grid lines 95 and 107 (columns), 191 and 203 (rows).
    QCOMPARE(Rgb(s, 95 + 1, 50 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 107 + 1, 50 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 191 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 203 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 11 + 1, 50 + 1), 0xE0E0E0u);  // the old band left no trace
    Move(canvas_, At(383, 0), Qt::NoButton);
    QCOMPARE(text("LabelPos0"), QStringLiteral("31"));
    QCOMPARE(text("LabelPos1"), QStringLiteral("0"));
  }

  void penRepaintsOneCell() {
    Press(canvas_, Cell(4, 7));
    QCOMPARE(canvas_->lastDamage(), QRect(48, 84, 11, 11));
    Move(canvas_, Cell(5, 7), Qt::LeftButton);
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
    Release(canvas_, Cell(5, 7));
    const QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 48 + 1, 84 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 58 + 1, 94 + 1), 0xFF0000u);
    QCOMPARE(Rgb(s, 59 + 1, 90 + 1), 0xFF8080u);  // the band's edge on the grid line at 59
    QCOMPARE(Rgb(s, 71 + 1, 90 + 1), 0xFF8080u);
    QCOMPARE(Rgb(s, 50 + 1, 95 + 1), 0xFF8080u);  // row band's lower edge
  }

  void rubberBandAndLineInvert() {
    Click(w_->control(QStringLiteral("Image14")));  // rectangle
    Press(canvas_, Cell(2, 2));
    Move(canvas_, Cell(4, 4), Qt::LeftButton);
    QCOMPARE(ed().Shape1.left, 21);
    QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 21 + 1, 21 + 1), 0x000000u);      // white under it, inverted
    QCOMPARE(Rgb(s, 23 + 1, 21 + 1), 0x1F1F1Fu);      // the grid line at 23, inverted
    QCOMPARE(Rgb(s, 21 + 6 + 1, 21 + 1), 0xFFFFFFu);  // the gap after the first dash
    QCOMPARE(Rgb(s, 30 + 1, 30 + 1), 0xFFFFFFu);      // nothing inside
    Release(canvas_, Cell(4, 4));
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 21 + 1, 21 + 1), 0xFFFFFFu);  // frame gone, outline drawn in cells
    QCOMPARE(Rgb(s, 24 + 1, 24 + 1), 0xFF0000u);

    Click(w_->control(QStringLiteral("Image12")));  // line
    Press(canvas_, Cell(10, 10));
    Move(canvas_, Cell(20, 10), Qt::LeftButton);
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 123 + 1, 123 + 1), 0x000000u);  // dotted: first pixel inverted
    QCOMPARE(Rgb(s, 124 + 1, 123 + 1), 0xFFFFFFu);  // second left alone
    QCOMPARE(Rgb(s, 125 + 1, 123 + 1), 0x000000u);
    Release(canvas_, Cell(20, 10));
    QCOMPARE(ed().picture().at(15, 10), kRed);
    QVERIFY(!ed().Line1.visible);
  }

  void ovalRubberBandInverts() {
    Click(w_->control(QStringLiteral("Image16")));
    Press(canvas_, Cell(2, 2));
    Move(canvas_, Cell(6, 6), Qt::LeftButton);
    const QImage s = Shot(canvas_);
    // Top of the oval: its middle column, top row; a corner of its box stays.
    const ShapeOverlay& o = ed().Shape1;
    QCOMPARE(o.shape, 2);
    int inverted = 0;
    for (int x = o.left; x < o.left + o.width; ++x) {
      if (Rgb(s, x + 1, o.top + 1) == 0x000000u) ++inverted;
    }
    QVERIFY(inverted > 0);
    QCOMPARE(Rgb(s, o.left + 1, o.top + 1), 0xFFFFFFu);
    Release(canvas_, Cell(6, 6));
  }

  void liftDragAndDropBlock() {
    // Cells (3..5, 10..11) get a pattern, then are selected.
    for (QPoint p : {QPoint(3, 10), QPoint(5, 11)}) {
      Press(canvas_, Cell(p.x(), p.y()));
      Release(canvas_, Cell(p.x(), p.y()));
    }
    const Image32 before = ed().picture();
    Click(w_->control(QStringLiteral("Image11")));
    Drag(Cell(3, 10), Cell(5, 11));
    QVERIFY(ed().HasSelection());
    // A press inside the frame lifts the block and starts the drag at once.
    Press(canvas_, At(40, 125));
    QVERIFY(ed().IsFloating());
    QVERIFY(canvas_->blockDragActive());
    QCOMPARE(ed().floating.outerLeft(), 33);
    QCOMPARE(ed().floating.outerTop(), 117);
    QCOMPARE(ed().picture().at(3, 10), kBlue);  // the hole
    QImage s = Shot(canvas_);
    QCOMPARE(Rgb(s, 33 + 1, 117 + 1), 0x000000u);  // border
    QCOMPARE(Rgb(s, 35 + 1, 119 + 1), 0xFFFFFFu);  // margin
    QCOMPARE(Rgb(s, 36 + 1, 120 + 1), 0xFF0000u);  // square of cell (3, 10)
    QCOMPARE(Rgb(s, 47 + 1, 125 + 1), 0xE0E0E0u);  // its grid line
    QCOMPARE(Rgb(s, 48 + 1, 125 + 1), 0xFFFFFFu);  // square of cell (4, 10)
    // Two cells right, over the block.
    Move(canvas_, At(66, 125), Qt::LeftButton);
    QCOMPARE(ed().floating.col, 5);
    QCOMPARE(ed().floating.row, 10);
    Release(canvas_, At(66, 125));
    QVERIFY(!canvas_->blockDragActive());
    QVERIFY(ed().IsFloating());
    s = Shot(canvas_);
    QCOMPARE(Rgb(s, 60 + 1, 120 + 1), 0xFF0000u);  // the block's first square now at (5, 10)
    // A press elsewhere drops it.
    Press(canvas_, Cell(20, 20));
    Release(canvas_, Cell(20, 20));
    QVERIFY(!ed().IsFloating());
    QCOMPARE(ed().picture().at(5, 10), kRed);
    QCOMPARE(ed().picture().at(7, 11), kRed);
    QCOMPARE(ed().picture().at(3, 10), kBlue);
    CheckCanvasShowsPicture();
    // One undo gives back the icon from before the lift.
    Click(w_->control(QStringLiteral("CommandOption3")));
    QVERIFY(ed().picture() == before);
  }

  void blockFollowsPointerBeyondCanvas() {
    Press(canvas_, Cell(2, 5));
    Release(canvas_, Cell(2, 5));
    Click(w_->control(QStringLiteral("Image11")));
    Drag(Cell(0, 5), Cell(2, 5));
    Press(canvas_, At(10, 65));  // grab point (13, 8) from the outer corner (-3, 57)
    QVERIFY(canvas_->blockDragActive());
    // Far left of the canvas: the block keeps following by the canvas rule.
    Move(canvas_, At(-14, 65), Qt::LeftButton);
    QCOMPARE(ed().floating.col, -2);
    Move(canvas_, At(-200, 65), Qt::LeftButton);
    QVERIFY(ed().floating.col < -10);
    Move(canvas_, At(-14, 65), Qt::LeftButton);
    QCOMPARE(ed().floating.col, -2);
    Release(canvas_, At(-14, 65));
    // Dropped with the background press: only its last column lands, on column 0.
    Press(w_.get(), QPointF(100, 300));
    QVERIFY(!ed().IsFloating());
    QCOMPARE(ed().picture().at(0, 5), kRed);   // the block's last column, from cell (2, 5)
    QCOMPARE(ed().picture().at(1, 5), kBlue);  // hole left behind
    QCOMPARE(ed().picture().at(2, 5), kBlue);
  }

  void pressOnFloatingBlockGrabsIt() {
    Bitmap pic(2, 2, kRed);
    clip_->content = pic;
    QTest::keyClick(w_.get(), Qt::Key_V);
    QVERIFY(ed().IsFloating());
    // Outer corner (9, 9); a press at canvas (20, 20) is (10, 10) inside the border.
    Press(canvas_, At(20, 20));
    QVERIFY(canvas_->blockDragActive());
    QCOMPARE(ed().floating.grabX, 10.0);
    QCOMPARE(ed().floating.grabY, 10.0);
    Move(canvas_, At(31, 20), Qt::LeftButton);  // 11 pixels: no move
    QCOMPARE(ed().floating.col, 1);
    Move(canvas_, At(32, 20), Qt::LeftButton);  // 12 pixels: one cell right
    QCOMPARE(ed().floating.col, 2);
    Release(canvas_, At(32, 20));
    QVERIFY(ed().IsFloating());
    QVERIFY(!canvas_->blockDragActive());
  }

  void composedMatchesPainted() {
    Press(canvas_, Cell(7, 7));
    Release(canvas_, Cell(7, 7));
    const QImage composed = canvas_->composedImage();
    const QImage s = Shot(canvas_).copy(1, 1, kCanvasSize, kCanvasSize);
    QCOMPARE(s, composed.convertToFormat(QImage::Format_RGB32));
  }
};

QTEST_MAIN(CanvasTest)
#include "test_canvas.moc"
