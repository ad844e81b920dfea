/*
 * Builds the list screens' frame: a column with no spacing that holds a padded header (the title
 * over a wrapping explanation), a divider, and a stacked content area that switches between a busy
 * view, a plain-text empty message and widgets the screen passes in. footer() adds the footer and
 * its divider only when a screen first asks for it. Because the column fills in call order, they
 * always land below the content area. The show methods only change the stack's current page and
 * never remove a page.
 */
#include "app/kit/list_screen_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/kit/busy_view.h"
#include "app/kit/styled_label.h"

namespace morvantide::app {

QFrame* makeDivider(QWidget* parent) {
  auto* divider = new QFrame(parent);
  divider->setObjectName(QStringLiteral("divider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  // A plain line is drawn in the frame's foreground role, so Mid sets the divider's colour; the
  // object name lets a style sheet pick it out.
  divider->setForegroundRole(QPalette::Mid);
  return divider;
}

ListScreenFrame::ListScreenFrame(const QString& title, const QString& explanation, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("listScreen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  header_ = new QVBoxLayout;
  header_->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
  header_->setSpacing(6);
  title_ = new StyledLabel(title, TextStyle::largeTitle, Foreground::primary, this);
  title_->setObjectName(QStringLiteral("screenTitle"));
  title_->setWeight(QFont::DemiBold);
  explanation_ = new StyledLabel(explanation, TextStyle::body, Foreground::secondary, this);
  explanation_->setObjectName(QStringLiteral("screenExplanation"));
  explanation_->setWordWrap(true);
  header_->addWidget(title_);
  header_->addWidget(explanation_);
  column_->addLayout(header_);
  column_->addWidget(makeDivider(this));

  content_ = new QStackedWidget(this);
  content_->setObjectName(QStringLiteral("listContent"));
  // The busy view is the stack's first page and the empty label its second, so screen content
  // added later always comes after both.
  busy_ = new BusyView(QString(), BusyView::defaultMinimumHeight, nullptr, content_);
  empty_ = new StyledLabel(QString(), TextStyle::body, Foreground::secondary, content_);
  empty_->setObjectName(QStringLiteral("emptyText"));
  // It may say what failed, with a file name in it: never read as markup.
  empty_->setTextFormat(Qt::PlainText);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  // The same inset as the header, so a wrapped message lines up with the title above it.
  empty_->setMargin(headerPadding);
  content_->addWidget(busy_);
  content_->addWidget(empty_);
  // Until the screen says otherwise, the content area is blank.
  content_->setCurrentWidget(empty_);
  // Stretch 1 gives the content area all spare height, so the header and the footer stay at their
  // preferred height.
  column_->addWidget(content_, 1);
}

QHBoxLayout* ListScreenFrame::footer() {
  // The footer and its divider are added to the column only once, and later calls return the same
  // row.
  if (footer_ == nullptr) {
    column_->addWidget(makeDivider(this));
    footer_ = new QHBoxLayout;
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setContentsMargins(footerPadding, footerPadding, footerPadding, footerPadding);
    // A nested layout takes its parent's spacing, and the column has none.
    footer_->setSpacing(footerSpacing);
    column_->addLayout(footer_);
  }
  return footer_;
}

void ListScreenFrame::showBusy() { content_->setCurrentWidget(busy_); }

void ListScreenFrame::showEmpty(const QString& text) {
  empty_->setText(text);
  content_->setCurrentWidget(empty_);
}

void ListScreenFrame::showContent(QWidget* content) {
  // The widget is added only when it is not already a page, so showing it again does not add it
  // twice. Pages shown before stay in the stack.
  if (content_->indexOf(content) < 0) content_->addWidget(content);
  content_->setCurrentWidget(content);
}

// This can be the busy view or the empty label as well as a screen's own widget, so callers
// compare pointers.
QWidget* ListScreenFrame::shownContent() const { return content_->currentWidget(); }

}  // namespace morvantide::app
