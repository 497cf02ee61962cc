// The windows the shell opens, laid out at the desktop's font size: bold titles drawn bold,
// dialog fonts following the desktop font, and no text cut off at 9, 10 and 11 points.
#include "AppFixture.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CSplashDlg.h"
#include "inquiries/ui/CRefTrackDlg.h"
#include "inquiries/ui/CShipTrackDlg.h"
#include "inquiries/ui/CTimeInTransitDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "platform/ui/DialogTemplate.h"
#include "responses/ui/CPrintLetterDlg.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/support/QtPrint.h"
#include "tracer/ui/CTracerDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// Restores the desktop font a test changes.
class DesktopFont {
public:
  explicit DesktopFont(int pointSize) : previous_(QApplication::font()) {
    QFont font = previous_;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
  }
  ~DesktopFont() { QApplication::setFont(previous_); }

private:
  QFont previous_;
};

QString Plain(QString text) {
  return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Every text of the window that does not fit its control, with the room it has.
QStringList ClippedTexts(const QWidget *window) {
  QStringList clipped;
  for (const QLabel *label : window->findChildren<QLabel *>()) {
    if (label->text().isEmpty() || !label->pixmap().isNull())
      continue;
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                        : metrics.horizontalAdvance(label->text()) <= room.width();
    if (!fits || metrics.height() > room.height())
      clipped << QStringLiteral("%1 \"%2\" in %3x%4")
                     .arg(label->objectName(), label->text())
                     .arg(room.width())
                     .arg(room.height());
  }
  for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
    if (button->text().isEmpty())
      continue;
    const QFontMetrics metrics(button->font());
    const bool box = qobject_cast<const QCheckBox *>(button) != nullptr ||
                     qobject_cast<const QRadioButton *>(button) != nullptr;
    // A push button keeps a few pixels of frame on each side of its text.
    const int needed =
        box ? button->sizeHint().width() : metrics.horizontalAdvance(Plain(button->text())) + 6;
    if (needed > button->width() || metrics.height() > button->height())
      clipped << QStringLiteral("%1 \"%2\" needs %3 of %4")
                     .arg(button->objectName(), button->text())
                     .arg(needed)
                     .arg(button->width());
  }
  return clipped;
}

const QLabel *TitleOf(const QWidget *window) {
  for (const QLabel *label : window->findChildren<QLabel *>())
    if (label->text() == QStringLiteral("Velantra For Windows Version 1.0"))
      return label;
  return nullptr;
}

class DialogLayoutTest : public AppFixture {};

TEST_F(DialogLayoutTest, TitlesOfTheAboutBoxAndStartUpPanelAreBold) {
  app::CAboutDlg about(app::MachineFacts{}, nullptr);
  app::CSplashDlg splash;
  for (const QWidget *window : {static_cast<QWidget *>(&about), static_cast<QWidget *>(&splash)}) {
    SCOPED_TRACE(qPrintable(window->objectName()));
    const QLabel *title = TitleOf(window);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(QFontInfo(title->font()).bold());
    EXPECT_FALSE(QFontInfo(window->font()).bold()); // only the title
  }
}

TEST_F(DialogLayoutTest, DialogsFollowTheDesktopFontAndNothingIsCutOff) {
  for (const int points : {9, 10, 11}) {
    SCOPED_TRACE(points);
    DesktopFont desktop(points);
    app::CAboutDlg about(app::MachineFacts{8ull << 30, true, 5ull << 40}, nullptr);
    app::CSplashDlg splash;
    CTrackNumbersDlg tracking(QStringLiteral("Package Tracking"), false);
    CTrackNumbersDlg confirmation(QStringLiteral("Delivery Confirmation"), true);
    CResponseDlg response(0, {}, nullptr);
    platform::ui::SetControlText(&response, CResponseDlg::kCounter,
                                 QStringLiteral("Current : 20  Total : 20"));
    platform::ui::SetControlText(&response, CResponseDlg::kStatusLine,
                                 QStringLiteral("Inquiries Completed"));
    const QWidget *windows[] = {&about, &splash, &tracking, &confirmation, &response};
    for (const QWidget *window : windows) {
      SCOPED_TRACE(qPrintable(window->objectName()));
      EXPECT_EQ(window->font().pointSize(), points); // the templates' 8 points
      EXPECT_EQ(ClippedTexts(window), QStringList());
    }
    // Larger desktop fonts make larger dialogs, in proportion.
    EXPECT_EQ(about.width(), platform::ui::DialogUnitsToPixelsX(about.font(), 250));
  }
}

