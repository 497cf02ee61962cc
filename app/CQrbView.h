#pragma once
// The main window's client area: picture 183 at the top-left corner, unscaled, clipped.
#include <QPixmap>
#include <QWidget>

namespace app {

class CQrbView : public QWidget {
  Q_OBJECT
public:
  explicit CQrbView(QWidget *parent = nullptr);

  // The 640 x 480 backdrop as painted last (at the window's pixel ratio). It is drawn
  // when first needed, so the window shows without waiting for it.
  const QPixmap &Backdrop() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  mutable QPixmap backdrop_;
};

// Picture 183 rendered at its own size (640 x 480 device-independent pixels) for a screen
// of the given pixel ratio.
QPixmap LoadBackdrop(qreal devicePixelRatio = 1.0);

} // namespace app
