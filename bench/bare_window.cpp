// The yardstick: the least a Qt 6 Widgets program can show, one empty window
// of Velkaro's outer size and place (without a window manager the outer size
// is the client size). Whatever Velkaro costs beyond this is its own.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.setGeometry(263, 180, 345, 322);
  window.show();
  return application.exec();
}
