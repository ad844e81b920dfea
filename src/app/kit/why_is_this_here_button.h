#pragma once

#include <QFrame>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <string_view>

#include "engine/cleaning/vesk_knowledge_base.h"
#include "engine/common/clean_category.h"

namespace morvantide::app {

// The small question-mark button at the end of a junk item's row. A click opens a popup under
// the button (above it where the screen has no room below) that says, from the built-in
// knowledge base, what the item is and whether it is safe to remove. The knowledge base is asked
// only when the popup opens, never while rows are listed. It reads nothing from disk and changes
// nothing. Each button has its own popup, which closes on a click outside it or on Escape and
// goes with the button. A screen reader hears it as "Why is <item> here?", described by the item's
// location: each row of a list has one, and the reader must hear whose it is.
class WhyIsThisHereButton final : public QToolButton {
  Q_OBJECT

 public:
  using Explain =
      std::function<engine::VeskKnowledgeBase::Entry(std::string_view name, engine::CleanCategory category)>;

  // The popup's content is this wide, whatever the name and the explanation.
  static constexpr int popupWidth = 320;
  static constexpr int popupPadding = 16;

  // `itemName` is the name the row shows; `explain` answers for it (the knowledge base by
  // default, a counting stand-in in tests).
  WhyIsThisHereButton(const QString& itemName, engine::CleanCategory category,
                      Explain explain = engine::VeskKnowledgeBase::explain, QWidget* parent = nullptr);

  const QString& itemName() const { return itemName_; }
  // Where the item is, said in the popup under its name; nothing is said while it is empty.
  void setLocation(const QString& location);
  const QString& location() const { return location_; }
  engine::CleanCategory category() const { return category_; }
  // Whether its popup is open.
  bool isShowingExplanation() const;
  // The open popup; none while it is closed.
  QFrame* popup() const { return isShowingExplanation() ? popup_.data() : nullptr; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showExplanation();
  void refreshSymbol();

  QString itemName_;
  QString location_;
  engine::CleanCategory category_;
  Explain explain_;
  QPointer<QFrame> popup_;
};

}  // namespace morvantide::app
