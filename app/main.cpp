#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow frame;
  frame.setWindowTitle("Velantra For Windows 1.0");
  frame.setGeometry(0, 0, 640, 480);
  frame.show();
  return app.exec();
}
