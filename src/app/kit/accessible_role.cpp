#include "app/kit/accessible_role.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace morvantide::app {
namespace {

constexpr const char* kRoleProperty = "accessibleRole";

// Asked first for every object the accessibility bridge meets: a widget given a role is described
// as a plain widget of that role, every other object as Qt's own factories describe it.
QAccessibleInterface* describeWithRole(const QString&, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  const QVariant role = object->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  // Installed once, by the first widget that needs it.
  static const bool installed = [] {
    QAccessible::installFactory(describeWithRole);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRoleProperty, static_cast<int>(role));
}

QString accessibleDetails(const QStringList& parts) {
  QStringList said;
  for (const auto& part : parts) {
    if (!part.isEmpty()) said.append(part);
  }
  return said.join(QStringLiteral(", "));
}

void setAccessibleRow(QWidget* row, const QString& name, const QStringList& parts) {
  setAccessibleRole(row, QAccessible::ListItem);
  row->setAccessibleName(name);
  row->setAccessibleDescription(accessibleDetails(parts));
}

void setAccessibleRowButton(QAbstractButton* button, const QString& words, const QString& name,
                            const QStringList& parts) {
  button->setAccessibleName(words.arg(name));
  button->setAccessibleDescription(accessibleDetails(parts));
}

}  // namespace morvantide::app
