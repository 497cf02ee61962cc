// The yardstick of bench_startup: the least a Qt widget program does to show a main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
