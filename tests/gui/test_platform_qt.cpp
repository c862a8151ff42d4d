// The Qt side of the platform layer: the dialog filter conversion, message
// boxes, the colour and file dialogs driven as a user would, and the clipboard's
// picture exchange: the types paste takes, decoded by Tesmo's own decoders,
// the size and length limits, and what is never fetched nor decoded.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <span>

#include "files/clipboard_picture.h"
#include "files/import_decode.h"
#include "platform/clipboard.h"
#include "platform/opener.h"
#include "platform/qt_dialogs.h"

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

QByteArray Encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format, quality);
  return bytes;
}
// What the window's paste makes of a QMimeData.
ClipboardPicture Paste(const QMimeData* data) {
  return PastePictureFromMimeData(data, DecodePastedPicture);
}

QByteArray Png(const QImage& img) {
  return Encoded(img, "PNG");
}

// 3 × 2 pixels, red, green, blue / (10, 20, 30), red, green (Qt writes no GIF).
const unsigned char kGif3x2[] = {
    0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0x80, 0x00, 0x00, 0x00, 0xff, 0x0a, 0x14, 0x1e, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x02, 0x00, 0x00, 0x08, 0x08, 0x00, 0x01, 0x04, 0x10, 0x30, 0x40, 0x60, 0x40, 0x00, 0x3b};

// The same picture as a QImage.
QImage Picture3x2() {
  QImage img(3, 2, QImage::Format_RGB32);
  const QRgb px[6] = {qRgb(255, 0, 0),  qRgb(0, 128, 0), qRgb(0, 0, 255),
                      qRgb(10, 20, 30), qRgb(255, 0, 0), qRgb(0, 128, 0)};
  for (int i = 0; i < 6; ++i) img.setPixel(i % 3, i / 3, px[i]);
  return img;
}

// Content as another program offers it: a QMimeData of a class of its own,
// as the platforms' clipboards hand over, that records which types were
// fetched (retrieveData) and which were only listed.
class ForeignMimeData : public QMimeData {
  Q_OBJECT

 public:
  void offer(const QString& type, const QByteArray& bytes) {
    types_ << type;
    bytes_ << bytes;
  }
  QStringList formats() const override { return types_; }
  bool hasFormat(const QString& type) const override { return types_.contains(type); }
  mutable QStringList fetched;

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    fetched << type;
    const qsizetype i = types_.indexOf(type);
    if (i >= 0) return bytes_[i];
    // What Qt's platform classes do for application/x-qt-image: any image/*
    // type through the image plug-ins.
    for (qsizetype k = 0; k < types_.size(); ++k) {
      if (types_[k].startsWith(QStringLiteral("image/"))) return QImage::fromData(bytes_[k]);
    }
    return {};
  }

 private:
  QStringList types_;
  QList<QByteArray> bytes_;
};

// A drawing the SVG plug-in takes tens of seconds over: many blurred shapes.
QByteArray SlowSvg() {
  QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
      "<filter id='b'><feGaussianBlur stdDeviation='40'/></filter>";
  for (int i = 0; i < 4000; ++i)
    svg += "<circle cx='" + QByteArray::number(i % 1000) + "' cy='" +
           QByteArray::number((i * 7) % 1000) + "' r='400' fill='#" +
           QByteArray::number(0x100000 + i * 97, 16) + "' filter='url(#b)'/>";
  return svg + "</svg>";
}
}  // namespace

class PlatformQtTest : public QObject {
  Q_OBJECT

