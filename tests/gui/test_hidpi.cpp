// At a scale factor of 2 the canvas, its grid and the actual-size view stay
// sharp: every enlarged pixel becomes a 2×2 block of exactly its colour; and
// the window, larger than the screen, opens with its top left on it.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/main_window.h"

using namespace tesmo;
using namespace tesmo::test;

class HiDpiTest : public QObject {
  Q_OBJECT


 private slots:
  void canvasAndActualSizeStaySharp() {
    TestWindow opened;
    MainWindow& w = opened.window;
    // The screen here is smaller than the window at this scale: the window's
    // top left corner, and with it the title bar, stays on the screen.
    const QRect available = w.screen()->availableGeometry();
    QVERIFY(available.width() < w.width() || available.height() < w.height());
    QVERIFY2(available.contains(w.frameGeometry().topLeft()),
             qPrintable(QStringLiteral("window at %1,%2")
                            .arg(w.frameGeometry().x())
                            .arg(w.frameGeometry().y())));
    w.editor().SetPrimary(0x000000FF);
    CanvasWidget* canvas = w.canvas();
    Press(canvas, QPointF(12 * 4 + 6, 12 * 7 + 6));
    Release(canvas, QPointF(12 * 4 + 6, 12 * 7 + 6));
    Move(canvas, QPointF(300, 300), Qt::NoButton);  // bands away from the cell

    const QPixmap pm = canvas->grab();
    QCOMPARE(pm.devicePixelRatio(), 2.0);
    const QImage img = pm.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(772, 772));
    // Cell (4, 7) covers canvas 48..58 × 84..94: device 2·(1 + x) onward.
    int red = 0;
    for (int y = 2 * (1 + 80); y < 2 * (1 + 100); ++y) {
      for (int x = 2 * (1 + 44); x < 2 * (1 + 64); ++x) {
        const QRgb c = img.pixel(x, y) & 0xFFFFFFu;
        const int cx = x / 2 - 1, cy = y / 2 - 1;  // canvas pixel under this device pixel
        const bool inCell = cx >= 48 && cx <= 58 && cy >= 84 && cy <= 94;
        const bool grid = cx % 12 == 11 || cy % 12 == 11;
        const QRgb want = inCell ? 0xFF0000u : grid ? 0xE0E0E0u : 0xFFFFFFu;
        QCOMPARE(c, want);
        if (c == 0xFF0000u) ++red;
      }
    }
    QCOMPARE(red, 22 * 22);

    const QImage actual = w.control(QStringLiteral("actualSizeView"))
                              ->grab()
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(actual.size(), QSize(64, 64));
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb want = (x / 2 == 4 && y / 2 == 7) ? 0xFF0000u : 0xFFFFFFu;
        QCOMPARE(actual.pixel(x, y) & 0xFFFFFFu, want);
      }
    }
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  HiDpiTest t;
  return QTest::qExec(&t, argc, argv);
}
#include "test_hidpi.moc"
