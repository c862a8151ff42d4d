// The floor for any Qt Widgets program: a window of Tesmo's size showing one
// line of text in the default font, shown and painted. It links Qt Widgets and
// nothing else. startup.sh times it interleaved with Tesmo, on the same Qt, the
// same platform plugin and the same fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("minimal-qt-window"));
  w.setFixedSize(798, 573);
  // Text means the fonts are found and loaded, as every real window needs.
  QLabel text(QStringLiteral("A minimal Qt window"), &w);
  text.move(8, 8);
  w.show();
  return app.exec();
}
