// The Qt side of the platform layer: the dialog filter conversion, message
// boxes and the colour dialog driven as a user would, and the clipboard's
// picture exchange with its size limit.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/clipboard.h"
#include "platform/qt_dialog.h"

using namespace tesmo;

namespace {
// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = nullptr;
    for (int i = 0; i < 200 && !(w = QApplication::activeModalWidget()); ++i) {
      QTest::qWait(10);
    }
    if (w) act(w);
  });
}

QByteArray Png(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}
}  // namespace

class PlatformQtTest : public QObject {
  Q_OBJECT

 private slots:
  void filterConversion_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("icon") << QStringLiteral("アイコンファイル (*.ico)|*.ico")
                          << QStringLiteral("アイコンファイル (*.ico)");
    QTest::newRow("picture")
        << QStringLiteral("ピクチャ (*.ico;*.bmp;*.jpg;*.png;*.gif)|*.ico;*.bmp;*.jpg;*.png;*.gif")
        << QStringLiteral("ピクチャ (*.ico *.bmp *.jpg *.png *.gif)");
    QTest::newRow("two pairs, no parentheses")
        << QStringLiteral("Icons|*.ico|All|*.*") << QStringLiteral("Icons (*.ico);;All (*.*)");
  }
  void filterConversion() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ToQtFilter(in), out);
  }

  void messageBoxAnswers_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << int(MsgButtons::kOk) << int(QMessageBox::Ok) << kMsgOk;
    QTest::newRow("yes") << int(MsgButtons::kYesNo) << int(QMessageBox::Yes) << kMsgYes;
    QTest::newRow("no") << int(MsgButtons::kYesNo) << int(QMessageBox::No) << kMsgNo;
    QTest::newRow("cancel") << int(MsgButtons::kYesNoCancel) << int(QMessageBox::Cancel)
                            << kMsgCancel;
    QTest::newRow("no of three") << int(MsgButtons::kYesNoCancel) << int(QMessageBox::No) << kMsgNo;
  }
  void messageBoxAnswers() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QtDialog dlg;
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    int buttonCount = 0;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      shownText = box->text();
      shownTitle = box->windowTitle();
      shownIcon = box->icon();
      buttonCount = int(box->buttons().size());
      box->button(QMessageBox::StandardButton(press))->click();
    });
    const int got = dlg.MsgBox(QStringLiteral("one\r\ntwo"), MsgButtons(buttons), MsgIcon::kWarning,
                               QStringLiteral("title"));
    QCOMPARE(got, result);
    QCOMPARE(shownText, QStringLiteral("one\ntwo"));
    QCOMPARE(shownTitle, QStringLiteral("title"));
    QCOMPARE(shownIcon, QMessageBox::Warning);
    QCOMPARE(buttonCount, buttons == int(MsgButtons::kOk)      ? 1
                          : buttons == int(MsgButtons::kYesNo) ? 2
                                                               : 3);
  }

  void colourDialogConvertsBothWays() {
    QtDialog dlg;
    dlg.Flags = kFlagColorStartFromColor;
    dlg.Color = 0x00B16300;  // 0x00BBGGRR
    dlg.CancelError = true;
    QColor started;
    WhenModal([&](QWidget* w) {
      auto* cd = qobject_cast<QColorDialog*>(w);
      if (!cd) return;
      started = cd->currentColor();
      cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
      cd->accept();
    });
    dlg.ShowColor();
    QCOMPARE(started, QColor(0x00, 0x63, 0xB1));
    QCOMPARE(dlg.Color, 0x00563412u);
    // Cancelled with CancelError on: the failure, and the colour kept.
    WhenModal([](QWidget* w) {
      if (auto* cd = qobject_cast<QColorDialog*>(w)) cd->reject();
    });
    QVERIFY_THROWS_EXCEPTION(DialogCancelled, dlg.ShowColor());
    QCOMPARE(dlg.Color, 0x00563412u);
  }

  void bitmapImageConversion() {
    Bitmap b(3, 2, 0x00B16300);
    b.set(2, 1, 0x000000FF);
    const QImage img = BitmapToImage(b);
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QVERIFY(!img.hasAlphaChannel());
    QCOMPARE(img.pixel(0, 0), qRgb(0x00, 0x63, 0xB1));
    QCOMPARE(img.pixel(2, 1), qRgb(0xFF, 0x00, 0x00));
    QCOMPARE(ImageToBitmap(img), b);
    // A fully transparent pixel keeps its colour.
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 0));
    QCOMPARE(ImageToBitmap(clear).at(0, 0), 0x00302010u);
  }

  void mimePictureSizes_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("encoded");
    QTest::addColumn<int>("status");
    const int ok = int(ClipboardPicture::Status::kPicture);
    const int big = int(ClipboardPicture::Status::kTooLarge);
    QTest::newRow("1x1 png") << 1 << 1 << true << ok;
    QTest::newRow("limit png") << kMaxPasteSide << kMaxPasteSide << true << ok;
    QTest::newRow("wide png") << kMaxPasteSide + 1 << 1 << true << big;
    QTest::newRow("tall png") << 1 << kMaxPasteSide + 1 << true << big;
    QTest::newRow("limit image") << kMaxPasteSide << 2 << false << ok;
    QTest::newRow("wide image") << kMaxPasteSide + 1 << 2 << false << big;
  }
  void mimePictureSizes() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, encoded);
    QFETCH(int, status);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    QMimeData mime;
    if (encoded) {
      mime.setData(QStringLiteral("image/png"), Png(img));
    } else {
      mime.setImageData(img);
    }
    const ClipboardPicture p = PictureFromMimeData(&mime);
    QCOMPARE(int(p.status), status);
    if (status == int(ClipboardPicture::Status::kPicture)) {
      QCOMPARE(p.picture.width, w);
      QCOMPARE(p.picture.height, h);
      QCOMPARE(p.picture.at(w - 1, h - 1), 0x00030201u);
    } else {
      QVERIFY(p.picture.empty());
    }
  }

  void hugeDeclaredPictureIsNeverDecoded() {
    // A PNG whose header claims 60000 × 60000 pixels: judged from the header alone.
    QImage tiny(1, 1, QImage::Format_RGB32);
    QByteArray png = Png(tiny);
    const int ihdr = int(png.indexOf("IHDR"));
    QVERIFY(ihdr > 0);
    auto put32 = [&](int at, quint32 v) {
      for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(ihdr + 4, 60000);
    put32(ihdr + 8, 60000);
    // The chunk's CRC over its type and 13 data bytes, so the header reads as valid.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = ihdr; i < ihdr + 4 + 13; ++i) {
      crc ^= quint8(png[i]);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(ihdr + 4 + 13, crc ^ 0xFFFFFFFFu);
    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), png);
    QCOMPARE(PictureFromMimeData(&mime).status, ClipboardPicture::Status::kTooLarge);
  }

  void emptyOrTextClipboardHasNoPicture() {
    QMimeData mime;
    QCOMPARE(PictureFromMimeData(&mime).status, ClipboardPicture::Status::kNone);
    mime.setText(QStringLiteral("not a picture"));
    QCOMPARE(PictureFromMimeData(&mime).status, ClipboardPicture::Status::kNone);
    QCOMPARE(PictureFromMimeData(nullptr).status, ClipboardPicture::Status::kNone);
  }

  void systemClipboardRoundTrip() {
    Bitmap b(5, 4, 0x00FFFFFF);
    b.set(0, 0, 0x000000FF);
    b.set(4, 3, 0x00FF0000);
    SystemClipboard cb;
    cb.PutPicture(b);
    const QImage onBoard = QGuiApplication::clipboard()->image();
    QCOMPARE(onBoard.size(), QSize(5, 4));
    QVERIFY(!onBoard.hasAlphaChannel());
    const ClipboardPicture back = cb.TakePicture();
    QCOMPARE(back.status, ClipboardPicture::Status::kPicture);
    QCOMPARE(back.picture, b);
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    QCOMPARE(cb.TakePicture().status, ClipboardPicture::Status::kNone);
  }
};

QTEST_MAIN(PlatformQtTest)
#include "test_platform_qt.moc"
