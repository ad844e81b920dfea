#include "app/kit/accessible_role.h"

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

}  // namespace morvantide::app
