// The window's pictures are built into the program from resources/*.png: each
// one holds its file's pixels as a QPixmap of the file would hold them (so that
// a pixmap can share them), and the window shows them on its buttons, in the
// colour chooser and as its icon.

#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "gui_support.h"
#include "scripted_dialogs.h"
#include "shell/main_window.h"
#include "shell/window_pictures.h"

using namespace tesmo;
using namespace tesmo::test;

namespace {

// Every PNG the window uses, by the name the program asks for ("buttons/help").
QMap<QString, QString> PictureFiles() {
  const QDir resources(qEnvironmentVariable("TESMO_SOURCE_DIR") + QStringLiteral("/resources"));
  QMap<QString, QString> files;
  for (const char* folder : {"app", "buttons", "pictures"}) {
    QDirIterator it(resources.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.png")},
                    QDir::Files);
    while (it.hasNext()) {
      const QString path = it.next();
      QString name = resources.relativeFilePath(path);
      name.chop(4);
      files.insert(name, path);
    }
  }
  return files;
}

QImage File(const QString& name) {
  return QImage(PictureFiles().value(name));
}

QImage Argb(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32);
}

// What a pixmap made of the picture holds.
QImage AsPixmap(const QImage& image) {
  return QPixmap::fromImage(image).toImage();
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT


 private slots:

  void everyFileIsBuiltInWithItsOwnPixels() {
    const QMap<QString, QString> files = PictureFiles();
    QVERIFY2(files.size() > 20, "the source tree's pictures were not found");
    QStringList built;
    for (int i = 0; i < kWindowPictureCount; ++i) {
      built << QString::fromLatin1(kWindowPictures[i].name);
    }
    QCOMPARE(built, files.keys());  // the same set, and in the order of the names
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      const QImage fromFile = AsPixmap(QImage(it.value()));
      const QImage builtIn = WindowPicture(it.key());
      QVERIFY2(!builtIn.isNull(), qPrintable(it.key()));
      QCOMPARE(builtIn.format(), fromFile.format());
      QCOMPARE(builtIn.size(), fromFile.size());
      QVERIFY2(builtIn == fromFile, qPrintable(it.key()));
      // A pixmap takes the built-in pixels as they are, without a converted copy.
      QVERIFY2(QPixmap::fromImage(builtIn).toImage().constBits() == builtIn.constBits(),
               qPrintable(it.key()));
    }
    // The icon has transparent parts, the buttons have none.
    QCOMPARE(WindowPicture(u"app/tesmo-32").format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(WindowPicture(u"buttons/help").format(), QImage::Format_RGB32);
  }

  void lookUpByNameAndFolder() {
    QVERIFY(WindowPicture(u"buttons/no_such_picture").isNull());
    QVERIFY(WindowPicture(u"buttons/help.png").isNull());
    QVERIFY(WindowPicture(u"buttons").isNull());
    QVERIFY(WindowPictures(u"butt").isEmpty());  // a folder is a whole path part
    QVERIFY(WindowPictures(u"nothing").isEmpty());
    const QList<QImage> app = WindowPictures(u"app");
    QCOMPARE(app.size(), PictureFiles().keys().filter(QStringLiteral("app/")).size());
    QCOMPARE(app.first(), AsPixmap(File(QStringLiteral("app/tesmo-128"))));  // "128" before "16"
    QCOMPARE(WindowPictures(u"pictures"),
             QList<QImage>{AsPixmap(File(QStringLiteral("pictures/hues")))});
  }

  void theWindowShowsThem() {
    TestWindow opened;
    MainWindow& w = opened.window;

    struct Shown {
      const char* control;
      const char* picture;
      QRect part;  // of the control
    };
    const Shown shown[] = {
        {"newButton", "buttons/new", {0, 0, 48, 48}},
        {"openButton", "buttons/open", {0, 0, 48, 48}},
        {"saveButton", "buttons/save", {0, 0, 48, 48}},
        {"undoButton", "buttons/undo", {0, 0, 48, 48}},
        {"cutButton", "buttons/cut", {0, 0, 48, 48}},
        {"copyButton", "buttons/copy", {0, 0, 48, 48}},
        {"pasteButton", "buttons/paste", {0, 0, 48, 48}},
        {"rotateButton", "buttons/rotate", {0, 0, 48, 48}},
        {"mirrorLeftRightButton", "buttons/mirror_left_right", {0, 0, 48, 48}},
        {"mirrorTopBottomButton", "buttons/mirror_top_bottom", {0, 0, 48, 48}},
        {"homePageButton", "buttons/home_page", {0, 0, 48, 48}},
        {"helpButton", "buttons/help", {0, 0, 48, 48}},
        {"penToolButton", "buttons/pen_tool", {0, 0, 32, 32}},
        {"selectionToolButton", "buttons/selection_tool", {0, 0, 32, 32}},
        {"lineToolButton", "buttons/line_tool", {0, 0, 32, 32}},
        {"floodFillToolButton", "buttons/flood_fill_tool", {0, 0, 32, 32}},
        {"rectangleToolButton", "buttons/rectangle_tool", {0, 0, 32, 32}},
        {"filledRectangleToolButton", "buttons/filled_rectangle_tool", {0, 0, 32, 32}},
        {"ellipseToolButton", "buttons/ellipse_tool", {0, 0, 32, 32}},
        {"filledEllipseToolButton", "buttons/filled_ellipse_tool", {0, 0, 32, 32}},
        {"otherColourChooser", "pictures/hues", {2, 2, 45, 45}},  // inside its sunken frame
    };
    for (const Shown& s : shown) {
      QWidget* c = w.control(QString::fromLatin1(s.control));
      QVERIFY2(c != nullptr, s.control);
      const QImage seen = Argb(c->grab().toImage().copy(s.part));
      QVERIFY2(seen == Argb(File(QString::fromLatin1(s.picture))), s.control);
    }

    // The icon carries every size, each with its file's pixels.
    const QIcon icon = w.windowIcon();
    const QStringList app = PictureFiles().keys().filter(QStringLiteral("app/"));
    QCOMPARE(icon.availableSizes().size(), app.size());
    for (const QString& name : app) {
      const QImage size = File(name);
      QVERIFY2(icon.availableSizes().contains(size.size()), qPrintable(name));
      QVERIFY2(Argb(icon.pixmap(size.size()).toImage()) == Argb(AsPixmap(size)), qPrintable(name));
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
