#pragma once
// The application icon drawn at twice the system icon size in a one-pixel black frame
// with a four-pixel dark grey shadow along the right and bottom edges.
#include <QIcon>
#include <QWidget>

namespace app {

inline constexpr int kSystemIconSize = 32;

class CEnlargedIcon : public QWidget {
  Q_OBJECT
public:
  explicit CEnlargedIcon(const QIcon &icon, QWidget *parent = nullptr);

  // Twice the icon size plus 8 pixels each way.
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QIcon icon_;
};

} // namespace app
