#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace morvantide::app {

class BusyView;
class StyledLabel;

// A horizontal hairline in the palette's divider colour, as between a list screen's parts.
QFrame* makeDivider(QWidget* parent = nullptr);

// The frame of the list screens, top to bottom with no space between: the header (the title
// over an explanation that wraps, spacing 6, padding 24, and room for more), a divider, the
// content area, which fills the rest and shows one of a busy view, an empty-state text or a
// widget of the screen's own, and, once the screen asks for it, a divider and a footer row
// padded 16 with 8 between its controls.
class ListScreenFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int headerPadding = 24;
  static constexpr int footerPadding = 16;
  static constexpr int footerSpacing = 8;

  ListScreenFrame(const QString& title, const QString& explanation, QWidget* parent = nullptr);

  // The header's column under the explanation: more header content goes here (the App
  // Uninstaller's checkboxes, with the spacing set to 10).
  QVBoxLayout* header() const { return header_; }
  // The footer row, made with its divider on the first call; the screen fills it.
  QHBoxLayout* footer();

  // The activity indicator, centred in the whole content area.
  void showBusy();
  // `text` in the secondary style, centred in the whole content area.
  void showEmpty(const QString& text);
  // `content` (a list, a progress view or an empty state of the screen's own) fills the content
  // area; the frame takes it over on the first call and keeps it when another is shown.
  void showContent(QWidget* content);
  // What the content area shows now.
  QWidget* shownContent() const;

  StyledLabel* title() const { return title_; }
  StyledLabel* explanation() const { return explanation_; }

 private:
  QVBoxLayout* column_;
  QVBoxLayout* header_;
  StyledLabel* title_;
  StyledLabel* explanation_;
  QStackedWidget* content_;
  BusyView* busy_;
  StyledLabel* empty_;
  QHBoxLayout* footer_ = nullptr;
};

}  // namespace morvantide::app
