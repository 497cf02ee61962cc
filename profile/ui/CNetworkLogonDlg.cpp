#include "profile/ui/CNetworkLogonDlg.h"

#include "link/CHostLink.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/OutOfMemory.h"
#include "profile/NetworkCredentials.h"
#include "profile/ui/DialogHelp.h"

#include <QLineEdit>
#include <QTimer>

#include <new>

namespace profile::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Static, "Network &User:", 8, 10, 60, 10},
    {kCtlNetworkUser, ControlKind::Edit, "", 72, 8, 60, 12, 0, kNetworkUserLimit},
    {-1, ControlKind::Static, "&Password:", 8, 28, 60, 10},
    {kCtlNetworkPassword, ControlKind::Edit, "", 72, 26, 60, 12, platform::ui::kPassword,
     kNetworkPasswordLimit},
    {-1, ControlKind::Static, "Leave the password empty to keep the one stored.", 8, 44, 180, 10},
    {1, ControlKind::PushButton, "OK", 142, 6, 50, 14, platform::ui::kDefault},
    {2, ControlKind::PushButton, "Cancel", 142, 24, 50, 14},
};

constexpr platform::ui::DialogSpec kDialog{kNetworkLogonDialogId, "Network Log-on", 200, 60,
                                           kControls};

} // namespace

CNetworkLogonDlg::CNetworkLogonDlg(QWidget *parent) : QDialog(parent) {
  platform::ui::BuildDialog(this, kDialog);
  InstallDialogHelp(this, kNetworkLogonDialogId);
  const CredentialsResult stored = LoadNetworkCredentials();
  if (stored.status == CredentialsStatus::Ok) {
    platform::ui::SetControlText(this, kCtlNetworkUser, stored.credentials.user);
    storedPassword_ = stored.credentials.password;
  } else if (stored.status != CredentialsStatus::Missing) {
    loadProblem_ = stored.message;
  }
}

void CNetworkLogonDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!loadProblem_.isEmpty()) {
    const QString problem = std::exchange(loadProblem_, QString());
    QTimer::singleShot(0, this, [this, problem] {
      platform::ShowMessage(problem, QStringLiteral("Error"), platform::Buttons::Ok,
                            platform::Icon::Error, this);
    });
  }
}

void CNetworkLogonDlg::accept() {
  const QString user = platform::ui::ControlText(this, kCtlNetworkUser).trimmed();
  QString password = platform::ui::ControlText(this, kCtlNetworkPassword);
  if (!IsValidNetworkField(user, kNetworkUserLimit)) {
    platform::ShowMessage(QString::fromLatin1(kBadNetworkUserText), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    platform::ui::FocusControl(this, kCtlNetworkUser);
    return;
  }
  if (password.isEmpty())
    password = storedPassword_;
  if (!IsValidNetworkField(password, kNetworkPasswordLimit)) {
    platform::ShowMessage(QString::fromLatin1(kBadNetworkPasswordText), platform::kDefaultCaption,
                          platform::Buttons::Ok, platform::Icon::None, this);
    platform::ui::FocusControl(this, kCtlNetworkPassword);
    return;
  }
  QString error;
  if (!SaveNetworkCredentials({user, password}, &error)) {
    platform::ShowMessage(error, QStringLiteral("Error"), platform::Buttons::Ok,
                          platform::Icon::Error, this);
    return;
  }
  QDialog::accept();
}

void OpenNetworkLogOn(QWidget *parent) {
  CNetworkLogonDlg *dialog = new (std::nothrow) CNetworkLogonDlg(parent);
  if (dialog == nullptr) {
    platform::ui::ShowOutOfMemory();
    return;
  }
  dialog->exec();
  delete dialog;
}

void InstallNetworkLogOnOpener() {
  CHostLink::SetNetworkLogOnOpener(
      [](QObject *parent) { OpenNetworkLogOn(qobject_cast<QWidget *>(parent)); });
}

} // namespace profile::ui
