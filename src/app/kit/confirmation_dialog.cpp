#include "app/kit/confirmation_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace morvantide::app {

QMessageBox* askToConfirm(QWidget* parent, const Confirmation& confirmation, std::function<void()> onConfirm) {
  auto* box = new QMessageBox(parent);
  box->setObjectName(QStringLiteral("confirmationDialog"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(confirmation.title);
  box->setIcon(confirmation.destructive ? QMessageBox::Warning : QMessageBox::Question);
  box->setText(confirmation.title);
  box->setInformativeText(confirmation.informativeText);
  if (!confirmation.details.isEmpty()) box->setDetailedText(confirmation.details.join(QLatin1Char('\n')));
  auto* confirm = box->addButton(confirmation.confirmButton,
                                 confirmation.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
  confirm->setObjectName(QStringLiteral("confirmButton"));
  auto* cancel = box->addButton(QMessageBox::Cancel);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // Nothing happens by accident: Return and Escape both mean Cancel.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  // The action runs once the box has closed, through the parent's event queue: an action that
  // leaves the screen cannot pull the box away under its own click, and one for a parent that is
  // gone by then is dropped.
  QObject* context = parent != nullptr ? static_cast<QObject*>(parent) : QCoreApplication::instance();
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [confirm, context, onConfirm = std::move(onConfirm)](QAbstractButton* clicked) {
                     if (clicked == confirm && onConfirm) QMetaObject::invokeMethod(context, onConfirm, Qt::QueuedConnection);
                   });
  box->open();
  return box;
}

}  // namespace morvantide::app
