#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvantide::testing {

// One accessible as a screen reader meets it.
struct ReadAccessible {
  QAccessibleInterface* accessible = nullptr;
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString description;
  QAccessible::State state;
};

// Every accessible shown below `root`, as Qt describes it to the accessibility bridge, in the
// order a screen reader walks them; hidden parts are passed over, as a reader passes them over.
inline std::vector<ReadAccessible> readBelow(QAccessibleInterface* root) {
  std::vector<ReadAccessible> found;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
      auto* child = parent->child(i);
      if (child == nullptr || child->state().invisible) continue;
      found.push_back({child, child->role(), child->text(QAccessible::Name), child->text(QAccessible::Description),
                       child->state()});
      walk(child);
    }
  };
  walk(root);
  return found;
}

inline std::vector<ReadAccessible> readBelow(QWidget* root) {
  return readBelow(QAccessible::queryAccessibleInterface(root));
}

// The rows (list items and the rows of item views) shown below `root`.
inline std::vector<ReadAccessible> readRows(QWidget* root) {
  std::vector<ReadAccessible> rows;
  for (auto& each : readBelow(root)) {
    if (each.role == QAccessible::ListItem || each.role == QAccessible::TreeItem) rows.push_back(each);
  }
  return rows;
}

// The name a screen reader finds `list` under, reading it as a list; empty where it would not
// read it as a list.
inline QString listName(QWidget* list) {
  auto* reader = QAccessible::queryAccessibleInterface(list);
  return reader->role() == QAccessible::List ? reader->text(QAccessible::Name) : QString();
}

// The first tick box shown in `row`; one without an accessible where the row has none.
inline ReadAccessible tickBoxIn(const ReadAccessible& row) {
  for (auto& each : readBelow(row.accessible)) {
    if (each.role == QAccessible::CheckBox) return each;
  }
  return {};
}

// What a screen reader would find without a name below `root`: each row, button and tick box
// shown there whose name is empty, as "role: object name" (the row's index where it has none).
inline QStringList unnamedControls(QWidget* root) {
  QStringList unnamed;
  for (const auto& each : readBelow(root)) {
    const bool control = each.role == QAccessible::ListItem || each.role == QAccessible::TreeItem ||
                         each.role == QAccessible::Button || each.role == QAccessible::CheckBox ||
                         each.role == QAccessible::RadioButton;
    if (!control || !each.name.trimmed().isEmpty()) continue;
    auto* object = each.accessible->object();
    unnamed.append(QStringLiteral("%1: %2")
                       .arg(static_cast<int>(each.role))
                       .arg(object != nullptr ? object->objectName() : QStringLiteral("(no object)")));
  }
  return unnamed;
}

}  // namespace morvantide::testing
