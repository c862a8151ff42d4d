// The floor for any Qt Widgets program: an empty window, shown and painted.
// startup.sh times it beside Tesmo in the same run.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("minimal-qt-window"));
  w.resize(798, 573);
  w.show();
  return app.exec();
}
