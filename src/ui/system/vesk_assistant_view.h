#pragma once

#include <QStringList>
#include <QWidget>

#include "app/screen_services.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace morvantide::ui {

// "Vesk AI": an offline question-and-answer screen. Each question joins the transcript with its
// answer at once, scrolled into sight, chosen by fixed rules from the knowledge base and the shared health snapshot
// as it stands when the question is sent; a question about disk encryption, the firewall or the
// disk's health is answered from its own reader, its answer filled in once the reading is made.
// Opening the screen asks the monitor to refresh once; nothing is stored when the screen goes.
class VeskAssistantView final : public QWidget {
  Q_OBJECT

 public:
  explicit VeskAssistantView(const app::ScreenServices& services, QWidget* parent = nullptr);

  // Sends the field's text as a question; an empty field sends nothing. The text is sent as it
  // is, blanks and all.
  void send();

  // One string per bubble, oldest first.
  const QStringList& messages() const { return messages_; }

 private:
  // Adds a bubble showing `text`; returns the label that shows it.
  QLabel* addBubble(const QString& text);

  const app::ScreenServices& services_;
  QStringList messages_;
  QLineEdit* input_;
  QScrollArea* scroll_;
  QVBoxLayout* bubbles_;
  // Whether the transcript stays at its end as it grows: until the user scrolls back.
  bool followsNewest_ = true;
};

}  // namespace morvantide::ui