// The toolbar's labels grow with the desktop font as the dialogs' texts do, and at its
// opening size the main window shows every button, its frame whatever it is.
TEST_F(DialogLayoutTest, ToolbarLabelsFollowTheDesktopFontAndEveryButtonShows) {
  const QStringList labels = {QStringLiteral("Package"),   QStringLiteral("Confirm"),
                              QStringLiteral("Transit"),   QStringLiteral("Shipment"),
                              QStringLiteral("Reference"), QStringLiteral("Tracer"),
                              QStringLiteral("Exit"),      QStringLiteral("Info")};
  for (const int points : {8, 10, 11}) {
    // A window manager's frames, and none at all (a session without a window manager).
    for (const QMargins frame : {QMargins(), QMargins(4, 24, 4, 4), QMargins(10, 30, 10, 10)}) {
      for (const bool frameless : {false, true}) {
        SCOPED_TRACE(points);
        SCOPED_TRACE(frame.left());
        SCOPED_TRACE(frameless);
        DesktopFont desktop(points);
        app::CMainFrame main;
        if (frameless)
          main.setWindowFlag(Qt::FramelessWindowHint);
        main.resize(640, 480);
        main.FitFrame(frame);
        main.show();
        QToolBar *bar = main.ToolBar();
        const QList<QAction *> actions = bar->actions();
        ASSERT_EQ(actions.size(), labels.size());
        if (points == 8) { // the size the pictures were drawn for
          EXPECT_EQ(bar->widgetForAction(actions[0])->size(), QSize(80, 65));
        }
        for (qsizetype i = 0; i < actions.size(); ++i) {
          SCOPED_TRACE(labels[i].toStdString());
          auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(actions[i]));
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
          EXPECT_EQ(button->text(), labels[i]);
          EXPECT_EQ(button->font().pointSize(), points);
          EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(labels[i]) + 6, button->width());
          EXPECT_TRUE(button->isVisible());
          EXPECT_TRUE(main.rect().contains(button->mapTo(&main, button->rect().bottomRight())));
        }
      }
    }
  }
}

// The reply keeps its fixed-pitch font so columns line up; the RESPONSE window's buttons
// and texts take the dialog font of the other dialogs.
TEST_F(DialogLayoutTest, ResponseWindowKeepsTheFixedFontForTheReplyOnly) {
  for (const int points : {8, 11}) {
    SCOPED_TRACE(points);
    DesktopFont desktop(points);
    CResponseDlg response(0, {}, nullptr);
    const QFont dialog = platform::ui::DialogFont(QStringLiteral("MS Sans Serif"), 8);
    const QWidget *reply = platform::ui::Control(&response, CResponseDlg::kReplyList);
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(QFontInfo(reply->font()).fixedPitch());
    EXPECT_EQ(reply->font().pointSize(), points);
    QList<const QWidget *> texts;
    for (const QAbstractButton *button : response.findChildren<QAbstractButton *>())
      if (!button->text().isEmpty())
        texts << button;
    for (const QLabel *label : response.findChildren<QLabel *>())
      texts << label;
    ASSERT_FALSE(texts.isEmpty());
    for (const QWidget *text : texts) {
      SCOPED_TRACE(text->objectName().toStdString());
      EXPECT_EQ(text->font().family().toStdString(), dialog.family().toStdString());
      EXPECT_EQ(text->font().pointSize(), points);
    }
  }
}

// The service windows opened from the menu and the RESPONSE window, at the same sizes.
TEST_F(DialogLayoutTest, ServiceWindowsCutNothingOffAtTheDesktopFontSizes) {
  for (const int points : {9, 10, 11}) {
    SCOPED_TRACE(points);
    DesktopFont desktop(points);
    CTimeInTransitDlg transit;
    CRefTrackDlg references;
    CShipTrackDlg shipment;
    CTracerDlg tracer;
    CPrintLetterDlg letter(nullptr, "1Z4A7E2W0312345677");
    const QWidget *windows[] = {&transit, &references, &shipment, &tracer, &letter};
    for (const QWidget *window : windows) {
      SCOPED_TRACE(qPrintable(window->windowTitle()));
      EXPECT_EQ(ClippedTexts(window), QStringList());
      // Their 8-point text grows with the desktop font, as in the other dialogs.
      for (const QLabel *label : window->findChildren<QLabel *>())
        EXPECT_EQ(label->font().pointSize(), points) << label->objectName().toStdString();
    }
  }
}

// Dialogs open over the main window wherever it stands, also those without a parent
// (the sign-in at start-up); Qt would put those in the middle of the screen.
TEST_F(DialogLayoutTest, DialogsOpenCentredOnTheMainWindow) {
  QMainWindow main;
  main.setGeometry(40, 30, 500, 400);
  main.show();
  const QPoint centre = main.frameGeometry().center();
  app::CAboutDlg withoutParent(app::MachineFacts{}, nullptr);
  app::CAboutDlg withParent(app::MachineFacts{}, &main);
  for (QDialog *dialog : {&withoutParent, &withParent}) {
    SCOPED_TRACE(dialog->parentWidget() ? "with parent" : "without parent");
    dialog->show();
    EXPECT_LE((dialog->frameGeometry().center() - centre).manhattanLength(), 2);
    dialog->hide();
  }
}

} // namespace
