/*
 * Gives a widget a context menu that copies its signature image or saves it as PNG. Both actions
 * call the source when triggered, so the menu can be added once and still deliver the image
 * current at that moment.
 */
#include "responses/ui/SignatureMenu.h"

#include "platform/MessageBox.h"
#include "platform/ui/FileDialog.h"
#include "responses/SignatureImage.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace responses::ui {

void AddSignatureActions(QWidget *box, SignatureSource source, std::function<QString()> askPath) {
  if (!box)
    return;
  // A caller's own askPath replaces the file dialog; either way an empty result means no file is
  // written.
  if (!askPath)
    askPath = [box] {
      return platform::ui::AskFileName(
          box, {platform::ui::FileDialogMode::Save, QStringLiteral("Save Signature"),
                QStringLiteral("signature.png"), QStringLiteral("PNG images (*.png)"),
                QStringLiteral(".png")});
    };
  // With this policy Qt builds the menu from the widget's own actions, in the order they are added
  // below.
  box->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *copy = new QAction(QStringLiteral("&Copy Image"), box);
  QObject::connect(copy, &QAction::triggered, box, [source] {
    const QImage image = source();
    if (!image.isNull())
      QGuiApplication::clipboard()->setImage(image);
  });
  auto *save = new QAction(QStringLiteral("&Save as PNG..."), box);
  QObject::connect(save, &QAction::triggered, box, [box, source, askPath] {
    // Fetched before the path is asked for, so no dialog appears without an image.
    const QImage image = source();
    if (image.isNull())
      return;
    const QString path = askPath();
    if (path.isEmpty())
      return;
    if (!SaveImagePng(image, path))
      platform::ShowMessage(QStringLiteral("The signature could not be saved to %1.").arg(path),
                            QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                            box);
  });
  box->addAction(copy);
  box->addAction(save);
}

} // namespace responses::ui
