#pragma once
// The installer's backdrop: a caption-less window at (0, 0), 640 x 480, that only paints.
#include <QWidget>

namespace installer::ui {

inline constexpr QRect kBackdropArea(0, 0, 640, 480);

class CInstallFrame : public QWidget {
  Q_OBJECT
public:
  explicit CInstallFrame(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

} // namespace installer::ui
