/*
 * Shows the Security screen as one of three states: a busy view while a reading runs, then either
 * a card of on, off or unknown rows or a note of why the reading failed. The constructor builds
 * every part and starts load. load runs the status reader as a job, and both of its callbacks set
 * status_ or failure_ and clear loading_ before calling showState. showState alone decides what is
 * visible, from loading_, status_ and failure_. showRows rebuilds the card's rows from status_, so
 * it runs only on the success path, where status_ has just been set.
 */
#include "ui/system/security_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/busy_view.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
namespace {

constexpr int kRowSpacing = 16;
constexpr int kStateSymbolSize = 16;

// On, off or unknown: the text with its symbol, in the state's colour.
QWidget* makeState(const std::optional<bool>& value) {
  struct Look {
    const char* text;
    std::string_view symbol;
    app::ThemedColor colour;
  };
  // No value picks the unknown look; otherwise true picks On in emerald and false picks Off in
  // garnet. For example, std::nullopt gives "Unknown" with a question-mark symbol in the secondary
  // text colour.
  const Look look = !value
                        ? Look{"Unknown", "questionmark.circle", app::ThemedColor(&system_parts::secondaryTextColour)}
                    : *value ? Look{"On", "checkmark.circle.fill", app::VeskPalette::emerald}
                             : Look{"Off", "xmark.circle.fill", app::VeskPalette::garnet};
  auto* state = new QWidget;
  state->setObjectName(QStringLiteral("securityState"));
  auto* line = new QHBoxLayout(state);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  line->addWidget(new app::SymbolView(look.symbol, look.colour, kStateSymbolSize));
  // The text takes the state's colour too.
  auto* text = new system_parts::TintedText(QString::fromLatin1(look.text), app::TextStyle::body, look.colour);
  text->setObjectName(QStringLiteral("securityStateText"));
  line->addWidget(text);
  return state;
}

}  // namespace

SecurityView::SecurityView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame(
          "lock.shield.fill", app::VeskPalette::garnet, QStringLiteral("Security"),
          app::toQString(app::adaptToPlatform("Live status read directly from macOS \u2014 not cached or estimated.")),
          parent),
      services_(services) {
  setObjectName(QStringLiteral("security"));
  refreshButton_ = system_parts::makeRefreshButton();
  connect(refreshButton_, &QPushButton::clicked, this, &SecurityView::load);
  controls()->addWidget(refreshButton_, 0, Qt::AlignVCenter);

  busy_ = new app::BusyView(QString(), busyHeight);
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  statusCard_ = system_parts::makeRowsCard(kRowSpacing, rows_);
  statusCard_->setObjectName(QStringLiteral("statusCard"));
  addContent(statusCard_);
  warning_ = system_parts::makeNote(
      "exclamationmark.triangle.fill", app::VeskPalette::amber,
      app::toQString(app::adaptToPlatform("FileVault is off. Turn it on in System Settings \u2192 Privacy & Security "
                                          "\u2192 FileVault to encrypt your disk.")));
  warning_->setObjectName(QStringLiteral("encryptionWarning"));
  addContent(warning_);
  failureNote_ = system_parts::makeNote("exclamationmark.triangle.fill", app::VeskPalette::amber, QString());
  failureNote_->setObjectName(QStringLiteral("readFailure"));
  // The note's text label is looked up by its object name, so each failure can later put its
  // message into the same note.
  failureText_ = failureNote_->findChild<QLabel*>(QStringLiteral("noteText"));
  addContent(failureNote_);

  // Puts every part into the state for "nothing read yet" before the first reading starts.
  showState();
  load();
}

// Asks a reading that is still running to stop when the screen goes away.
SecurityView::~SecurityView() { loadJob_.requestStop(); }

void SecurityView::load() {
  // Only one reading runs at a time: a second Refresh while one runs returns here at once, and the
  // button is disabled meanwhile as well.
  if (loading_) return;
  loading_ = true;
  showState();
  loadJob_ = services_.jobs.run(
      this, [&reader = services_.securityStatus](std::stop_token) { return reader.read(); },
      [this](services::SecurityStatusReader::Status status) {
        status_ = status;
        failure_.reset();
        loading_ = false;
        // The rows are built before showState reveals the card, so the card never appears with the
        // previous reading's rows.
        showRows();
        showState();
      },
      [this](const QString& message) {
        // The rows read before are no longer the state, and a blank screen would not say why.
        status_.reset();
        failure_ = QStringLiteral("The security status could not be read: %1").arg(message);
        loading_ = false;
        showState();
      });
}

void SecurityView::showState() {
  refreshButton_->setEnabled(!loading_);
  busy_->setVisible(loading_);
  // The card shows only after a successful reading and while no new one runs, so during a refresh
  // the old rows stay hidden behind the busy view.
  const bool shown = !loading_ && status_.has_value();
  statusCard_->setVisible(shown);
  warning_->setVisible(shown && system_cards::showsEncryptionWarning(*status_));
  // The text is blanked when there is no failure, so the hidden note never keeps an old message.
  failureText_->setText(failure_.value_or(QString()));
  failureNote_->setVisible(!loading_ && failure_.has_value());
}

void SecurityView::showRows() {
  // Old rows go first, so each reading replaces the card's rows rather than adding to them.
  system_parts::clearRows(rows_);
  for (const auto& row : system_cards::securityRows(*status_)) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("securityRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new app::StyledLabel(row.title, app::TextStyle::headline);
    title->setObjectName(QStringLiteral("securityTitle"));
    texts->addWidget(title);
    auto* detail = new app::StyledLabel(row.detail, app::TextStyle::caption, app::Foreground::secondary);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    layout->addWidget(makeState(row.value), 0, Qt::AlignTop);
    rows_->addWidget(line);
  }
}

}  // namespace morvantide::ui
