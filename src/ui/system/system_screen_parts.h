#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string_view>
#include <vector>

#include "app/kit/styled_label.h"
#include "app/kit/themed_color.h"
#include "app/kit/typography.h"
#include "ui/system/system_cards.h"

class QLayout;
class QPushButton;
class QVBoxLayout;

namespace morvantide::app {
class StatCardGrid;
class StatCardView;
}  // namespace morvantide::app

// Pieces the system screens share.
namespace morvantide::ui::system_parts {

// The header's "Refresh" button (object name "refreshButton").
QPushButton* makeRefreshButton();

// Removes and deletes every row of `rows` (before the rows of a new reading are added).
void clearRows(QLayout* rows);

// The secondary and tertiary text colours of the application palette, read when painted.
QColor secondaryTextColour();
QColor tertiaryTextColour();

// A label that shows its text as it is, never as markup: names and values read from the machine.
app::StyledLabel* makeDataLabel(const QString& text, app::TextStyle style,
                                app::Foreground level = app::Foreground::primary);

// One stat card of the screen's table, its value shown as plain text.
app::StatCardView* makeCard(const system_cards::StatCard& card);
// The card of one live figure of the health snapshot (memory or processor use), 260 pixels wide,
// its value set later.
app::StatCardView* makeSnapshotCard(const QString& title, std::string_view symbol, system_cards::Tint tint,
                                    const QString& objectName);
// Replaces the grid's cards with `cards`, in order.
void showCards(app::StatCardGrid& grid, const std::vector<system_cards::StatCard>& cards);

// A card holding a column of rows `spacing` apart; `rows` is set to the column.
QWidget* makeRowsCard(int spacing, QVBoxLayout*& rows);

// A symbol beside a wrapping text, aligned to the top, 10 apart: the screens' warnings and notes.
QWidget* makeNote(std::string_view symbol, app::ThemedColor tint, const QString& text);

// A text in a colour of the palette, taken again whenever the palette changes (the Security
// screen's "On" and "Off").
class TintedText final : public QLabel {
  Q_OBJECT

 public:
  TintedText(const QString& text, app::TextStyle style, app::ThemedColor tint, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTint();

  app::ThemedColor tint_;
};

// A heading over the rows of a process list, 12 apart (the Memory Optimizer's and the CPU
// Monitor's lists).
class ProcessSection final : public QWidget {
  Q_OBJECT

 public:
  explicit ProcessSection(const QString& heading, QWidget* parent = nullptr);

  // Replaces the rows with `rows`, which the section takes.
  void setRows(const std::vector<QWidget*>& rows);
  // A row of the lists: the process name on one line, a flexible space, then `trailing`.
  static QWidget* makeRow(const QString& name, const std::vector<QWidget*>& trailing);

 private:
  QVBoxLayout* rows_;
};

// An on/off switch with its label before it, drawn as a sliding knob on a track that takes the
// accent colour while on.
class SwitchToggle final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SwitchToggle(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace morvantide::ui::system_parts