 private slots:
  void filterConversion_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("out");
    QTest::newRow("icon") << QStringLiteral("アイコンファイル") << QStringList{"*.ico"}
                          << QStringLiteral("アイコンファイル (*.ico)");
    QTest::newRow("picture") << QStringLiteral("ピクチャ")
                             << QStringList{"*.ico", "*.bmp", "*.jpg", "*.png", "*.gif"}
                             << QStringLiteral("ピクチャ (*.ico *.bmp *.jpg *.png *.gif)");
  }
  void filterConversion() {
    QFETCH(QString, description);
    QFETCH(QStringList, patterns);
    QFETCH(QString, out);
    QCOMPARE(ToQtFilter(FileFilter{description, patterns}), out);
  }

  void messageBoxAnswers_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(MessageButtons::kOk) << int(QMessageBox::Ok) << int(Answer::kOk);
    QTest::newRow("yes") << int(MessageButtons::kYesNo) << int(QMessageBox::Yes)
                         << int(Answer::kYes);
    QTest::newRow("no") << int(MessageButtons::kYesNo) << int(QMessageBox::No) << int(Answer::kNo);
    QTest::newRow("cancel") << int(MessageButtons::kYesNoCancel) << int(QMessageBox::Cancel)
                            << int(Answer::kCancel);
    QTest::newRow("no of three") << int(MessageButtons::kYesNoCancel) << int(QMessageBox::No)
                                 << int(Answer::kNo);
  }
  void messageBoxAnswers() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    QtDialogs dialogs;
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
    const Answer got = dialogs.Ask(QStringLiteral("one\r\ntwo"), QStringLiteral("title"),
                                   MessageButtons(buttons), MessageIcon::kWarning);
    QCOMPARE(int(got), answer);
    QCOMPARE(shownText, QStringLiteral("one\ntwo"));
    QCOMPARE(shownTitle, QStringLiteral("title"));
    QCOMPARE(shownIcon, QMessageBox::Warning);
    QCOMPARE(buttonCount, buttons == int(MessageButtons::kOk)      ? 1
                          : buttons == int(MessageButtons::kYesNo) ? 2
                                                                   : 3);
  }

  // A question that names its buttons shows those texts, set rather than
  // translated, so they read as the question says in every language; their
  // keys press them, and the answers stay what the buttons mean.
  void messageBoxButtonTextsAsTheQuestionNamesThem() {
    QtDialogs dialogs;
    QStringList shown;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      shown = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
      QTest::keyClick(box, Qt::Key_N);
    });
    const ButtonTexts texts{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
    const Answer got = dialogs.Ask(QStringLiteral("[いいえ]の場合"), QStringLiteral("画像読込"),
                                   MessageButtons::kYesNo, MessageIcon::kNone, texts);
    QCOMPARE(got, Answer::kNo);
    QCOMPARE(shown, (QStringList{texts.yes, texts.no}));
  }

  // A box closed without a button (the window's close box, Esc where no
  // button is the escape button) gives the safest answer of its set.
  void messageBoxClosedOtherwise_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(MessageButtons::kOk) << int(Answer::kOk);
    QTest::newRow("yes/no") << int(MessageButtons::kYesNo) << int(Answer::kNo);
    QTest::newRow("yes/no/cancel") << int(MessageButtons::kYesNoCancel) << int(Answer::kCancel);
  }
  void messageBoxClosedOtherwise() {
    QFETCH(int, buttons);
    QFETCH(int, answer);
    QtDialogs dialogs;
    bool shown = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      shown = true;
      box->done(-1);
    });
    const Answer got = dialogs.Ask(QStringLiteral("text"), QStringLiteral("title"),
                                   MessageButtons(buttons), MessageIcon::kNone);
    QVERIFY(shown);
    QCOMPARE(int(got), answer);
  }

  void colourDialogConvertsBothWays() {
    QtDialogs dialogs;
    QColor started;
    WhenModal([&](QWidget* w) {
      auto* cd = qobject_cast<QColorDialog*>(w);
      if (!cd) return;
      started = cd->currentColor();
      cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
      cd->accept();
    });
    QCOMPARE(dialogs.AskColour(0x00B16300), std::optional<Colour>(0x00563412u));  // 0x00BBGGRR
    QCOMPARE(started, QColor(0x00, 0x63, 0xB1));
    // Cancelled: no colour.
    started = QColor();
    WhenModal([&](QWidget* w) {
      auto* cd = qobject_cast<QColorDialog*>(w);
      if (!cd) return;
      started = cd->currentColor();
      cd->reject();
    });
    QCOMPARE(dialogs.AskColour(0x00563412), std::optional<Colour>());
    QCOMPARE(started, QColor(0x12, 0x34, 0x56));
  }

  // The file dialogs propose the given path, list the filter, hand back the
  // chosen path, and nothing on a cancel. The save dialog asks nothing about
  // an existing file: the save command does.
  void fileDialogsProposeAndReturnThePath_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
  }
  void fileDialogsProposeAndReturnThePath() {
    QFETCH(bool, save);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("old.ico"));
    const QString proposed = dir.filePath(QStringLiteral("proposed.ico"));
    QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
    QVERIFY(QFile(proposed).open(QIODevice::WriteOnly));
    const FileFilter filter{QStringLiteral("アイコンファイル"), {QStringLiteral("*.ico")}};
    QtDialogs dialogs;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString shownFilter;
    QStringList shownSelection;
    bool asksAboutExisting = true;
    WhenModal([&](QWidget* w) {
      auto* fd = qobject_cast<QFileDialog*>(w);
      if (!fd) return;
      mode = fd->acceptMode();
      shownFilter = fd->selectedNameFilter();
      shownSelection = fd->selectedFiles();
      asksAboutExisting = !fd->testOption(QFileDialog::DontConfirmOverwrite);
      fd->selectFile(existing);
      static_cast<QDialog*>(fd)->accept();  // QFileDialog::accept, as its button runs it
    });
    const std::optional<QString> chosen =
        save ? dialogs.AskSavePath(proposed, filter) : dialogs.AskOpenPath(proposed, filter);
    QCOMPARE(chosen, std::optional<QString>(existing));
    QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(shownFilter, QStringLiteral("アイコンファイル (*.ico)"));
    QCOMPARE(shownSelection, QStringList{proposed});
    if (save) QVERIFY(!asksAboutExisting);

    bool shown = false;
    WhenModal([&](QWidget* w) {
      if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        shown = true;
        fd->reject();
      }
    });
    const std::optional<QString> cancelled =
        save ? dialogs.AskSavePath(proposed, filter) : dialogs.AskOpenPath(proposed, filter);
    QVERIFY(shown);
    QCOMPARE(cancelled, std::optional<QString>());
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
    const ClipboardPicture p = Paste(&mime);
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
    QCOMPARE(Paste(&mime).status, ClipboardPicture::Status::kTooLarge);
  }

  void emptyOrTextClipboardHasNoPicture() {
    QMimeData mime;
    QCOMPARE(Paste(&mime).status, ClipboardPicture::Status::kNone);
    mime.setText(QStringLiteral("not a picture"));
    QCOMPARE(Paste(&mime).status, ClipboardPicture::Status::kNone);
    QCOMPARE(Paste(nullptr).status, ClipboardPicture::Status::kNone);
  }

  // Every type paste takes, decoded by our own decoders; the label chooses
  // what is fetched, the content what decodes it.
  void mimeTypesTaken_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tolerance");  // per channel: JPEG is lossy
    const QImage pic = Picture3x2();
    QTest::newRow("png") << QStringLiteral("image/png") << Png(pic) << 0;
    QTest::newRow("bmp") << QStringLiteral("image/bmp") << Encoded(pic, "BMP") << 0;
    QTest::newRow("x-bmp") << QStringLiteral("image/x-bmp") << Encoded(pic, "BMP") << 0;
    QTest::newRow("x-MS-bmp") << QStringLiteral("image/x-MS-bmp") << Encoded(pic, "BMP") << 0;
    QTest::newRow("gif") << QStringLiteral("image/gif")
                         << QByteArray(reinterpret_cast<const char*>(kGif3x2), sizeof kGif3x2) << 0;
    // Sixteen times larger, so that each colour fills whole JPEG blocks,
    // subsampled colour included.
    QTest::newRow("jpeg") << QStringLiteral("image/jpeg") << Encoded(pic.scaled(48, 32), "JPG", 100)
                          << 8;
  }
  void mimeTypesTaken() {
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(int, tolerance);
    QVERIFY(!bytes.isEmpty());
    ForeignMimeData mime;
    mime.offer(type, bytes);
    const ClipboardPicture p = Paste(&mime);
    QCOMPARE(p.status, ClipboardPicture::Status::kPicture);
    QCOMPARE(mime.fetched, QStringList{type});
    const int scale = tolerance > 0 ? 16 : 1;
    QCOMPARE(p.picture.width, 3 * scale);
    QCOMPARE(p.picture.height, 2 * scale);
    const QImage want = Picture3x2();
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // The middle of each colour's area.
        const Colour got = p.picture.at(x * scale + scale / 2, y * scale + scale / 2);
        const QRgb w = want.pixel(x, y);
        QVERIFY2(std::abs(int(RedOf(got)) - qRed(w)) <= tolerance &&
                     std::abs(int(GreenOf(got)) - qGreen(w)) <= tolerance &&
                     std::abs(int(BlueOf(got)) - qBlue(w)) <= tolerance,
                 qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(got, 6, 16)));
      }
    }
  }

  void bestTypeFirstAndBrokenDataSkipped() {
    // PNG is preferred to JPEG whatever the order offered.
    ForeignMimeData both;
    both.offer(QStringLiteral("image/jpeg"), Encoded(QImage(8, 8, QImage::Format_RGB32), "JPG"));
    both.offer(QStringLiteral("image/png"), Png(Picture3x2()));
    QCOMPARE(Paste(&both).picture.width, 3);
    QCOMPARE(both.fetched, QStringList{QStringLiteral("image/png")});
    // A PNG that does not decode gives way to the next type.
    ForeignMimeData broken;
    broken.offer(QStringLiteral("image/png"), Png(Picture3x2()).left(20));
    broken.offer(QStringLiteral("image/bmp"), Encoded(Picture3x2(), "BMP"));
    const ClipboardPicture p = Paste(&broken);
    QCOMPARE(p.status, ClipboardPicture::Status::kPicture);
    QCOMPARE(p.picture, ImageToBitmap(Picture3x2()));
    // Data that is none of the four formats is no picture.
    ForeignMimeData text;
    text.offer(QStringLiteral("image/png"), QByteArray("not a picture at all"));
    QCOMPARE(Paste(&text).status, ClipboardPicture::Status::kNone);
  }

  void otherPictureTypesAreNeverFetchedNorDecoded() {
    // An SVG, a TIFF and an icon: types Qt's plug-ins would read (the SVG
    // for a minute). Neither they nor Qt's decoded image are asked for.
    ForeignMimeData mime;
    mime.offer(QStringLiteral("image/svg+xml"), SlowSvg());
    mime.offer(QStringLiteral("image/tiff"), Encoded(Picture3x2(), "TIFF"));
    mime.offer(QStringLiteral("image/x-icon"), Encoded(Picture3x2(), "ICO"));
    mime.offer(QStringLiteral("application/x-qt-image"), QByteArray());
    QCOMPARE(Paste(&mime).status, ClipboardPicture::Status::kNone);
    QCOMPARE(mime.fetched, QStringList());
    // Beside a PNG, only the PNG is fetched.
    mime.offer(QStringLiteral("image/png"), Png(Picture3x2()));
    QCOMPARE(Paste(&mime).status, ClipboardPicture::Status::kPicture);
    QCOMPARE(mime.fetched, QStringList{QStringLiteral("image/png")});
  }

  void dataPastTheLengthLimitIsRefused_data() {
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<int>("status");
    QTest::newRow("at the limit") << kMaxPasteBytes << int(ClipboardPicture::Status::kPicture);
    QTest::newRow("one byte over")
        << kMaxPasteBytes + 1 << int(ClipboardPicture::Status::kTooLarge);
  }
  void dataPastTheLengthLimitIsRefused() {
    // A 1 × 1 PNG followed by junk up to the length: within the limit it
    // decodes (the decoder stops at the end of the picture).
    QFETCH(qsizetype, length);
    QFETCH(int, status);
    QByteArray blob = Png(QImage(1, 1, QImage::Format_RGB32));
    blob.append(QByteArray(length - blob.size(), '\x5A'));
    ForeignMimeData mime;
    mime.offer(QStringLiteral("image/png"), blob);
    blob = QByteArray();
    const ClipboardPicture p = Paste(&mime);
    QCOMPARE(int(p.status), status);
    if (p.status == ClipboardPicture::Status::kTooLarge) QVERIFY(p.picture.empty());
  }

  void truncatedBmpHoldsNoStrayPixels() {
    // A 64 × 64 BMP of one colour cut after 20 of its rows (stored bottom
    // up). The rows present keep their colour; every other pixel is one
    // fill colour, never whatever memory held before.
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(qRgb(0x12, 0x34, 0x56));
    QByteArray bmp = Encoded(img, "BMP");
    const int stride = 64 * 3;
    const int pixelsAt = int(quint8(bmp[10])) | int(quint8(bmp[11])) << 8;
    QCOMPARE(bmp.size(), pixelsAt + 64 * stride);
    bmp.truncate(pixelsAt + 20 * stride);
    QMimeData mime;
    mime.setData(QStringLiteral("image/bmp"), bmp);
    const ClipboardPicture p = Paste(&mime);
    QCOMPARE(p.status, ClipboardPicture::Status::kPicture);
    QCOMPARE(p.picture.width, 64);
    QCOMPARE(p.picture.height, 64);
    const Colour fill = p.picture.at(0, 0);
    // The decoders' fill: the import background, or colour 0 of zero bytes.
    QVERIFY2(fill == kImportBackground || fill == 0x00000000u,
             qPrintable(QString::number(fill, 16)));
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Colour want = y >= 44 ? 0x00563412u : fill;
        if (p.picture.at(x, y) != want)
          QFAIL(qPrintable(
              QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(p.picture.at(x, y), 6, 16)));
      }
    }
  }

  void pictureSizeJudgedFromEveryHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::newRow("png") << Png(QImage(5, 7, QImage::Format_RGB32)) << qint64(5) << qint64(7);
    QTest::newRow("bmp") << Encoded(QImage(6, 4, QImage::Format_RGB32), "BMP") << qint64(6)
                         << qint64(4);
    QTest::newRow("gif") << QByteArray(reinterpret_cast<const char*>(kGif3x2), sizeof kGif3x2)
                         << qint64(3) << qint64(2);
    QTest::newRow("jpeg") << Encoded(QImage(33, 9, QImage::Format_RGB32), "JPG") << qint64(33)
                          << qint64(9);
  }
  void pictureSizeJudgedFromEveryHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    const std::span<const std::uint8_t> d(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          std::size_t(bytes.size()));
    const auto size = ClaimedPictureSize(d);
    QVERIFY(size.has_value());
    QCOMPARE(size->width, width);
    QCOMPARE(size->height, height);
    // Cut inside the header, nothing is claimed.
    QVERIFY(!ClaimedPictureSize(d.first(6)).has_value());
  }

  void systemClipboardTakesEachType() {
    // Through the platform's clipboard, as the window's paste does.
    SystemClipboard cb;
    for (const char* type : {"image/png", "image/bmp"}) {
      auto* mime = new QMimeData;
      mime->setData(QString::fromLatin1(type),
                    Encoded(Picture3x2(), type == QByteArray("image/png") ? "PNG" : "BMP"));
      QGuiApplication::clipboard()->setMimeData(mime);
      const ClipboardPicture p = TakePastePicture(cb, DecodePastedPicture);
      QCOMPARE(p.status, ClipboardPicture::Status::kPicture);
      QCOMPARE(p.picture, ImageToBitmap(Picture3x2()));
    }
    auto* svg = new QMimeData;
    svg->setData(QStringLiteral("image/svg+xml"), SlowSvg());
    QGuiApplication::clipboard()->setMimeData(svg);
    QCOMPARE(TakePastePicture(cb, DecodePastedPicture).status, ClipboardPicture::Status::kNone);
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
    const ClipboardPicture back = TakePastePicture(cb, DecodePastedPicture);
    QCOMPARE(back.status, ClipboardPicture::Status::kPicture);
    QCOMPARE(back.picture, b);
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    QCOMPARE(TakePastePicture(cb, DecodePastedPicture).status, ClipboardPicture::Status::kNone);
  }

  // The desktop's opener: xdg-open, found on the PATH, whose exit status
  // says whether anything opened; the caller hears of a failure later, from
  // the event loop, never while it waits.
  void desktopOpenerLearnsFromTheExitStatus_data() {
    QTest::addColumn<QString>("script");  // the fake xdg-open; empty: none on the PATH
    QTest::addColumn<bool>("fails");
    QTest::newRow("opened") << QStringLiteral("exit 0") << false;
    QTest::newRow("no method available") << QStringLiteral("exit 3") << true;
    QTest::newRow("killed") << QStringLiteral("kill -9 $$") << true;
    QTest::newRow("no opener at all") << QString() << true;
  }
  void desktopOpenerLearnsFromTheExitStatus() {
    QFETCH(QString, script);
    QFETCH(bool, fails);
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("given"));
    if (!script.isEmpty()) {
      QFile f(bin.filePath(QStringLiteral("xdg-open")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(log, script).toUtf8());
      f.close();
      QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + (script.isEmpty() ? QByteArray() : ":/usr/bin:/bin"));
    int failures = 0;
    {
      DesktopOpener opener;
      const QUrl page = QUrl::fromLocalFile(QStringLiteral("/a folder/drumo.htm"));
      opener.Open(page, [&failures] { ++failures; });
      qputenv("PATH", path);
      QCOMPARE(failures, 0);  // not while the caller waits
      if (fails) {
        QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 20000);
      } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 20000);
        QTest::qWait(500);
      }
      if (!script.isEmpty()) {
        // The address reached the opener as one argument, percent-encoded.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 20000);
        QFile given(log);
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(given.readAll(), QByteArrayLiteral("file:///a%20folder/drumo.htm"));
      }
    }
    QCOMPARE(failures, fails ? 1 : 0);
  }
};

QTEST_MAIN(PlatformQtTest)
#include "test_platform_qt.moc"
