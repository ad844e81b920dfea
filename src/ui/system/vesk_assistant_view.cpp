/*
 * Builds the assistant screen as one column: a caption, a scrolling transcript whose bubbles stack
 * in bubbles_, a divider and a question field with a Send button. messages_ and the bubbles grow
 * together, one string per bubble, and send adds a question bubble and then an answer bubble. An
 * answer that needs no reading is written at once from the health snapshot. Otherwise its bubble
 * first shows the reading text, and a job rewrites both the string and the label when the reader
 * returns. followsNewest_ ties the scroll bar to the transcript's end until the user scrolls back.
 */
#include "ui/system/vesk_assistant_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/kit/glass_card.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/job_runner.h"
#include "app/kit/vesk_palette.h"
#include "app/system_health_monitor.h"
#include "ui/system/vesk_answers.h"

namespace morvantide::ui {
namespace {

constexpr int kSidePadding = 20;
constexpr int kTopPadding = 12;
constexpr int kBubbleSpacing = 14;
constexpr int kInputPadding = 16;
constexpr int kSymbolSize = 18;

}  // namespace

VeskAssistantView::VeskAssistantView(const app::ScreenServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("veskAssistant"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* intro = new app::StyledLabel(
      app::toQString(app::adaptToPlatform("Offline cache guide \u2014 uses a curated knowledge base and this Mac's "
                                          "real metrics, not a chatbot.")),
      app::TextStyle::caption, app::Foreground::secondary);
  intro->setObjectName(QStringLiteral("assistantIntro"));
  intro->setWordWrap(true);
  intro->setContentsMargins(kSidePadding, kTopPadding, kSidePadding, 0);
  column->addWidget(intro);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("transcript"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // Sizing the body to the viewport keeps bubbles as wide as the visible area, so their labels
  // wrap instead of needing a horizontal bar.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(kSidePadding, kSidePadding, kSidePadding, kSidePadding);
  stack->setSpacing(kBubbleSpacing);
  bubbles_ = new QVBoxLayout;
  bubbles_->setSpacing(kBubbleSpacing);
  stack->addLayout(bubbles_);
  // The stretch under the bubbles holds a short transcript at the top of the area.
  stack->addStretch(1);
  scroll_->setWidget(body);
  // The window's background shows through the transcript.
  body->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);
  // The transcript keeps its newest answer in sight, unless the user has scrolled back to read.
  auto* bar = scroll_->verticalScrollBar();
  // rangeChanged fires when a bubble is added or a label's text grows longer. While following, the
  // bar jumps to the new maximum.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (followsNewest_) bar->setValue(maximum);
  });
  // Every value change, the jump above included, recomputes following. At the maximum it stays on,
  // and anywhere above turns it off.
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followsNewest_ = value >= bar->maximum(); });

  column->addWidget(app::makeDivider());

  auto* inputRow = new QHBoxLayout;
  inputRow->setContentsMargins(kInputPadding, kInputPadding, kInputPadding, kInputPadding);
  input_ = new QLineEdit;
  input_->setObjectName(QStringLiteral("questionField"));
  const QString prompt = QStringLiteral("Ask Vesk about storage, memory, CPU, junk, or security\u2026");
  input_->setPlaceholderText(prompt);
  // The prompt names the field for a reader too: it has no label beside it.
  input_->setAccessibleName(prompt);
  input_->setClearButtonEnabled(false);
  connect(input_, &QLineEdit::returnPressed, this, &VeskAssistantView::send);
  inputRow->addWidget(input_, 1);
  auto* sendButton = new QPushButton(QStringLiteral("Send"));
  sendButton->setObjectName(QStringLiteral("sendButton"));
  connect(sendButton, &QPushButton::clicked, this, &VeskAssistantView::send);
  inputRow->addWidget(sendButton);
  column->addLayout(inputRow);

  messages_.append(vesk_answers::greeting());
  addBubble(messages_.back());
  // The greeting is the first message. The monitor is asked to refresh so the first answers read
  // current figures.
  services_.healthMonitor.refresh();
}

void VeskAssistantView::send() {
  const QString question = input_->text();
  // Only an empty field is ignored; a field of blanks is still sent.
  if (question.isEmpty()) return;
  // A new question wants its answer seen, wherever the transcript stood.
  followsNewest_ = true;
  messages_.append(vesk_answers::questionPrefix() + question);
  addBubble(messages_.back());
  // The field is cleared only after its text is copied into `question`, which every answer below
  // uses.
  input_->clear();
  const auto reading = vesk_answers::readingFor(question);
  if (reading == vesk_answers::Reading::none) {
    messages_.append(vesk_answers::respond(question, services_.healthMonitor.snapshot()));
    addBubble(messages_.back());
    return;
  }
  // The answer takes its place in the transcript at once and is filled in once its reader has
  // answered, off the window's thread.
  messages_.append(vesk_answers::readingText(reading));
  auto* bubble = addBubble(messages_.back());
  // messages_ is only appended to in this file, so this index keeps naming the pending answer even
  // if more questions follow before the reading ends.
  const auto index = messages_.size() - 1;
  services_.jobs.run(
      this,
      [reading, &security = services_.securityStatus, &hardware = services_.hardwareStatus](std::stop_token) {
        vesk_answers::Readings readings;
        if (reading == vesk_answers::Reading::security) readings.security = security.read();
        if (reading == vesk_answers::Reading::disk) readings.disk = hardware.readDisk();
        return readings;
      },
      [this, question, index, bubble](const vesk_answers::Readings& readings) {
        messages_[index] = vesk_answers::respond(question, services_.healthMonitor.snapshot(), readings);
        bubble->setText(messages_[index]);
      },
      [this, question, index, bubble](const QString&) {
        messages_[index] = vesk_answers::respond(question, services_.healthMonitor.snapshot());
        bubble->setText(messages_[index]);
      });
}

// Each bubble is a GlassCard around a row holding the sparkles symbol and a wrapping label. The
// label is returned so send can replace a pending answer's text.
QLabel* VeskAssistantView::addBubble(const QString& text) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new app::SymbolView("sparkles", app::VeskPalette::gold, kSymbolSize), 0, Qt::AlignTop);
  auto* label = new app::StyledLabel(text, app::TextStyle::body);
  label->setObjectName(QStringLiteral("messageText"));
  // Shown as typed: a question is never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // Lets the text be selected with the mouse for copying, without making it editable.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(label, 1, Qt::AlignTop);
  auto* bubble = new app::GlassCard(content);
  bubble->setObjectName(QStringLiteral("messageBubble"));
  bubbles_->addWidget(bubble);
  return label;
}

}  // namespace morvantide::ui
